#include "domain/mail_policy/durations.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace tovu::domain::mail_policy {
namespace {

TEST(Durations, ReadsNumbersBeforeUnits) {
  struct Case {
    std::string_view text;
    std::vector<std::uint64_t> seconds;
  };
  const Case cases[] = {
      {"5分钟内有效", {300}},
      {"5 分钟内有效", {300}},
      {"valid for 10 minutes or 600 seconds", {600, 600}},
      {"Valid for 5 MINUTES", {300}},
      {"半小时内有效", {1800}},
      {"两个小时", {7200}},
      {"两 个 小时", {7200}},
      {"十五分钟", {900}},
      {"二十分钟", {1200}},
      {"二十五分钟", {1500}},
      {"十分钟", {600}},
      {"十〇分钟", {600}},
      {"三秒", {3}},
      {"1 day", {86400}},
      {"3600 seconds", {3600}},
      // By unit in list order, then by position.
      {"2 hours and 30 mins", {1800, 7200}},
      {"10秒 或 1分钟", {60, 10}},
      // Values outside 1 to 3600, unreadable numbers and glued letters.
      {"0 min", {}},
      {"5000 seconds", {}},
      {"3601 seconds", {}},
      {"x10 min", {}},
      {"99999999999999999999 min", {}},
      {"5minutesx", {}},
      {"十十分钟", {}},
      {"一二分钟", {}},
      {"三十五十分钟", {}},
      {"十二十分钟", {}},
      {"几分钟", {}},
      {"minutes", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(durations(c.text), c.seconds) << c.text;
}

}  // namespace
}  // namespace tovu::domain::mail_policy
