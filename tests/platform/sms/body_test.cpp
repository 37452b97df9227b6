// Message bodies: the text column first, else the archived string in the
// exact shapes the Messages app writes; everything else gives no text.
#include "platform/sms/body.h"

#include <gtest/gtest.h>

#include "support/chat_db.h"

namespace tovu::platform::sms {
namespace {

using testing::Chain;
using testing::LengthForm;
using testing::StringClass;
using testing::typedstream;

std::optional<std::string> decoded(const std::vector<std::uint8_t>& archive) { return decode_typedstream(archive); }

TEST(MessageBody, TextColumnFirstThenArchiveAndASenderAlways) {
  const auto archive = typedstream("from archive");
  using Answer = std::optional<std::pair<std::string, std::string>>;
  EXPECT_EQ(message_body(" hello ", "10690", archive), Answer({" hello ", "10690"}));
  EXPECT_EQ(message_body(" \t\u3000", "10690", archive), Answer({"from archive", "10690"}));
  EXPECT_EQ(message_body(std::nullopt, "10690", archive), Answer({"from archive", "10690"}));
  EXPECT_EQ(message_body("hello", std::nullopt, archive), std::nullopt);
  EXPECT_EQ(message_body("  ", "10690", std::nullopt), std::nullopt);
  EXPECT_EQ(message_body(std::nullopt, "10690", std::vector<std::uint8_t>{1, 2, 3}), std::nullopt);
}

TEST(Typedstream, BothChainsBothStringClassesAndTheThreeLengthForms) {
  const std::string long_text(200, 'x');
  std::string wide;  // 10000 characters in 30000 bytes: both limits at once
  for (int i = 0; i < 10'000; ++i) wide += "验";
  struct Case {
    Chain chain;
    StringClass string_class;
    LengthForm form;
    std::string text;
  };
  const Case cases[] = {
      {Chain::a, StringClass::plain, LengthForm::one, "您的验证码是 123456"},
      {Chain::a, StringClass::mutable_string, LengthForm::one, "a"},
      {Chain::b, StringClass::plain, LengthForm::two, "hello"},
      {Chain::b, StringClass::mutable_string, LengthForm::four, "hello"},
      {Chain::a, StringClass::plain, LengthForm::shortest, long_text},
      {Chain::b, StringClass::plain, LengthForm::four, wide},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(decoded(typedstream(c.text, c.chain, c.string_class, c.form)) == c.text) << c.text.substr(0, 20);
  }
  // 200 bytes are written as 81 C8 00.
  const auto archive = typedstream(long_text);
  const std::vector<std::uint8_t> length(archive.begin() + 22 + 37 + 10 + 4, archive.begin() + 22 + 37 + 10 + 7);
  EXPECT_EQ(length, (std::vector<std::uint8_t>{0x81, 0xC8, 0x00}));
}

TEST(Typedstream, RefusesEveryOtherShape) {
  auto with = [](std::vector<std::uint8_t> bytes, std::size_t at, std::uint8_t value) {
    bytes.at(at) = value;
    return bytes;
  };
  const auto good = typedstream("hello");
  const std::size_t length_at = 22 + 37 + 10 + 4;
  auto cut = [&](std::size_t size) { return std::vector<std::uint8_t>(good.begin(), good.begin() + size); };
  std::string filler;
  for (int i = 0; i < 6'000; ++i) filler += "验";
  std::vector<std::uint8_t> oversized = typedstream(filler, Chain::a, StringClass::plain, LengthForm::four);
  oversized.resize(65'537, 0);
  const struct {
    const char* name;
    std::vector<std::uint8_t> archive;
  } cases[] = {
      {"marker 94 after chain B", typedstream("hello", Chain::b, StringClass::mutable_string, LengthForm::one, 0x94)},
      {"marker 95 after chain A", typedstream("hello", Chain::a, StringClass::plain, LengthForm::one, 0x95)},
      {"length byte 83", with(good, length_at, 0x83)},
      {"length 0", typedstream("", Chain::a)},
      {"length 30001", typedstream(std::string(30'001, 'q'), Chain::a, StringClass::plain, LengthForm::four)},
      {"terminator 84", typedstream("hello", Chain::a, StringClass::plain, LengthForm::one, std::nullopt, 0x84)},
      {"terminator beyond the end", cut(length_at + 1 + 5)},
      {"two-byte length beyond the end", cut(length_at + 2)},
      {"string class cut short", cut(22 + 37 + 5)},
      {"header only", cut(22)},
      {"shorter than a header", cut(21)},
      {"other header", with(good, 2, 'S')},
      {"other class name", with(good, 23, 'm')},
      {"other string class", with(good, 22 + 37 + 1, 'M')},
      {"attachment character", typedstream("look \xEF\xBF\xBC")},
      {"NUL in the string", typedstream(std::string("a\0b", 3))},
      {"invalid UTF-8", typedstream("bad \xC3\x28 byte")},
      {"more than 10000 characters", typedstream(std::string(10'001, 'c'), Chain::a, StringClass::plain,
                                                 LengthForm::four)},
      {"65537 bytes", oversized},
  };
  for (const auto& c : cases) EXPECT_EQ(decoded(c.archive), std::nullopt) << c.name;
  // The oversized archive is well formed up to its padding.
  EXPECT_TRUE(decoded(std::vector<std::uint8_t>(oversized.begin(), oversized.begin() + 65'536)).has_value());
}

}  // namespace
}  // namespace tovu::platform::sms
