// The check a downloaded subscription body passes before it is cached and
// read: after an optional UTF-8 byte order mark and blank lines, its first
// line is "BEGIN:VCALENDAR" and an "END:VCALENDAR" line follows (both in any
// ASCII case, blanks around lines ignored); what comes after that line is
// not looked at. Failures are the user's texts "日历订阅返回的不是有效的
// ICS（VCALENDAR）内容" (anything else first, an HTML page say) and
// "日历订阅返回了不完整的 ICS（VCALENDAR）内容" (cut off, or empty).
#ifndef TOVU_INTEGRATIONS_CALENDAR_ICS_DOCUMENT_H_
#define TOVU_INTEGRATIONS_CALENDAR_ICS_DOCUMENT_H_

#include <string_view>

#include "base/error.h"

namespace tovu::integrations::calendar_ics {

inline constexpr std::string_view kNotCalendar = "日历订阅返回的不是有效的 ICS（VCALENDAR）内容";
inline constexpr std::string_view kIncompleteCalendar = "日历订阅返回了不完整的 ICS（VCALENDAR）内容";

Result<void> validate_ics_document(std::string_view document);

}  // namespace tovu::integrations::calendar_ics

#endif  // TOVU_INTEGRATIONS_CALENDAR_ICS_DOCUMENT_H_
