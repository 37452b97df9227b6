// Shared helpers of the reminder tests: instants from RFC 3339 texts and
// short builders for schedules.
#ifndef TOVU_TESTS_DOMAIN_REMINDERS_TEST_SUPPORT_H_
#define TOVU_TESTS_DOMAIN_REMINDERS_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/reminders/schedule.h"
#include "domain/reminders/times.h"

namespace tovu::domain::reminders::testing {

inline std::int64_t ms(std::string_view text) {
  auto value = parse_instant(text);
  EXPECT_TRUE(value.has_value()) << text;
  return value.value_or(0);
}

inline Schedule once(std::string at) { return Schedule{Schedule::Once{std::move(at)}}; }

inline Schedule daily(std::string zone, std::string starts_on, std::vector<std::string> times) {
  return Schedule{Schedule::Daily{std::move(zone), std::move(starts_on), std::move(times)}};
}

inline Schedule interval(std::string start_at, std::uint32_t every_minutes) {
  return Schedule{Schedule::Interval{std::move(start_at), every_minutes}};
}

// What a next-occurrence call gave, as text for readable failures:
// "none", the instant in ms, or the error message.
template <class R>
std::string outcome(const R& result) {
  if (!result) return "error: " + result.error().message;
  if (!*result) return "none";
  return std::to_string(**result);
}

inline std::string expect_at(std::string_view text) { return std::to_string(ms(text)); }
inline std::string expect_error(std::string_view message) { return "error: " + std::string(message); }
inline const std::string kNone = "none";

}  // namespace tovu::domain::reminders::testing

#endif  // TOVU_TESTS_DOMAIN_REMINDERS_TEST_SUPPORT_H_
