/*
 * Checks character classes such as white space and controls, and the operations on UTF-8 text that
 * go with them: trimming, removing controls, reducing to one line, splitting and lower-casing.
 * Ill-formed bytes pass unchanged through trimming, remove_control, one_line and
 * lower_keeping_offsets, while to_lower replaces them with U+FFFD. The three ways of lower-casing
 * differ in reach: to_lower may change the length, ascii_lower touches ASCII letters alone, and
 * lower_keeping_offsets leaves byte offsets valid.
 */
#include "base/text/unicode.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <string_view>
#include <vector>

namespace tovu::text {
namespace {

TEST(WhiteSpace, IsExactlyTheUnicodeWhiteSpaceSet) {
  const std::vector<char32_t> white = {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20, 0x85, 0xA0, 0x1680,
                                       0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2006,
                                       0x2007, 0x2008, 0x2009, 0x200A, 0x2028, 0x2029, 0x202F,
                                       0x205F, 0x3000};
  int count = 0;
  // Walking the whole range catches a character wrongly taken for white space as well as one that
  // is missed.
  for (char32_t c = 0; c <= 0xFFFF; ++c) {  // every White_Space character lies in the BMP
    const bool expected = std::find(white.begin(), white.end(), c) != white.end();
    // Stops at the first mismatch, which would otherwise be reported up to 65536 times. The cast
    // makes the character print as a hex number.
    ASSERT_EQ(is_white_space(c), expected) << std::hex << static_cast<unsigned>(c);
    count += expected;
  }
  // Guards the list above: a doubled entry or one outside the walked range would leave the count
  // short.
  EXPECT_EQ(count, 25);
  // Look-alikes that are not White_Space.
  EXPECT_FALSE(is_white_space(0x200B));  // zero-width space
  EXPECT_FALSE(is_white_space(0x200D));  // zero-width joiner
  // The zero-width no-break space, and below it the Mongolian vowel separator, lack the property
  // despite their names or looks.
  EXPECT_FALSE(is_white_space(0xFEFF));
  EXPECT_FALSE(is_white_space(0x180E));
}

TEST(Trim, RemovesWhiteSpaceAtEitherEnd) {
  struct Case {
    std::string_view text;
    std::string_view both;
    // The text with its leading white space removed and its trailing part kept; the next field is
    // the reverse.
    std::string_view start;
    std::string_view end;
  };
  // White space may take several bytes, so trimming steps by whole characters: in the third row
  // the start loses the three bytes of an ideographic space and the end the two of a no-break
  // space.
  const Case cases[] = {
      {"", "", "", ""},
      {" \t\r\n", "", "", ""},
      {"\xE3\x80\x80\xE4\xB8\xAD\xC2\xA0", "\xE4\xB8\xAD", "\xE4\xB8\xAD\xC2\xA0", "\xE3\x80\x80\xE4\xB8\xAD"},
      {"\xC2\xA0 a b \xE3\x80\x80", "a b", "a b \xE3\x80\x80", "\xC2\xA0 a b"},
      // The zero-width joiner is not white space and stays.
      {" \xE2\x80\x8D" "a\xE2\x80\x8D ", "\xE2\x80\x8D" "a\xE2\x80\x8D", "\xE2\x80\x8D" "a\xE2\x80\x8D ",
       " \xE2\x80\x8D" "a\xE2\x80\x8D"},
      {"\xE2\x80\xA8x\xE2\x80\xA9", "x", "x\xE2\x80\xA9", "\xE2\x80\xA8x"},
      // An ill-formed byte is not white space either.
      {" \xFF ", "\xFF", "\xFF ", " \xFF"},
  };
  for (const Case& c : cases) {
    // Makes blanks and odd bytes readable in a failure message.
    const std::string shown = testing::PrintToString(std::string(c.text));
    EXPECT_EQ(trim(c.text), c.both) << shown;
    EXPECT_EQ(trim_start(c.text), c.start) << shown;
    EXPECT_EQ(trim_end(c.text), c.end) << shown;
  }
}

TEST(Trim, TakesAnyPredicate) {
  // The predicate is given a decoded character, not a byte, so it can name the three-byte "，"
  // directly.
  const auto delimiter = [](char32_t c) { return is_white_space(c) || c == U'，' || c == U'-'; };
  EXPECT_EQ(trim_if("，- 是 -，", delimiter), "是");
  EXPECT_EQ(trim_start_if("--x--", [](char32_t c) { return c == U'-'; }), "x--");
  EXPECT_EQ(trim_end_if("--x--", [](char32_t c) { return c == U'-'; }), "--x");
}

TEST(Control, CoversC0DeleteAndC1) {
  // The values sit at the edges: 1F, 7F and 9F are controls, while their neighbours 20, 7E and A0
  // on the next line are not.
  for (const unsigned c : {0x00u, 0x09u, 0x1Fu, 0x7Fu, 0x80u, 0x9Fu}) EXPECT_TRUE(is_control(c)) << c;
  for (const unsigned c : {0x20u, 0x7Eu, 0xA0u, 0x200Du, 0x2028u}) EXPECT_FALSE(is_control(c)) << c;

  EXPECT_FALSE(has_control("Support Team 张三"));
  EXPECT_TRUE(has_control("a\tb"));
  EXPECT_TRUE(has_control("a\xC2\x85" "b"));  // U+0085, two bytes
  // Single characters are removed, not escape sequences, so "[31m" stays after its escape
  // character has gone. U+009B is the pair C2 9B and has to go as a whole, or a stray C2 would
  // remain.
  EXPECT_EQ(remove_control("\x1B[31mA\xC2\x9B" "B\x7F\n"), "[31mAB");
  EXPECT_EQ(remove_control("\xE4\xB8\xAD\xFF"), "\xE4\xB8\xAD\xFF");
}

TEST(OneLine, BreaksBecomeOneSpaceControlsAndBidiControlsGo) {
  using namespace std::literals;
  for (const unsigned c : {0x202Au, 0x202Bu, 0x202Cu, 0x202Du, 0x202Eu, 0x2066u, 0x2067u, 0x2068u, 0x2069u}) {
    EXPECT_TRUE(is_bidi_control(c)) << c;
  }
  // Direct neighbours of the two ranges 202A to 202E and 2066 to 2069, and the direction marks
  // 200E and 200F, which one_line keeps.
  for (const unsigned c : {0x200Eu, 0x200Fu, 0x2029u, 0x202Fu, 0x2065u, 0x206Au}) EXPECT_FALSE(is_bidi_control(c)) << c;

  struct Case {
    std::string_view text, line;
  };
  // Tabs and most of the line breaks are controls themselves, so they must be recognised before
  // controls are dropped, or "a\rb" would become "ab". A run of breaks at either end still gives
  // its one space, as nothing is trimmed.
  const Case cases[] = {
      {"a\rb\nc\x0B" "d\x0C" "e\tf\xC2\x85g\xE2\x80\xA8h\xE2\x80\xA9i", "a b c d e f g h i"},
      {"a\r\n\r\n\tb", "a b"},
      {"a\r\x00\n\xE2\x80\xAE\nb"sv, "a b"},  // dropped characters inside a run
      {"\r\nends\r\n", " ends "},
      {"a  b", "a  b"},  // spaces as they are
      {"\x00\x01\x1B[31mred\x7F\xC2\x80\xC2\x9B" "ok"sv, "[31mredok"},
      {"Support \xE2\x80\xAEgnp.exe\xE2\x80\xAC \xE2\x81\xA6x\xE2\x81\xA9", "Support gnp.exe x"},
      // Marks, joiners, other spaces, any script, ill-formed bytes: kept.
      {"\xE2\x80\x8F\xD7\x90\xC2\xA0\xE2\x80\xAF\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB\xE4\xB8\xAD\xFF",
       "\xE2\x80\x8F\xD7\x90\xC2\xA0\xE2\x80\xAF\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB\xE4\xB8\xAD\xFF"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(one_line(c.text), c.line) << c.text;
}

TEST(WhiteSpaceRuns, SplitAndCollapse) {
  const std::string_view text = "\xE3\x80\x80 one\t\ttwo\xC2\xA0three \n";
  const std::vector<std::string_view> words = split_white_space(text);
  EXPECT_EQ(words, (std::vector<std::string_view>{"one", "two", "three"}));
  // Runs between words become one plain space whatever they were made of, and those at the ends
  // vanish.
  EXPECT_EQ(collapse_white_space(text), "one two three");
  EXPECT_TRUE(split_white_space(" \t").empty());
  EXPECT_EQ(collapse_white_space(""), "");
  EXPECT_EQ(collapse_white_space("single"), "single");
}

TEST(Lowercase, FullMappingInTheRootLocale) {
  struct Case {
    std::string_view text;
    std::string_view lower;
  };
  // A sigma depends on its neighbours: in "ΟΔΟΣ ΣΑΣ." those before the space and the full stop
  // take the final form, while the one that begins the second word does not.
  const Case cases[] = {
      {"", ""},
      {"Verification CODE 123", "verification code 123"},
      {"ΣΑΣ", "\xCF\x83\xCE\xB1\xCF\x82"},  // σας: final sigma at the end
      {"ΟΔΟΣ ΣΑΣ.", "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82 \xCF\x83\xCE\xB1\xCF\x82."},
      {"İstanbul", "i\xCC\x87stanbul"},      // İ -> i + combining dot above
      {"I", "i"},                            // not the Turkish dotless i
      {"ÀÉÎ Ÿ", "àéî ÿ"},
      {"验证码", "验证码"},
      {"ＡＢＣ", "ａｂｃ"},
  };
  for (const Case& c : cases) EXPECT_EQ(to_lower(c.text), c.lower) << c.text;
  EXPECT_EQ(to_lower("A\xFF"), "a\xEF\xBF\xBD");
  // A lower-case text may be longer than the text: each İ (2 bytes) gives 3.
  std::string dotted, lowered;
  // Forty repeats turn 80 bytes into 120, more than a buffer of the input's size would hold.
  for (int i = 0; i < 40; ++i) {
    dotted += "İ";
    lowered += "i\xCC\x87";
  }
  EXPECT_EQ(to_lower(dotted), lowered);
}

TEST(Lowercase, AsciiOnlyKeepsOtherBytes) {
  EXPECT_EQ(ascii_lower("OTP Ä 验证码 XYZ"), "otp Ä 验证码 xyz");
  // Ä has a lower-case form, but both of its bytes lie outside ASCII and stay.
  EXPECT_EQ(ascii_lower("\xC3\x84"), "\xC3\x84");
}

TEST(Lowercase, KeepingOffsetsFoldsEveryLetterWhoseLowerCaseIsAsLong) {
  struct Case {
    std::string_view text;
    std::string_view lower;
  };
  // A letter is left alone when its lower case has another length: ẞ takes three bytes and ß two,
  // the Kelvin sign three and k one.
  const Case cases[] = {
      {"BESTÄTIGUNGSCODE 551204", "bestätigungscode 551204"},
      {"КОД ПОДТВЕРЖДЕНИЯ", "код подтверждения"},
      {"CÓDIGO DE VERIFICAÇÃO", "código de verificação"},
      {"ΚΩΔΙΚΌΣ", "κωδικόσ"},             // simple mapping: no final sigma
      {"İ ẞ \xE2\x84\xAA", "İ ẞ \xE2\x84\xAA"},  // İ, capital sharp s, Kelvin sign: other lengths
      {"认证コード 인증번호", "认证コード 인증번호"},  // uncased
      {"A\xFF\xC3" "B", "a\xFF\xC3" "b"},  // ill-formed bytes kept as they are
  };
  for (const Case& c : cases) {
    const std::string lowered = lower_keeping_offsets(c.text);
    EXPECT_EQ(lowered, c.lower) << c.text;
    // Equal sizes let an offset found in the lowered text be used in the original as it is.
    EXPECT_EQ(lowered.size(), c.text.size()) << c.text;
  }
}

}  // namespace
}  // namespace tovu::text
