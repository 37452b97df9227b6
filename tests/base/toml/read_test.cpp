/*
 * Parses TOML text and checks the resulting value tree through its compact JSON form and through
 * single lookups. Dates and times have no JSON type, so they must arrive as strings in a fixed
 * form. Invalid text must give an error whose message names the position.
 */
#include "base/toml/read.h"

#include <gtest/gtest.h>

#include "base/json/write.h"

namespace tovu::toml {
namespace {

TEST(TomlRead, TurnsTablesArraysAndScalarsIntoAValue) {
  auto value = parse(R"(
title = "中文"
count = 3
negative = -4
ratio = 1.5
on = true

[settings]
theme = "dark"
zeta = 1
alpha = [1, "two", { inline = false }]

[[sources]]
id = "a"

[[sources]]
id = "b"
)");
  ASSERT_TRUE(value.has_value()) << value.error().message;
  // Keys come out sorted, not in document order: title is first in the text and last here.
  EXPECT_EQ(json::write_compact(*value),
            R"({"count":3,"negative":-4,"on":true,"ratio":1.5,)"
            R"("settings":{"alpha":[1,"two",{"inline":false}],"theme":"dark","zeta":1},)"
            R"("sources":[{"id":"a"},{"id":"b"}],"title":"中文"})");
  // A non-negative integer is stored as unsigned and a negative one as signed.
  EXPECT_TRUE(value->find("count")->is_u64());
  EXPECT_TRUE(value->find("negative")->is_i64());
}

TEST(TomlRead, GivesDatesAndTimesTheirTextForm) {
  auto value = parse(R"(
quiet_start = 23:00:00
fraction = 07:32:00.999000
day = 2026-11-14
local = 2026-11-14T08:00:00
zoned = 2026-11-14T08:00:00+08:00
utc = 2026-11-14 08:00:00Z
west = 2026-11-14T08:00:00-05:30
)");
  ASSERT_TRUE(value.has_value()) << value.error().message;
  EXPECT_EQ(*value->find("quiet_start")->as_string(), "23:00:00");
  // Trailing zeros of a fraction are dropped, so .999000 becomes .999.
  EXPECT_EQ(*value->find("fraction")->as_string(), "07:32:00.999");
  EXPECT_EQ(*value->find("day")->as_string(), "2026-11-14");
  EXPECT_EQ(*value->find("local")->as_string(), "2026-11-14T08:00:00");
  EXPECT_EQ(*value->find("zoned")->as_string(), "2026-11-14T08:00:00+08:00");
  // The space before the time becomes T, and Z stays Z instead of turning into +00:00.
  EXPECT_EQ(*value->find("utc")->as_string(), "2026-11-14T08:00:00Z");
  EXPECT_EQ(*value->find("west")->as_string(), "2026-11-14T08:00:00-05:30");
}

TEST(TomlRead, ReportsSyntaxErrorsWithTheirPosition) {
  auto repeated = parse("a = 1\na = 2\n");
  ASSERT_FALSE(repeated.has_value());
  EXPECT_NE(repeated.error().message.find(" at line 2 column "), std::string::npos)
      << repeated.error().message;
  auto broken = parse("x = [1,\n");
  ASSERT_FALSE(broken.has_value());
  EXPECT_NE(broken.error().message.find(" at line "), std::string::npos);
}

}  // namespace
}  // namespace tovu::toml
