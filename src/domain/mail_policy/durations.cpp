#include "domain/mail_policy/durations.h"

#include <algorithm>
#include <optional>
#include <string>

#include "base/text/number.h"
#include "base/text/search.h"
#include "base/text/unicode.h"
#include "base/text/utf8.h"
#include "domain/mail_policy/language_words.h"

namespace tovu::domain::mail_policy {
namespace {

constexpr std::uint64_t kLargestValue = 3600;

bool is_ascii_letter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(unsigned char c) { return c >= '0' && c <= '9'; }

bool is_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Value of a Chinese numeral, 10 for 十.
std::optional<int> numeral_value(char32_t c) {
  switch (c) {
    case U'零': case U'〇': return 0;
    case U'一': return 1;
    case U'二': case U'两': return 2;
    case U'三': return 3;
    case U'四': return 4;
    case U'五': return 5;
    case U'六': return 6;
    case U'七': return 7;
    case U'八': return 8;
    case U'九': return 9;
    case U'十': return 10;
    default: return std::nullopt;
  }
}

// The number that a run of one to three numerals writes, if it is one of the
// forms d, 十d, d十 or d十d.
std::optional<std::uint64_t> read_numerals(const std::vector<int>& digits) {
  constexpr int kTen = 10;
  switch (digits.size()) {
    case 1:
      return digits[0];
    case 2:
      if (digits[0] == kTen && digits[1] != kTen) return kTen + digits[1];
      if (digits[0] != kTen && digits[1] == kTen) return kTen * digits[0];
      return std::nullopt;
    case 3:
      if (digits[0] != kTen && digits[1] == kTen && digits[2] != kTen) return kTen * digits[0] + digits[2];
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

// The number written at the end of `prefix`, for a unit that is ASCII or not.
std::optional<std::uint64_t> number_before(std::string_view prefix, bool ascii_unit) {
  // Digits of any script ("3", "３", "৩", "٣"), read back as ASCII.
  std::string digits;
  std::size_t digits_start = prefix.size();
  while (digits_start > 0) {
    const text::Scalar scalar = text::decode_before(prefix, digits_start);
    const char digit = scalar.valid ? text::ascii_alnum_of(scalar.value) : '\0';
    if (!is_ascii_digit(static_cast<unsigned char>(digit))) break;
    digits.push_back(digit);
    digits_start = scalar.offset;
  }
  if (!digits.empty()) {
    if (ascii_unit && digits_start > 0 && is_ascii_letter(static_cast<unsigned char>(prefix[digits_start - 1]))) {
      return std::nullopt;
    }
    std::reverse(digits.begin(), digits.end());
    return text::parse_integer<std::uint64_t>(digits);  // none when too large
  }
  // Up to four numerals are read back; a fourth makes the run unreadable.
  std::vector<int> reversed;
  std::size_t at = prefix.size();
  while (at > 0 && reversed.size() < 4) {
    const text::Scalar scalar = text::decode_before(prefix, at);
    const std::optional<int> value = scalar.valid ? numeral_value(scalar.value) : std::nullopt;
    if (!value) break;
    reversed.push_back(*value);
    at = scalar.offset;
  }
  return read_numerals(std::vector<int>(reversed.rbegin(), reversed.rend()));
}

// Whether `rest` begins with a unit longer than `unit` that begins with it.
bool begins_longer_unit(std::string_view rest, const DurationUnit& unit) {
  const std::vector<DurationUnit>& units = words().duration_units;
  return std::any_of(units.begin(), units.end(), [&](const DurationUnit& other) {
    return other.name.size() > unit.name.size() && other.name.starts_with(unit.name) && rest.starts_with(other.name);
  });
}


// The units of every language, minutes first, then seconds, hours and
// days, as the rule reads them (a line's first duration is its validity);
// within each, in the order of the tables.
const std::vector<DurationUnit>& units_in_reading_order() {
  static const std::vector<DurationUnit> units = [] {
    std::vector<DurationUnit> all(words().duration_units.begin(), words().duration_units.end());
    const auto rank = [](const DurationUnit& unit) {
      switch (unit.seconds) {
        case 60: return 0;
        case 1: return 1;
        case 3600: return 2;
        default: return 3;
      }
    };
    std::stable_sort(all.begin(), all.end(),
                     [&](const DurationUnit& a, const DurationUnit& b) { return rank(a) < rank(b); });
    return all;
  }();
  return units;
}

}  // namespace

std::vector<std::uint64_t> durations(std::string_view text) {
  const std::string lowered = text::to_lower(text);
  const std::string_view all = lowered;
  std::vector<std::uint64_t> found;
  for (const DurationUnit& unit : units_in_reading_order()) {
    const bool ascii_unit = is_ascii(unit.name);
    for (std::size_t at = text::find(all, unit.name); at != std::string_view::npos;
         at = text::find(all, unit.name, at + unit.name.size())) {
      const std::size_t after = at + unit.name.size();
      // "min" inside "minutes" counts only under "minutes", "分" of "分钟"
      // only under "分钟". A unit of four letters or more goes on in the
      // endings its language gives it ("5 minutach", "30 dakikadır", "5
      // minuutissa"); a shorter one never ("mint", "daylight").
      if (begins_longer_unit(all.substr(at), unit)) continue;
      if (ascii_unit && unit.name.size() < 4 && after < all.size() &&
          is_ascii_letter(static_cast<unsigned char>(all[after]))) {
        continue;
      }
      std::string_view prefix = text::trim_end(all.substr(0, at));
      if (unit.name == "小时") {
        if (prefix.ends_with("半")) {
          found.push_back(1800);
          continue;
        }
        while (prefix.ends_with("个")) prefix.remove_suffix(std::string_view("个").size());
        prefix = text::trim_end(prefix);
      }
      const std::optional<std::uint64_t> value = number_before(prefix, ascii_unit);
      if (value && *value >= 1 && *value <= kLargestValue) found.push_back(*value * unit.seconds);
    }
  }
  return found;
}

}  // namespace tovu::domain::mail_policy
