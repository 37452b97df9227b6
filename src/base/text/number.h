// Numbers read from the exact text of a setting or a variable.
//
// Nothing around the number is allowed: no white space, no trailing text.
// Integers are an optional "+" (or "-" for signed types) and one or more
// ASCII digits, within the range asked for. A float is an optional sign,
// then "inf", "infinity" or "nan" in any letter case, or decimal digits with
// an optional point and fraction (at least one digit in all) and an optional
// exponent ("e" or "E", an optional sign, one or more digits); the value is
// correctly rounded, too large gives infinity and too small zero.
#ifndef TOVU_BASE_TEXT_NUMBER_H_
#define TOVU_BASE_TEXT_NUMBER_H_

#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace tovu::text {

std::optional<std::uint64_t> parse_unsigned(std::string_view text, std::uint64_t max);
std::optional<std::int64_t> parse_signed(std::string_view text, std::int64_t min, std::int64_t max);

template <std::integral T>
std::optional<T> parse_integer(std::string_view text) {
  if constexpr (std::signed_integral<T>) {
    auto value = parse_signed(text, std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
    if (!value) return std::nullopt;
    return static_cast<T>(*value);
  } else {
    auto value = parse_unsigned(text, std::numeric_limits<T>::max());
    if (!value) return std::nullopt;
    return static_cast<T>(*value);
  }
}

std::optional<float> parse_f32(std::string_view text);
std::optional<double> parse_f64(std::string_view text);

}  // namespace tovu::text

#endif  // TOVU_BASE_TEXT_NUMBER_H_
