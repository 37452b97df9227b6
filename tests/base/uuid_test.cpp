#include "base/uuid.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

namespace tovu::uuid {
namespace {

TEST(Uuid, GeneratedCarryVersionFourAndTheRfc4122Variant) {
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    auto uuid = generate_v4();
    ASSERT_TRUE(uuid.has_value()) << uuid.error().message;
    EXPECT_EQ(uuid->version(), 4);
    EXPECT_TRUE(uuid->is_rfc4122_variant());
    const std::string text = hyphenated(*uuid);
    ASSERT_EQ(text.size(), 36u);
    EXPECT_EQ(text[14], '4');
    EXPECT_NE(std::string_view("89ab").find(text[19]), std::string_view::npos) << text;
    seen.insert(text);
  }
  EXPECT_EQ(seen.size(), 200u);
}

TEST(Uuid, TheUpperCaseFormHasNoLowerCaseDigitsAndParsesBack) {
  for (int i = 0; i < 50; ++i) {
    auto text = generate_v4_upper();
    ASSERT_TRUE(text.has_value());
    ASSERT_EQ(text->size(), 36u);
    EXPECT_EQ(text->find_first_of("abcdef"), std::string::npos) << *text;
    auto parsed = parse_hyphenated(*text);
    ASSERT_TRUE(parsed.has_value()) << *text;
    EXPECT_EQ(parsed->version(), 4);
  }
}

TEST(Uuid, TextFormsRoundTrip) {
  auto uuid = generate_v4();
  ASSERT_TRUE(uuid.has_value());
  const std::string text = hyphenated(*uuid);
  const std::string digits = simple(*uuid);
  EXPECT_EQ(digits.size(), 32u);
  for (const char c : text + digits) {
    EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || c == '-') << c;
  }
  EXPECT_EQ(parse_hyphenated(text), uuid);
  EXPECT_EQ(parse(text), uuid);
  EXPECT_EQ(parse(digits), uuid);
  EXPECT_EQ(parse("{" + text + "}"), uuid);
  EXPECT_EQ(parse("urn:uuid:" + text), uuid);
}

TEST(Uuid, KnownValueInEveryForm) {
  const Uuid expected{{0x67, 0xe5, 0x50, 0x44, 0x10, 0xb1, 0x42, 0x6f, 0x92, 0x47, 0xbb, 0x68, 0x0e, 0x5f, 0xe0,
                       0xc8}};
  EXPECT_EQ(hyphenated(expected), "67e55044-10b1-426f-9247-bb680e5fe0c8");
  EXPECT_EQ(simple(expected), "67e5504410b1426f9247bb680e5fe0c8");
  const std::string_view accepted[] = {
      "67e55044-10b1-426f-9247-bb680e5fe0c8",
      "67E55044-10B1-426F-9247-BB680E5FE0C8",
      "67e5504410b1426f9247bb680e5fe0c8",
      "{67e55044-10b1-426f-9247-bb680e5fe0c8}",
      "urn:uuid:67e55044-10b1-426f-9247-bb680e5fe0c8",
  };
  for (const std::string_view text : accepted) EXPECT_EQ(parse(text), expected) << text;
  EXPECT_EQ(parse_hyphenated("67E55044-10B1-426F-9247-BB680E5FE0C8"), expected);
}

TEST(Uuid, RefusesMalformedText) {
  const std::string_view refused[] = {
      "",
      "67e55044-10b1-426f-9247-bb680e5fe0c",     // 35 characters
      "67e55044-10b1-426f-9247-bb680e5fe0c8a",   // 37
      "67e5504-410b1-426f-9247-bb680e5fe0c8",    // hyphen misplaced
      "67e55044-10b1-426f-9247-bb680e5fe0cg",    // not hexadecimal
      "67e55044_10b1_426f_9247_bb680e5fe0c8",
      "67e5504410b1426f9247bb680e5fe0cz",
      "(67e55044-10b1-426f-9247-bb680e5fe0c8)",
      "{67e55044-10b1-426f-9247-bb680e5fe0c8",
      "urn:uuix:67e55044-10b1-426f-9247-bb680e5fe0c8",
      " 67e55044-10b1-426f-9247-bb680e5fe0c8",
      "+7e55044-10b1-426f-9247-bb680e5fe0c8",
  };
  for (const std::string_view text : refused) EXPECT_FALSE(parse(text).has_value()) << text;
  EXPECT_FALSE(parse_hyphenated("67e5504410b1426f9247bb680e5fe0c8").has_value());
  EXPECT_FALSE(parse_hyphenated("{67e55044-10b1-426f-9247-bb680e5fe0c8}").has_value());
}

}  // namespace
}  // namespace tovu::uuid
