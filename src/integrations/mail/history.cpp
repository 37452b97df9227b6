#include "integrations/mail/history.h"

#include <fmt/format.h>

#include "base/time/civil_text.h"
#include "integrations/mail/mime.h"

namespace tovu::integrations::mail::history {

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
  if (!first_day || !last_day || *last_day < *first_day || *last_day - *first_day > 365) {
    return fail(std::string(kRangeInvalid));
  }
  const auto after = timefmt::add_days(*last, 1);
  if (!after) return fail(std::string(kDateOutOfRange));
  return SearchDates{imap_date(*first), imap_date(*after)};
}

domain::mail_policy::MailMessage header_message(std::uint32_t uid, std::string_view header) {
  domain::mail_policy::MailMessage message;
  message.uid = uid;
  const auto headers = mime::parse_headers(header);
  if (!headers) return message;
  message.subject = mime::first_header(*headers, "Subject").value_or("");
  message.from = mime::first_header(*headers, "From").value_or("");
  message.date = mime::first_header(*headers, "Date").value_or("");
  return message;
}

}  // namespace tovu::integrations::mail::history
