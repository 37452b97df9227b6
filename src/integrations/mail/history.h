// Dates of a history search and the header record of one message.
//
// `history_dates` turns the chosen days `from` and `through` ("%Y-%m-%d",
// both included, at most 366 days) into the SINCE and BEFORE dates of an
// IMAP search ("05-Mar-2024"; BEFORE is the day after `through`), with
// English month names whatever the locale. `header_message` reads the first
// Subject, From and Date fields of a header block, decoded; a block that
// does not parse gives empty fields.
//
// A review counts a mail on the day its own date (the Date field) shows in
// the local zone, as the mail's date is shown, not on the day it reached
// the server. `range_search` gives the searches that find those mails: by
// their written dates (SENTSINCE and SENTBEFORE) from two days before the
// range to two days after it, since the day a date is written in and the
// day it shows locally lie at most two days apart, and by arrival on the
// range's days, for mails without a readable date. `members_in_range` then
// keeps the mails of the range: a readable Date by its local day, any other
// mail by its arrival.
#ifndef TOVU_INTEGRATIONS_MAIL_HISTORY_H_
#define TOVU_INTEGRATIONS_MAIL_HISTORY_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

struct RangeSearch {
  SearchDates arrival;  // the range's days
  SearchDates written;  // two days more on either side
  timefmt::CivilDate first;
  timefmt::CivilDate last;
  bool operator==(const RangeSearch&) const = default;
};

// history_dates's failures.
Result<RangeSearch> range_search(std::string_view from, std::string_view through);

// The UIDs of `found` (ascending) that lie in the range: those with a
// header whose Date reads (RFC 2822) by the day it falls on in the local
// zone, the others when the arrival search found them (`arrived`).
std::vector<std::uint32_t> members_in_range(const std::vector<std::uint32_t>& found,
                                            const std::vector<domain::mail_policy::MailMessage>& headers,
                                            const std::vector<std::uint32_t>& arrived, const RangeSearch& range);
// "%d-%b-%Y" with the English month abbreviations.
std::string imap_date(const timefmt::CivilDate& date);

domain::mail_policy::MailMessage header_message(std::uint32_t uid, std::string_view header);

}  // namespace tovu::integrations::mail::history

#endif  // TOVU_INTEGRATIONS_MAIL_HISTORY_H_
