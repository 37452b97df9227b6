// Decoding by encoding label: the labels' mappings and the malformed cases.
#include "base/text/encoding.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tovu::text {
namespace {

using namespace std::string_view_literals;

// The marker text keeps an unknown label apart from a failed decode, which comes back as nullopt.
// So "utf-7" expects "<no encoding>", while "iso-2022-kr" is known but its "abc" expects nullopt.
std::optional<std::string> decode_label(std::string_view label, std::string_view bytes) {
  const auto encoding = encoding_for_label(label);
  if (!encoding) return std::string("<no encoding>");
  return decode(*encoding, bytes);
}

TEST(Encoding, LabelsDecodeAsMapped) {
  struct Case {
    std::string_view label;
    std::string_view bytes;
    std::optional<std::string_view> text;
  };
  // Rows with a NUL byte need the sv suffix, as a plain literal would end at the NUL and "\x00"
  // "A" would be empty. A literal is split before a letter that the hex escape would otherwise
  // swallow, as in "\xFE" "A".
  const Case cases[] = {
      // gb2312 is read as gb18030, so GBK-only characters decode too.
      {"gb2312", "\xC4\xE3\xBA\xC3\x81\x40", "你好丂"},
      {" GBK\t", "\x81\x40", "丂"},
      {"gb18030", "\x81\x30\x81\x30", "\xC2\x80"},
      // latin1 is windows-1252: 0x80 is the euro sign, 0x81 the C1 control.
      {"latin1", "\x80\x81\x9F\xE9", "€\xC2\x81Ÿé"},
      {"us-ascii", "\x93q\x94", "“q”"},
      {"iso-2022-kr", "abc", std::nullopt},
      {"hz-gb-2312", "", std::nullopt},
      {"iso-2022-jp", "\x1B$B$3$s\x1B(B!", "こん!"},
      {"big5", "\xA4\x40\xA4\xA4", "一中"},
      {"shift_jis", "\x87\x40\x82\xA0", "①あ"},
      {"euc-kr", "\x81\x41\xB0\xA1", "갂가"},
      {"utf-16", "\xFF\xFE" "A\0"sv, "\xEF\xBB\xBF" "A"},
      {"utf-16be", "\x00" "A"sv, "A"},
      {"utf-16le", "A", std::nullopt},
      {"x-user-defined", "a\x80\xFF", "a\xEF\x9E\x80\xEF\x9F\xBF"},
      {"utf-8", "\xEF\xBB\xBFok", "\xEF\xBB\xBFok"},
      {"UTF8", "\xE4\xBD", std::nullopt},
      {"koi8-r", "\xC1", "а"},
      {"gbk", "\xFF\xFF", std::nullopt},
      {"x-unknown-charset", "abc", "<no encoding>"},
      {"utf-7", "abc", "<no encoding>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const auto text = decode_label(c.label, c.bytes);
    if (c.text) {
      // Ends the test here on an empty result, since the next line dereferences it.
      ASSERT_TRUE(text.has_value());
      EXPECT_EQ(*text, *c.text);
    } else {
      EXPECT_FALSE(text.has_value());
    }
  }
}

TEST(Encoding, NamesOfTheEncodings) {
  // The name is that of the encoding the label maps to, not the label itself.
  EXPECT_EQ(encoding_for_label("ISO-8859-1")->name, "windows-1252");
  EXPECT_EQ(encoding_for_label("ks_c_5601-1987")->name, "EUC-KR");
  EXPECT_EQ(encoding_for_label("csgb2312")->name, "GBK");
  // White space around a label is ignored, as " GBK\t" shows above, but a space inside it makes
  // the label unknown.
  EXPECT_FALSE(encoding_for_label("gb 2312"));
  EXPECT_FALSE(encoding_for_label(""));
}

}  // namespace
}  // namespace tovu::text
