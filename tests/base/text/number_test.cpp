/*
 * Checks the parsing of whole texts into integers and floating-point numbers, where a stray
 * character, even a blank at either end, gives nullopt. Integers outside the range of their type
 * are refused, whereas floats outside it become infinity or zero. Each row of the integer table
 * goes through a signed 32-bit and an unsigned 16-bit parse, so one text shows the limits of both.
 */
#include "base/text/number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace tovu::text {
namespace {

TEST(ParseInteger, TakesASignAndDigitsWithinTheRangeOnly) {
  struct Case {
    std::string_view text;
    // The expected values are 64 bits wide, so a wrapped result would show up as a wrong number:
    // "65536" must give nullopt for 16 bits, not 0.
    std::optional<std::int64_t> i32;
    std::optional<std::uint64_t> u16;
  };
  const Case cases[] = {
      {"8080", 8080, 8080},
      {"+12", 12, 12},
      {"-12", -12, std::nullopt},  // no "-" for unsigned numbers
      {"-0", 0, std::nullopt},
      {"007", 7, 7},
      {"65535", 65535, 65535},
      {"65536", 65536, std::nullopt},
      {"2147483647", 2147483647, std::nullopt},
      {"2147483648", std::nullopt, std::nullopt},
      {"-2147483648", -2147483648LL, std::nullopt},
      {"-2147483649", std::nullopt, std::nullopt},
      {"99999999999999999999999", std::nullopt, std::nullopt},
      {" 8080", std::nullopt, std::nullopt},
      {"8080 ", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
      {"+", std::nullopt, std::nullopt},
      {"-", std::nullopt, std::nullopt},
      {"+-1", std::nullopt, std::nullopt},
      {"1.0", std::nullopt, std::nullopt},
      {"0x10", std::nullopt, std::nullopt},
      {"１２", std::nullopt, std::nullopt},  // full-width digits
  };
  for (const Case& c : cases) {
    const auto i32 = parse_integer<std::int32_t>(c.text);
    // Widens a present result to the type of the expected field and passes an empty one on without
    // dereferencing it.
    EXPECT_EQ(i32 ? std::optional<std::int64_t>(*i32) : std::nullopt, c.i32) << c.text;
    const auto u16 = parse_integer<std::uint16_t>(c.text);
    EXPECT_EQ(u16 ? std::optional<std::uint64_t>(*u16) : std::nullopt, c.u16) << c.text;
  }
  // The digits alone are one more than the largest int64_t, so reading them as a positive number
  // and negating at the end would overflow.
  EXPECT_EQ(parse_integer<std::int64_t>("-9223372036854775808"), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(parse_integer<std::uint64_t>("18446744073709551615"), std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(parse_integer<std::uint64_t>("18446744073709551616"), std::nullopt);
  // Limits given by the caller include both ends: with -12 to 12, "13" is refused and "-12" is
  // taken.
  EXPECT_EQ(parse_signed("13", -12, 12), std::nullopt);
  EXPECT_EQ(parse_signed("-12", -12, 12), -12);
}

TEST(ParseFloat, ReadsDecimalsExponentsAndTheWords) {
  struct Case {
    std::string_view text;
    std::optional<float> value;
  };
  const float inf = std::numeric_limits<float>::infinity();
  // One digit on either side of the point is enough, so "1." and ".5" are read but "." is not, and
  // an exponent needs a digit too. The exponent of twenty nines does not fit in 64 bits itself,
  // yet the result is still infinity rather than a failure.
  const Case cases[] = {
      {"1", 1.0f},
      {"1.1", 1.1f},
      {"+0.5", 0.5f},
      {"-2", -2.0f},
      {"1.", 1.0f},
      {".5", 0.5f},
      {"5e-1", 0.5f},
      {"2E+0", 2.0f},
      {"inf", inf},
      {"-Infinity", -inf},
      {"INF", inf},
      {"1e39", inf},  // beyond f32: infinity
      {"-1e39", -inf},
      {"1e-50", 0.0f},  // below the smallest f32: zero
      {"1e99999999999999999999", inf},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"", std::nullopt},
      {".", std::nullopt},
      {"+", std::nullopt},
      {"e5", std::nullopt},
      {"1e", std::nullopt},
      {"1e+", std::nullopt},
      {"0x1p3", std::nullopt},
      {"nan(1)", std::nullopt},
      {"infinit", std::nullopt},
      {"1,5", std::nullopt},
      {"--1", std::nullopt},
  };
  // The comparison is exact, so "1.1" must round to the same float as the literal 1.1f.
  for (const Case& c : cases) EXPECT_EQ(parse_f32(c.text), c.value) << c.text;
  // NaN is unequal to itself and could not be compared in the table, so these words are checked
  // with isnan.
  for (std::string_view word : {"nan", "NaN", "-nan", "+NAN"}) {
    const auto value = parse_f32(word);
    ASSERT_TRUE(value) << word;
    EXPECT_TRUE(std::isnan(*value)) << word;
  }
  EXPECT_EQ(parse_f64("0.1"), 0.1);
  EXPECT_EQ(parse_f64("1e309"), std::numeric_limits<double>::infinity());
}

}  // namespace
}  // namespace tovu::text
