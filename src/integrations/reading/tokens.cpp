/*
 * Reduces texts to tokens that can be compared: dates in one ISO form, numbers without commas or
 * leading zeros, and whether negating or conditional wording occurs. date_tokens makes two passes,
 * one over words for written dates and one over bytes for numeric ones, and both put their finds
 * in the same set. The functions keep no state between calls except constant term lists, so they
 * can be called in any order.
 */
#include "integrations/reading/tokens.h"

#include <array>
#include <optional>
#include <vector>

#include <fmt/format.h>

#include "base/text/search.h"
#include "base/text/unicode.h"
#include "base/text/utf8.h"
#include "integrations/services/ai/link_tokens.h"

namespace tovu::integrations::reading {

namespace {

struct Date {
  int year = 0;
  int month = 0;
  int day = 0;
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// 2024 and 2000 are leap years, 1900 is not.
bool leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

bool valid(const Date& date) {
  static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must be checked before it indexes the table below.
  if (date.month < 1 || date.month > 12 || date.day < 1) return false;
  const int days = kDays[date.month - 1] + (date.month == 2 && leap(date.year) ? 1 : 0);
  return date.day <= days;
}

// A whole text of 1 to `max_digits` ASCII digits.
std::optional<int> number(std::string_view text, std::size_t max_digits) {
  // The length limit also keeps value from overflowing; callers pass 2 or 4.
  if (text.empty() || text.size() > max_digits) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (!is_digit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// An English month name, full or abbreviated to three letters, any case.
std::optional<int> month_name(std::string_view word) {
  static constexpr std::array<std::string_view, 12> kMonths = {
      "january", "february", "march",     "april",   "may",      "june",
      "july",    "august",   "september", "october", "november", "december"};
  const std::string lower = text::ascii_lower(word);
  for (std::size_t i = 0; i < kMonths.size(); ++i) {
    // "Sep" and "September" match, "Sept" does not.
    if (lower == kMonths[i] || lower == kMonths[i].substr(0, 3)) return static_cast<int>(i) + 1;
  }
  return std::nullopt;
}

// "%B %d %Y" (and "%b"), then "%d %B %Y" (and "%b"), over three words.
std::optional<Date> written_date(std::string_view first, std::string_view second,
                                 std::string_view third) {
  const auto year = number(third, 4);
  if (!year) return std::nullopt;
  // The two layouts exclude each other, since a month name is never a number. A day with a suffix,
  // such as "5th", fits neither.
  if (auto month = month_name(first); month) {
    if (auto day = number(second, 2); day) {
      Date date{*year, *month, *day};
      if (valid(date)) return date;
    }
  }
  if (auto day = number(first, 2); day) {
    if (auto month = month_name(second); month) {
      Date date{*year, *month, *day};
      if (valid(date)) return date;
    }
  }
  return std::nullopt;
}

// "%Y-%m-%d", "%Y/%m/%d" or "%Y年%m月%d日" reading the whole run.
std::optional<Date> numeric_date(std::string_view run) {
  const auto year = number(run.substr(0, 4), 4);
  if (!year) return std::nullopt;
  // Tries one set of separators on what follows the year. Month and day may have one or two
  // digits, and nothing may remain after `last`, so "2024/3/5" is read while "2024-03/05" and
  // "2024-03-05-1" are refused.
  const auto read = [&](std::string_view first, std::string_view second,
                        std::string_view last) -> std::optional<Date> {
    std::string_view rest = run.substr(4);
    if (!rest.starts_with(first)) return std::nullopt;
    rest.remove_prefix(first.size());
    std::size_t digits = 0;
    while (digits < rest.size() && is_digit(rest[digits])) ++digits;
    const auto month = number(rest.substr(0, digits), 2);
    rest.remove_prefix(digits);
    if (!month || !rest.starts_with(second)) return std::nullopt;
    rest.remove_prefix(second.size());
    digits = 0;
    while (digits < rest.size() && is_digit(rest[digits])) ++digits;
    const auto day = number(rest.substr(0, digits), 2);
    rest.remove_prefix(digits);
    if (!day || rest != last) return std::nullopt;
    Date date{*year, *month, *day};
    if (!valid(date)) return std::nullopt;
    return date;
  };
  if (auto date = read("-", "-", ""); date) return date;
  if (auto date = read("/", "/", ""); date) return date;
  return read("年", "月", "日");
}

// Padding makes "March 5, 2024" and "2024/3/5" the same token, 2024-03-05.
std::string iso(const Date& date) {
  return fmt::format("{:04}-{:02}-{:02}", date.year, date.month, date.day);
}

// The length of the run of digits, "-", "/", "年", "月" and "日" at `at`.
std::size_t date_run_length(std::string_view text, std::size_t at) {
  std::size_t end = at;
  while (end < text.size()) {
    const char c = text[end];
    if (is_digit(c) || c == '-' || c == '/') {
      ++end;
      continue;
    }
    const std::string_view rest = text.substr(end);
    if (rest.starts_with("年") || rest.starts_with("月") || rest.starts_with("日")) {
      // Each of these characters takes three bytes in UTF-8.
      end += 3;
      continue;
    }
    break;
  }
  return end - at;
}

// Longest text any numeric pattern reads: "2024年12月31日".
constexpr std::size_t kLongestNumericDate = 4 + 3 + 2 + 3 + 2 + 3;

}  // namespace

DateTokens date_tokens(std::string_view text) {
  DateTokens out;
  std::string months;
  std::string copy(text);
  for (char& c : copy) {
    // A space in place of the comma splits "March 5,2024" into the three words written_date needs.
    if (c == ',') c = ' ';
  }
  std::vector<std::string_view> words;
  for (std::string_view word : text::split_white_space(copy)) {
    word = text::trim_if(word, [](char32_t c) { return !text::is_alphanumeric(c); });
    // A word of punctuation alone stays as an empty entry, so it still separates its neighbours:
    // "March - 5 2024" gives no date.
    words.push_back(word);
  }
  // Adding to i, rather than subtracting from size(), avoids wrapping when there are fewer than
  // three words.
  for (std::size_t i = 0; i + 2 < words.size(); ++i) {
    if (auto date = written_date(words[i], words[i + 1], words[i + 2]); date) {
      out.dates.insert(iso(*date));
      // The month number goes into `extended`, so that number_tokens on it finds 3 where the text
      // says "March". Numeric dates need no such addition, as their digits are already in the
      // text.
      months += fmt::format(" {:02} ", date->month);
    }
  }
  // Every position where four digits and a separator begin; positions of
  // one run share its end, found once.
  std::size_t run_end = 0;
  std::size_t run_from = std::string_view::npos;
  for (std::size_t at = 0; at + 4 < text.size(); ++at) {
    if (!is_digit(text[at]) || !is_digit(text[at + 1]) || !is_digit(text[at + 2]) ||
        !is_digit(text[at + 3])) {
      continue;
    }
    const std::string_view after = text.substr(at + 4);
    if (!(after.starts_with("-") || after.starts_with("/") || after.starts_with("年"))) continue;
    // A position before run_end lies inside the run already measured. Reusing its end saves
    // scanning a long run again from each year in it.
    if (run_from == std::string_view::npos || at >= run_end) {
      run_from = at;
      run_end = at + date_run_length(text, at);
    }
    const std::size_t length = run_end - at;
    // The rest of the run has to be a date as a whole. In "2024-01-02-2024-03-05" the first
    // position has 21 bytes left and is skipped; the second year has 10 left and gives 2024-03-05.
    if (length > kLongestNumericDate) continue;
    if (auto date = numeric_date(text.substr(at, length)); date) out.dates.insert(iso(*date));
  }
  out.extended = std::string(text) + " " + months;
  return out;
}

// "1,200" gives 1200, "007" gives 7, "000" gives 0, and "3.50" gives 3 and 50.
std::set<std::string, std::less<>> number_tokens(std::string_view text) {
  std::set<std::string, std::less<>> out;
  std::string run;
  const auto close = [&] {
    // Without this check, a character that follows no digit would insert a "0".
    if (run.empty()) return;
    const std::size_t first = run.find_first_not_of('0');
    out.insert(first == std::string::npos ? std::string("0") : run.substr(first));
    run.clear();
  };
  for (char c : text) {
    if (c == ',') continue;
    if (is_digit(c)) {
      run.push_back(c);
    } else {
      close();
    }
  }
  // Stores a number that runs up to the end of the text.
  close();
  return out;
}

bool has_negation(std::string_view text) {
  static const text::PatternSet kTerms = {" not ", " cannot ", "don't ", "don’t ", "without ",
                                          "禁止",  "不应",     "未经",   "never ",  "no payment",
                                          "不得",  "不要",     "不能",   "无需",    "不必",
                                          "未获",  "不可"};
  // The added spaces let " not " match at the start or end of the text, while "nothing" does not
  // match.
  return kTerms.contains_any(" " + text::to_lower(text) + " ");
}

bool has_condition(std::string_view text) {
  static const text::PatternSet kTerms = {"unless", " if ", "before ", "only if", "prior approval",
                                          "after approval", "除非", "条件", "之前", "前",
                                          "如有", "只有", "未经", "需经", "需先", "仅在",
                                          "才能", "才可"};
  // A plain substring search: 前 alone is enough, so 之前 matches through it too. 未经 is in both lists
  // and counts as negation and condition at once.
  return kTerms.contains_any(text::to_lower(text));
}

std::string replace_all(std::string_view text, std::string_view needle, std::string_view with) {
  std::string out;
  std::size_t from = 0;
  // An empty needle returns the text unchanged; without that test `from` would not advance.
  // Replaced text is not searched again: "aaa" with "aa" replaced by "b" gives "ba".
  for (std::size_t at = text::find(text, needle); !needle.empty() && at != std::string_view::npos;
       at = text::find(text, needle, from)) {
    out.append(text.substr(from, at - from));
    out.append(with);
    from = at + needle.size();
  }
  out.append(text.substr(from));
  return out;
}

std::string without_links(std::string_view text) {
  std::string out(text);
  // The space keeps the text on both sides of a link apart, so digits before and after it do not
  // join into one number.
  for (const auto& token : services::link_tokens(text)) out = replace_all(out, token, " ");
  return out;
}

}  // namespace tovu::integrations::reading
