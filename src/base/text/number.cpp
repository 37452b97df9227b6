/*
 * Parses whole strings into integers and floats and answers nothing when any character is left
 * over. The integer functions strip the sign and leave the digits to digits_value. Floats go
 * through decimal_order first, which checks the form and supplies the magnitude that parse_float
 * needs when std::from_chars reports a value out of range.
 */
#include "base/text/number.h"

#include <charconv>
#include <cstddef>
#include <system_error>

#include "base/text/unicode.h"

namespace tovu::text {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The magnitude of a run of one or more digits, or none when it is not one
// or exceeds `max`.
std::optional<std::uint64_t> digits_value(std::string_view digits, std::uint64_t max) {
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : digits) {
    if (!is_digit(c)) return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (value > (max - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

// Checks the decimal form (digits, point, fraction, exponent) of an unsigned
// float text and answers the decimal order of its first significant digit
// (0 for 1 to 9.99, -1 for 0.1 to 0.999, ...), saturated; none when the text
// is not of that form. An all-zero mantissa answers 0.
std::optional<std::int64_t> decimal_order(std::string_view text) {
  std::size_t i = 0;
  const std::size_t int_start = i;
  while (i < text.size() && is_digit(text[i])) ++i;
  const std::string_view integer = text.substr(int_start, i - int_start);
  std::string_view fraction;
  if (i < text.size() && text[i] == '.') {
    const std::size_t frac_start = ++i;
    while (i < text.size() && is_digit(text[i])) ++i;
    fraction = text.substr(frac_start, i - frac_start);
  }
  // "." and "e5" have no digit and fail; "1." and ".5" pass.
  if (integer.empty() && fraction.empty()) return std::nullopt;
  constexpr std::int64_t kLimit = 1'000'000'000;
  std::int64_t exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const std::size_t exp_start = i;
    while (i < text.size() && is_digit(text[i])) {
      // Growth stops once the limit is reached, so the exponent stays below 10^10 and the sums
      // below cannot overflow. Further digits are still consumed, which keeps the form valid.
      if (exponent < kLimit) exponent = exponent * 10 + (text[i] - '0');
      ++i;
    }
    if (i == exp_start) return std::nullopt;
    if (negative) exponent = -exponent;
  }
  if (i != text.size()) return std::nullopt;
  for (std::size_t k = 0; k < integer.size(); ++k) {
    // "250e-1" has its first significant digit at k = 0, which gives 3 - 0 - 1 - 1 = 1, the order
    // of 25.
    if (integer[k] != '0') return static_cast<std::int64_t>(integer.size() - k - 1) + exponent;
  }
  for (std::size_t k = 0; k < fraction.size(); ++k) {
    // "0.05" has it at k = 1, which gives -2.
    if (fraction[k] != '0') return -static_cast<std::int64_t>(k + 1) + exponent;
  }
  return 0;
}

template <class T>
std::optional<T> parse_float(std::string_view text) {
  // The sign is taken off here because std::from_chars accepts no leading "+". A second sign, as
  // in "+-1", then fails in decimal_order.
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  T value = 0;
  if (equals_ignoring_ascii_case(text, "inf") || equals_ignoring_ascii_case(text, "infinity")) {
    value = std::numeric_limits<T>::infinity();
  } else if (equals_ignoring_ascii_case(text, "nan")) {
    value = std::numeric_limits<T>::quiet_NaN();
  } else {
    const auto order = decimal_order(text);
    if (!order) return std::nullopt;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // The error does not tell too large from too small, and `value` is left unchanged, so the
    // decimal order decides: as a double, "1e400" gives infinity and "1e-400" gives zero.
    if (error == std::errc::result_out_of_range) {
      value = *order >= 0 ? std::numeric_limits<T>::infinity() : T(0);
    } else if (error != std::errc() || end != text.data() + text.size()) {
      return std::nullopt;
    }
  }
  // Negating at the end keeps the sign of zero, so "-0" gives negative zero.
  return negative ? -value : value;
}

}  // namespace

// One "+" is dropped; "++1", "-1" and a lone "+" all give nothing.
std::optional<std::uint64_t> parse_unsigned(std::string_view text, std::uint64_t max) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  return digits_value(text, max);
}

std::optional<std::int64_t> parse_signed(std::string_view text, std::int64_t min, std::int64_t max) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // The largest magnitude of either sign: |min| written without overflow.
  const std::uint64_t bound = negative ? (min < 0 ? static_cast<std::uint64_t>(-(min + 1)) + 1 : 0)
                                       : (max < 0 ? 0 : static_cast<std::uint64_t>(max));
  // For the smallest int64_t, -(min + 1) is 2^63 - 1, and the 1 is added only after the conversion
  // to unsigned, which gives a bound of 2^63.
  auto magnitude = digits_value(text, bound);
  if (!magnitude) return std::nullopt;
  // A magnitude of 2^63 does not fit int64_t, so it is lowered by one, negated, and lowered once
  // more. Zero is taken apart because *magnitude - 1 would wrap.
  const std::int64_t value = !negative
                                 ? static_cast<std::int64_t>(*magnitude)
                                 : (*magnitude == 0 ? 0 : -static_cast<std::int64_t>(*magnitude - 1) - 1);
  // The bound covers one end of the range only: with min 10 and max 100, "5" gets this far and is
  // refused here.
  if (value < min || value > max) return std::nullopt;
  return value;
}

std::optional<float> parse_f32(std::string_view text) { return parse_float<float>(text); }
std::optional<double> parse_f64(std::string_view text) { return parse_float<double>(text); }

}  // namespace tovu::text
