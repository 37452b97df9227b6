/*
 * Turns a chosen range of local days into the date texts of two IMAP searches, then decides which
 * of the mails found belong to it. The caller builds a `RangeSearch` first, runs both searches
 * with it, turns the fetched header blocks into records and passes UIDs, records and the same
 * `RangeSearch` to the final filter. The searches cast a wider net than the range, so their raw
 * result is not yet the answer.
 */
#include "integrations/mail/history.h"

#include <algorithm>
#include <ctime>
#include <fmt/format.h>
#include <optional>

#include "base/time/civil_text.h"
#include "base/time/rfc2822.h"
#include "integrations/mail/mime.h"

namespace tovu::integrations::mail::history {

// The month indexes the table less one, so it must be 1 to 12. March 5, 2024 reads entry 2 and
// gives "05-Mar-2024".
std::string imap_date(const timefmt::CivilDate& date) {
  static constexpr std::string_view kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  return fmt::format("{:02}-{}-{:04}", date.day, kMonths[date.month - 1], date.year);
}

Result<SearchDates> history_dates(std::string_view from, std::string_view through) {
  const auto first = timefmt::parse_date(from);
  if (!first) return fail(std::string(kFromInvalid));
  const auto last = timefmt::parse_date(through);
  if (!last) return fail(std::string(kThroughInvalid));
  const auto first_day = timefmt::days_from_civil(*first);
  const auto last_day = timefmt::days_from_civil(*last);
  // The difference leaves out the first day, so 365 stands for 366 days: 2024-01-01 through
  // 2024-12-31 passes. A single day has difference 0 and passes too.
  if (!first_day || !last_day || *last_day < *first_day || *last_day - *first_day > 365) {
    return fail(std::string(kRangeInvalid));
  }
  // BEFORE excludes its own day, so the day after the last one keeps the last day in the search.
  const auto after = timefmt::add_days(*last, 1);
  if (!after) return fail(std::string(kDateOutOfRange));
  return SearchDates{imap_date(*first), imap_date(*after)};
}

Result<RangeSearch> range_search(std::string_view from, std::string_view through) {
  auto arrival = history_dates(from, through);
  if (!arrival) return fail(std::move(arrival.error()));
  RangeSearch search;
  search.arrival = std::move(*arrival);
  // `history_dates` has parsed both texts by now, so neither parse can come back empty here.
  search.first = *timefmt::parse_date(from);
  search.last = *timefmt::parse_date(through);
  // Three days are added at the end because SENTBEFORE excludes its day. March 10 to 12 becomes
  // 08-Mar and 15-Mar, which admits March 8 through 14.
  const auto since = timefmt::add_days(search.first, -2);
  const auto before = timefmt::add_days(search.last, 3);
  if (!since || !before) return fail(std::string(kDateOutOfRange));
  search.written = SearchDates{imap_date(*since), imap_date(*before)};
  return search;
}

namespace {

// The local day of a mail's Date field, or none when it does not read.
std::optional<timefmt::CivilDate> local_day(std::string_view date) {
  const auto written = timefmt::parse_rfc2822(date);
  if (!written) return std::nullopt;
  // Floor division keeps instants before 1970 in their own second: -1 ms becomes second -1, where
  // plain division would give 0.
  const std::time_t seconds = static_cast<std::time_t>(timefmt::floor_div(written->milliseconds(), 1000));
  std::tm local{};
  if (::localtime_r(&seconds, &local) == nullptr) return std::nullopt;
  return timefmt::CivilDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

}  // namespace

std::vector<std::uint32_t> members_in_range(const std::vector<std::uint32_t>& found,
                                            const std::vector<domain::mail_policy::MailMessage>& headers,
                                            const std::vector<std::uint32_t>& arrived, const RangeSearch& range) {
  std::vector<std::uint32_t> members;
  for (const std::uint32_t uid : found) {
    const auto header = std::ranges::find(headers, uid, &domain::mail_policy::MailMessage::uid);
    const auto day = header == headers.end() ? std::nullopt : local_day(header->date);
    // The binary search needs `arrived` in ascending order; `check_history_range` sorts it.
    // Arrival is not asked when the Date reads, even if the two disagree.
    const bool in = day ? range.first <= *day && *day <= range.last : std::ranges::binary_search(arrived, uid);
    if (in) members.push_back(uid);
  }
  return members;
}

domain::mail_policy::MailMessage header_message(std::uint32_t uid, std::string_view header) {
  domain::mail_policy::MailMessage message;
  message.uid = uid;
  const auto headers = mime::parse_headers(header);
  // The UID is set before this return, so an unreadable block still gives a record that can be
  // matched to its mail.
  if (!headers) return message;
  message.subject = mime::first_header(*headers, "Subject").value_or("");
  message.from = mime::first_header(*headers, "From").value_or("");
  message.date = mime::first_header(*headers, "Date").value_or("");
  return message;
}

}  // namespace tovu::integrations::mail::history
