// The address of the calendar subscription (an ICS document), checked and
// normalised wherever it enters the service.
//
// `normalize_ics_url` trims Unicode white space; an empty result means no
// subscription and is accepted as the empty text. Otherwise the address
// must be at most 2048 bytes without control characters (so a tab or line
// break inside is refused before the URL parser, which would drop it), a
// leading "webcal://" or "WEBCAL://" ("webcals://", "WEBCALS://") becomes
// "https://", and the result must parse as a URL with the scheme https (or
// http on localhost, 127.0.0.1 or [::1]) and a host, written as such: more
// than two slashes after the scheme ("https:///x", "webcal:///x") leave
// the host out, whatever the parser makes of the path. The answer is the
// trimmed text with its scheme rewritten, not the parser's canonical form.
// Failures are the user's texts below.
#ifndef TOVU_DOMAIN_CALENDAR_ICS_ADDRESS_H_
#define TOVU_DOMAIN_CALENDAR_ICS_ADDRESS_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace tovu::domain::calendar_ics {

inline constexpr std::size_t kMaxAddressBytes = 2048;

inline constexpr std::string_view kTooLong = "日历订阅链接无效或过长";
inline constexpr std::string_view kMalformed = "日历订阅链接格式无效";
inline constexpr std::string_view kScheme = "日历订阅链接仅支持 https:// 或 webcal://";
inline constexpr std::string_view kNoHost = "日历订阅链接缺少主机地址";

Result<std::string> normalize_ics_url(std::string_view address);
// The host of the normalised address, for status output; nothing for an
// empty or invalid address.
std::optional<std::string> ics_host_label(std::string_view address);

}  // namespace tovu::domain::calendar_ics

#endif  // TOVU_DOMAIN_CALENDAR_ICS_ADDRESS_H_
