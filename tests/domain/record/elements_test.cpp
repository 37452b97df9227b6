#include "domain/record/elements.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/json/parse.h"

namespace tovu::domain::record {
namespace {

TEST(Elements, KeepsWhatReadsAndCountsTheRest) {
  auto read = elements_from_text(R"([1, -1, "2", 4294967296, 2, null, 3])", u32);
  ASSERT_TRUE(read.has_value()) << read.error().message;
  EXPECT_EQ(read->values, (std::vector<std::uint32_t>{1, 2, 3}));
  EXPECT_EQ(read->failed, 4u);

  auto from_value = elements_from_value(*json::parse("[[], [1], [1, 2]]"), list_of(u32));
  ASSERT_TRUE(from_value.has_value());
  EXPECT_EQ(from_value->values.size(), 3u);
  EXPECT_EQ(from_value->failed, 0u);
}

TEST(Elements, TheWholeMustBeAnArray) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"[1,", "EOF while parsing a value at line 1 column 3"},
      {"[1] [2]", "trailing characters at line 1 column 5"},
      {R"({"a":1})", "invalid type: map, expected a sequence"},
      {"7", "invalid type: integer `7`, expected a sequence"},
  };
  for (const Case& c : cases) {
    auto read = elements_from_text(c.text, u32);
    ASSERT_FALSE(read.has_value()) << c.text;
    EXPECT_EQ(read.error().message, c.error);
  }
}

}  // namespace
}  // namespace tovu::domain::record
