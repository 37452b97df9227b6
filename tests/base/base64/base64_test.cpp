// Strict base64 decoding.
#include "base/base64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tovu::base64 {
namespace {

TEST(Base64, DecodesOnlyCanonicalText) {
  struct Case {
    std::string text;
    bool valid;
    std::string bytes;
  };
  // Decoding is strict about leftover bits as well as padding. The R in TR== is 17, 010001, and
  // its low four bits belong to no byte, so they must be zero as in TQ==; the F in TWF= is 5,
  // 000101, and fails on its low two bits.
  const Case cases[] = {
      {"", true, ""},          {"TWFu", true, "Man"},    {"TWE=", true, "Ma"},      {"TQ==", true, "M"},
      {"+/+/", true, "\xfb\xff\xbf"}, {"TWFuTWE=", true, "ManMa"},
      {"TWE", false, ""},      {"TQ=", false, ""},       {"TR==", false, ""},       {"TWF=", false, ""},
      {"T===", false, ""},     {"====", false, ""},      {"TQ==TWFu", false, ""},   {"TW=u", false, ""},
      {"TW u", false, ""},     {"TWF\n", false, ""},     {"-_-_", false, ""},       {"TWFu\xff\xff\xff\xff", false, ""},
  };
  for (const Case& c : cases) {
    // The 9 already in the buffer proves that decoding appends; for refused text the buffer must
    // come back holding just that 9, even for TQ==TWFu, whose first group is valid alone.
    std::vector<std::uint8_t> out = {9};
    EXPECT_EQ(decode_append(c.text, out), c.valid) << c.text;
    EXPECT_EQ(is_canonical(c.text), c.valid) << c.text;
    EXPECT_EQ(std::string(out.begin() + 1, out.end()), c.bytes) << c.text;
    EXPECT_EQ(out[0], 9);
    if (c.valid) {
      EXPECT_EQ(decoded_length(c.text), c.bytes.size()) << c.text;
    }
  }
}

TEST(Base64, EncodesWithPaddingAndDecodesBack) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""}, {"M", "TQ=="}, {"Ma", "TWE="}, {"Man", "TWFu"}, {"ManMa", "TWFuTWE="}, {"\xfb\xff\xbf", "+/+/"}};
  for (const auto& [bytes, text] : cases) {
    const std::vector<std::uint8_t> raw(bytes.begin(), bytes.end());
    EXPECT_EQ(encode(raw), text) << text;
    std::vector<std::uint8_t> back;
    EXPECT_TRUE(decode_append(encode(raw), back));
    EXPECT_EQ(back, raw);
  }
}

}  // namespace
}  // namespace tovu::base64
