// Dates of a history search and the header record of one message.
//
// `history_dates` turns the chosen days `from` and `through` ("%Y-%m-%d",
// both included, at most 366 days) into the SINCE and BEFORE dates of an
// IMAP search ("05-Mar-2024"; BEFORE is the day after `through`), with
// English month names whatever the locale. `header_message` reads the first
// Subject, From and Date fields of a header block, decoded; a block that
// does not parse gives empty fields.
#ifndef TOVU_INTEGRATIONS_MAIL_HISTORY_H_
#define TOVU_INTEGRATIONS_MAIL_HISTORY_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/time/civil.h"
#include "domain/mail_policy/mail_message.h"

namespace tovu::integrations::mail::history {

inline constexpr std::string_view kFromInvalid = "开始日期无效";
inline constexpr std::string_view kThroughInvalid = "结束日期无效";
inline constexpr std::string_view kRangeInvalid = "请选择不超过366天的有效日期范围";
inline constexpr std::string_view kDateOutOfRange = "日期超出范围";

struct SearchDates {
  std::string since;
  std::string before;
  bool operator==(const SearchDates&) const = default;
};

Result<SearchDates> history_dates(std::string_view from, std::string_view through);
// "%d-%b-%Y" with the English month abbreviations.
std::string imap_date(const timefmt::CivilDate& date);

domain::mail_policy::MailMessage header_message(std::uint32_t uid, std::string_view header);

}  // namespace tovu::integrations::mail::history

#endif  // TOVU_INTEGRATIONS_MAIL_HISTORY_H_
