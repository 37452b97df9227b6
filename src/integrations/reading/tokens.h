// The text tests of reading-point validation: which dates, numbers,
// negations and conditions a fact states, so that the points citing it can
// be required to state them too.
//
// `date_tokens` answers the dates of a text as "YYYY-MM-DD" (written out
// with an English month name as month-day-year or day-month-year, or as
// year-month-day with "-", "/" or 年月日) and the text extended by the
// two-digit months of the written-out dates, so that the number test sees
// them. `number_tokens` answers the runs of digits without leading zeros,
// "," ignored. `has_negation` and `has_condition` look for a negation
// ("not", "never", "不得", ...) or a condition ("unless", " if ", "除非",
// ...) in the lower-cased text. `without_links` replaces every occurrence
// of each link token of a text (services::link_tokens, in ascending order)
// by one space.
#ifndef TOVU_INTEGRATIONS_READING_TOKENS_H_
#define TOVU_INTEGRATIONS_READING_TOKENS_H_

#include <set>
#include <string>
#include <string_view>

namespace tovu::integrations::reading {

struct DateTokens {
  std::set<std::string, std::less<>> dates;
  std::string extended;
};

DateTokens date_tokens(std::string_view text);
std::set<std::string, std::less<>> number_tokens(std::string_view text);
bool has_negation(std::string_view text);
bool has_condition(std::string_view text);
std::string without_links(std::string_view text);
// `text` with every occurrence of `needle` replaced, left to right.
std::string replace_all(std::string_view text, std::string_view needle, std::string_view with);

}  // namespace tovu::integrations::reading

#endif  // TOVU_INTEGRATIONS_READING_TOKENS_H_
