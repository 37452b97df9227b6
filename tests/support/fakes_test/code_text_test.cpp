// The tests' reading of whether a text shows a code: a code standing on its
// own is shown; the same digits inside a longer number or a record's id are
// not.
#include <gtest/gtest.h>

#include "support/code_text.h"

namespace tovu::testing {
namespace {

TEST(CodeText, ACodeStandsOnItsOwnOnlyOutsideLongerNumbersAndIds) {
  const struct {
    const char* text;
    bool holds;
  } cases[] = {
      {"your code is 5512", true},
      {"验证码5512。", true},
      {"{\"title\":\"5512\"}", true},
      {"\"created_at\":1798841955120", false},
      {"\"id\":\"d50c6980-e88f-4771-a0b8-b7e45512a9cf\"", false},
      {"\"id\":\"5512c698-e88f-4771-a0b8-b7e4ba0957cf\"", false},
      {"\"id\":\"d50c6980-e88f-4771-a0b8-b7e4ba095512\"", false},
      // Not an id: a hyphen out of place, or the code after one.
      {"d50c6980-e88f-4771-a0b8-b7e4ba0955-5512", true},
      {"d50c6980-e88f-4771-a0b8-b7e4ba0957cf 5512", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(holds_code_text(c.text, "5512"), c.holds) << c.text;
  }
}

}  // namespace
}  // namespace tovu::testing
