/*
 * Checks UTF-8 character by character: validity, decoding in both directions, counting, cutting
 * and appending. A decoded Scalar holds its value, its offset and length in bytes, and whether it
 * was well formed. Ill-formed input is not an error for the decoder, which gives U+FFFD with the
 * number of bytes it stands for and goes on behind them. Counting uses the same units, so such a
 * piece counts as one character.
 */
#include "base/text/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace tovu::text {
namespace {

TEST(Utf8, ValidityFollowsTheWellFormedByteTable) {
  struct Case {
    std::string_view bytes;
    bool valid;
  };
  // Some sequences fail on the second byte although it is a continuation byte: E0 80 would be
  // overlong, ED A0 a surrogate, and F4 90 beyond the last code point, whereas F4 8F is still
  // allowed.
  const Case cases[] = {
      {"", true},
      {"plain ascii", true},
      {"\xE4\xB8\xAD\xE6\x96\x87", true},   // 中文
      {"\xF0\x9F\x98\x80", true},           // U+1F600
      {"\xF4\x8F\xBF\xBF", true},           // U+10FFFF
      {"\xC0\xAF", false},                  // overlong "/"
      {"\xE0\x80\xAF", false},              // overlong, three bytes
      {"\xED\xA0\x80", false},              // surrogate U+D800
      {"\xF4\x90\x80\x80", false},          // above U+10FFFF
      {"\xF0\x9F\x98", false},              // cut short
      {"\x80", false},                      // lone continuation
      {"\xFF", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << testing::PrintToString(std::string(c.bytes));
  }
}

TEST(Utf8, IllFormedBytesReadAsOneReplacementPerMaximalSubpart) {
  // "a", a cut-short 4-byte sequence (3 bytes), "b", a lone continuation, "c".
  const std::string_view text = "a\xF0\x9F\x98" "b\x80" "c";
  std::vector<Scalar> seen;
  for (const Scalar s : scalars(text)) seen.push_back(s);
  // The elements are indexed below, so a wrong count has to end the test here.
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[1].value, kReplacementCharacter);
  // F0 9F 98 is a proper beginning of a four-byte character, so its three bytes make one
  // replacement. The "b" that breaks it off is not swallowed and comes next.
  EXPECT_EQ(seen[1].length, 3u);
  EXPECT_FALSE(seen[1].valid);
  EXPECT_EQ(seen[2].value, U'b');
  EXPECT_EQ(seen[3].value, kReplacementCharacter);
  EXPECT_EQ(seen[3].length, 1u);
  EXPECT_EQ(seen[4].value, U'c');
  EXPECT_EQ(scalar_count(text), 5u);
}

TEST(Utf8, DecodeBeforeAgreesWithForwardDecoding) {
  // These endings are hard to read from behind. Five lone continuation bytes must stay five
  // pieces, a cut-short F0 9F 98 must stay one, and the B8 after the complete 中 must not be joined
  // to it.
  const std::string_view texts[] = {
      "ab\xE4\xB8\xAD",
      "\xF0\x9F\x98\x80\xF0\x9F\x98",
      "x\x80\x80\x80\x80\x80",
      "\xE4\xB8\xAD\xB8",
      "\xC3",
  };
  for (const std::string_view text : texts) {
    std::vector<Scalar> forward;
    for (const Scalar s : scalars(text)) forward.push_back(s);
    std::vector<Scalar> backward;
    // The offset of the character just read is the end for the next call, so the loop moves to the
    // front without gaps. Inserting at the front restores the forward order.
    for (std::size_t end = text.size(); end > 0;) {
      const Scalar s = decode_before(text, end);
      backward.insert(backward.begin(), s);
      end = s.offset;
    }
    // The loop below indexes both lists by the size of one, so the sizes must agree first.
    ASSERT_EQ(forward.size(), backward.size()) << testing::PrintToString(std::string(text));
    for (std::size_t i = 0; i < forward.size(); ++i) {
      EXPECT_EQ(forward[i].offset, backward[i].offset);
      EXPECT_EQ(forward[i].length, backward[i].length);
      EXPECT_EQ(forward[i].value, backward[i].value);
    }
  }
}

TEST(Utf8, CountsCharactersNotBytes) {
  EXPECT_EQ(scalar_count("\xE4\xB8\xAD\xE6\x96\x87"), 2u);  // 中文: 6 bytes
  // Family emoji: three people joined by two zero-width joiners is five
  // scalar values in 18 bytes.
  const std::string family = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";
  EXPECT_EQ(family.size(), 18u);
  EXPECT_EQ(scalar_count(family), 5u);
  EXPECT_EQ(scalar_count(std::string(1200, 'a')), 1200u);
}

TEST(Utf8, TruncationNeverSplitsACharacter) {
  const std::string text = "a\xF0\x9F\x98\x80\xE4\xB8\xAD";  // a, 😀, 中
  // The characters begin at bytes 0, 1 and 5 of 8, so a limit of two cuts at byte 5. A limit above
  // the three characters present returns the whole text.
  EXPECT_EQ(truncate_scalars(text, 0), "");
  EXPECT_EQ(truncate_scalars(text, 1), "a");
  EXPECT_EQ(truncate_scalars(text, 2), "a\xF0\x9F\x98\x80");
  EXPECT_EQ(truncate_scalars(text, 3), text);
  EXPECT_EQ(truncate_scalars(text, 99), text);
  EXPECT_EQ(byte_offset_of_scalar(text, 2), 5u);
  // There is no character with index 3, so the result is the end of the text, as it is for any
  // index further out, such as 7.
  EXPECT_EQ(byte_offset_of_scalar(text, 3), text.size());
  EXPECT_EQ(byte_offset_of_scalar(text, 7), text.size());

  EXPECT_EQ(last_scalars(text, 1), "\xE4\xB8\xAD");
  EXPECT_EQ(last_scalars(text, 2), "\xF0\x9F\x98\x80\xE4\xB8\xAD");
  // Asking for more characters than there are gives the whole text.
  EXPECT_EQ(last_scalars(text, 5), text);
}

TEST(Utf8, AppendWritesEveryLengthAndReplacesNonScalars) {
  std::string out;
  // One character for each encoded length, from one byte to four.
  for (const char32_t c : {U'A', U'\u00E9', U'\u4E2D', U'\U0001F600'}) append_utf8(out, c);
  EXPECT_EQ(out, "A\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80");
  out.clear();
  // A surrogate and a value above U+10FFFF have no UTF-8 form. Each is written as U+FFFD, so the
  // output stays well formed.
  append_utf8(out, 0xD800);
  append_utf8(out, 0x110000);
  EXPECT_EQ(out, "\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
}  // namespace tovu::text
