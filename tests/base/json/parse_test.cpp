/*
 * Feeds JSON text to parse() and compares values, number kinds and exact error messages. Two
 * helpers carry much of the work: parsed() for text that must be accepted and failure() for text
 * whose message matters. Accepted values are compared directly or through write_compact(), which
 * makes the number form visible. The later tests pass ParseOptions and also run refused texts with
 * the defaults, so that the refusal is shown to come from the option.
 */
#include "base/json/parse.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "base/json/write.h"

namespace tovu::json {
namespace {

// Reports a failed parse and carries on with a null Value, so one bad case does not stop its test.
// The error() in the message is evaluated only when the expectation fails.
Value parsed(std::string_view text) {
  auto value = parse(text);
  EXPECT_TRUE(value.has_value()) << text << ": " << value.error().message;
  return value ? *value : Value();
}

// Gives a marker for text that parsed, so an unexpected success shows up as a message mismatch.
std::string failure(std::string_view text) {
  auto value = parse(text);
  return value ? std::string("(parsed)") : value.error().message;
}

TEST(Parse, ReadsEveryKindOfValue) {
  const Value v = parsed(R"( {"a": [1, -2, 3.5, true, false, null], "b": {"c": "d"}, "": ""} )");
  EXPECT_EQ(write_compact(v), R"({"":"","a":[1,-2,3.5,true,false,null],"b":{"c":"d"}})");
  EXPECT_EQ(parsed("\t\r\n 7 \n"), Value(7));
}

TEST(Parse, KeepsTheThreeNumberKindsApart) {
  struct Case {
    std::string_view text;
    Kind kind;
  };
  // A number without fraction or exponent is u64 when non-negative and i64 when negative, as long
  // as it fits; 18446744073709551615 is 2^64 - 1, and one more falls over to f64. -0 is a float
  // because no integer can hold the sign.
  const Case cases[] = {
      {"0", Kind::u64},
      {"18446744073709551615", Kind::u64},
      {"18446744073709551616", Kind::f64},
      {"-1", Kind::i64},
      {"-9223372036854775808", Kind::i64},
      {"-9223372036854775809", Kind::f64},
      {"-0", Kind::f64},
      {"1.0", Kind::f64},
      {"1e2", Kind::f64},
      {"1E+2", Kind::f64},
      {"0.5e-1", Kind::f64},
  };
  for (const Case& c : cases) EXPECT_EQ(parsed(c.text).kind(), c.kind) << c.text;
  EXPECT_EQ(parsed("-9223372036854775808").as_i64(), std::numeric_limits<std::int64_t>::min());
  // -0.0 == 0.0 holds for doubles, so the sign bit has to be tested to tell them apart.
  EXPECT_TRUE(std::signbit(*parsed("-0").as_f64()));
  EXPECT_EQ(parsed("18446744073709551616").as_f64(), 18446744073709551616.0);
  // Correctly rounded, and underflow reads as zero.
  EXPECT_EQ(parsed("0.1").as_f64(), 0.1);
  // Lies just below the smallest normal double, where the result is subnormal and rounding is
  // delicate; 5e-324 is the text for the smallest subnormal.
  EXPECT_EQ(parsed("2.2250738585072011e-308").as_f64(), 2.2250738585072011e-308);
  EXPECT_EQ(parsed("5e-324").as_f64(), 5e-324);
  EXPECT_EQ(parsed("1e-400").as_f64(), 0.0);
  EXPECT_TRUE(std::signbit(*parsed("-1e-400").as_f64()));
  EXPECT_EQ(parsed("1.7976931348623157e308").as_f64(), std::numeric_limits<double>::max());
}

TEST(Parse, AKeyGivenTwiceKeepsItsLastValue) {
  EXPECT_EQ(parsed(R"({"a":1,"b":2,"a":3})"), parsed(R"({"a":3,"b":2})"));
}

TEST(Parse, DecodesEscapes) {
  EXPECT_EQ(*parsed(R"("\"\\\/\b\f\n\r\t")").as_string(), "\"\\/\b\f\n\r\t");
  // The length is given because the text ends in a NUL: 2 bytes for é, 3 for 中, 4 for the emoji
  // that the surrogate pair encodes, and 1 for the NUL make 10.
  EXPECT_EQ(*parsed(R"("\u00e9\u4e2d\ud83d\ude00\u0000")").as_string(),
            std::string("é中😀\0", 10));
  EXPECT_EQ(*parsed("\"中文 text\"").as_string(), "中文 text");
}

TEST(Parse, FailsWithTheReaderMessageAndPosition) {
  struct Case {
    std::string_view text;
    std::string_view message;
  };
  const Case cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"   ", "EOF while parsing a value at line 1 column 3"},
      {R"({"a":1} x)", "trailing characters at line 1 column 9"},
      {"1 2", "trailing characters at line 1 column 3"},
      {"[1,]", "trailing comma at line 1 column 4"},
      {R"({"a":1,})", "trailing comma at line 1 column 8"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {R"({"a":1 "b":2})", "expected `,` or `}` at line 1 column 8"},
      {R"({"a" 1})", "expected `:` at line 1 column 6"},
      {"{1:1}", "key must be a string at line 1 column 2"},
      {"[", "EOF while parsing a list at line 1 column 1"},
      {"[1", "EOF while parsing a list at line 1 column 2"},
      {"{", "EOF while parsing an object at line 1 column 1"},
      {R"({"a")", "EOF while parsing an object at line 1 column 4"},
      {R"({"a":)", "EOF while parsing a value at line 1 column 5"},
      {"[1,", "EOF while parsing a value at line 1 column 3"},
      {"[,1]", "expected value at line 1 column 2"},
      {"x", "expected value at line 1 column 1"},
      {"+1", "expected value at line 1 column 1"},
      {"nul", "EOF while parsing a value at line 1 column 3"},
      {"nulx", "expected ident at line 1 column 4"},
      {"01", "invalid number at line 1 column 2"},
      {"-01", "invalid number at line 1 column 3"},
      {"-", "EOF while parsing a value at line 1 column 1"},
      {"-a", "invalid number at line 1 column 2"},
      {"1.", "EOF while parsing a value at line 1 column 2"},
      {"1.x", "invalid number at line 1 column 3"},
      {"1e", "EOF while parsing a value at line 1 column 2"},
      {"1e+x", "invalid number at line 1 column 4"},
      {"1e400", "number out of range at line 1 column 5"},
      {"[-1.8e308]", "number out of range at line 1 column 9"},
      {"\"abc", "EOF while parsing a string at line 1 column 4"},
      {R"("\x")", "invalid escape at line 1 column 3"},
      {R"("\u12x4")", "invalid escape at line 1 column 6"},
      {R"("\u12)", "EOF while parsing a string at line 1 column 5"},
      {R"("\ud800")", "unexpected end of hex escape at line 1 column 8"},
      {R"("\ud800\n")", "unexpected end of hex escape at line 1 column 9"},
      {R"("\ud800\u0041")", "lone leading surrogate in hex escape at line 1 column 13"},
      {R"("\udc00")", "invalid unicode code point at line 1 column 7"},
      {"\"a\x01\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 "
                    "column 3"},
      {"\"a\nb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 2 "
                   "column 0"},
      {"[\"a\",\n 1 2]", "expected `,` or `]` at line 2 column 4"},
      {"{\n\n}x", "trailing characters at line 3 column 2"},
  };
  for (const Case& c : cases) EXPECT_EQ(failure(c.text), c.message) << c.text;
}

TEST(Parse, RefusesMalformedUtf8AfterTheString) {
  const std::string_view texts[] = {
      "\"a\xff\"",              // not UTF-8 at all
      "\"\x80\"",               // a stray continuation byte
      "\"\xc0\xaf\"",           // overlong
      "\"\xe0\x80\xaf\"",       // overlong three-byte form
      "\"\xed\xa0\x80\"",       // an encoded surrogate
      "\"\xf4\x90\x80\x80\"",   // beyond U+10FFFF
      "\"\xe4\xb8\"",           // cut short by the closing quote
  };
  for (std::string_view text : texts) {
    // The encoding error is raised once the closing quote has been read, so the column is that of
    // the quote, which here is the last byte: 4 for the first text.
    EXPECT_EQ(failure(text), "invalid unicode code point at line 1 column " +
                                 std::to_string(text.size()))
        << text;
  }
  // Keys and strings inside containers are checked too.
  EXPECT_EQ(failure("{\"\xff\":1}"), "invalid unicode code point at line 1 column 4");
  // The end of the text is reported before malformed bytes.
  EXPECT_EQ(failure("\"\xff"), "EOF while parsing a string at line 1 column 2");
  // Long runs of plain and multi-byte text read in bulk.
  std::string long_text = "\"";
  long_text.append(1000, 'a').append("中文").append(17, 'b').append("\"");
  // size() counts decoded bytes without the quotes; the two Chinese characters take three each.
  EXPECT_EQ(parsed(long_text).as_string()->size(), 1000 + 6 + 17);
}

TEST(Parse, AcceptsNestingOf128AndRefuses129) {
  const std::string deep = std::string(128, '[') + std::string(128, ']');
  EXPECT_TRUE(parse(deep).has_value());
  const std::string deeper = std::string(129, '[') + std::string(129, ']');
  // The limit is hit at the 129th opening bracket, before any closing bracket is read.
  EXPECT_EQ(failure(deeper), "recursion limit exceeded at line 1 column 129");
  std::string objects;
  for (int i = 0; i < 129; ++i) objects += "{\"a\":";
  objects += "1" + std::string(129, '}');
  // Each opening piece is 5 bytes, so the 129th brace comes after 128 * 5 = 640 bytes, at column
  // 641.
  EXPECT_EQ(failure(objects), "recursion limit exceeded at line 1 column 641");
}

TEST(Parse, OptionsLowerTheNestingLimitAndRefuseDuplicateKeys) {
  const ParseOptions control{.max_depth = 127, .refuse_duplicate_keys = true};
  EXPECT_TRUE(parse(std::string(127, '[') + std::string(127, ']'), control).has_value());
  auto deeper = parse(std::string(128, '[') + std::string(128, ']'), control);
  ASSERT_FALSE(deeper.has_value());
  EXPECT_EQ(deeper.error().message, "recursion limit exceeded at line 1 column 128");

  // A key given twice is refused at any depth; the default keeps the last.
  for (std::string_view text : {R"({"a":1,"a":2})", R"({"x":[{"b":1,"c":2,"b":3}]})"}) {
    EXPECT_FALSE(parse(text, control).has_value()) << text;
    EXPECT_TRUE(parse(text).has_value()) << text;
  }
  EXPECT_EQ(*parsed(R"({"a":1,"a":2})").find("a"), Value(2));
  // The same key in sibling objects is no duplicate.
  EXPECT_TRUE(parse(R"([{"a":1},{"a":2}])", control).has_value());

  // Refused in the outermost object only: inside it the last value stays.
  const ParseOptions outer{.refuse_duplicate_outer_keys = true};
  EXPECT_FALSE(parse(R"({"a":1,"a":2})", outer).has_value());
  for (std::string_view text : {R"({"p":{"b":1,"b":2}})", R"({"x":[{"b":1,"b":3}]})", R"([{"b":1,"b":3}])"}) {
    // In the last text the outermost value is an array, so the object in it does not count as
    // outermost and may repeat a key. The expected value comes from a default parse, which keeps
    // the last one.
    auto kept = parse(text, outer);
    ASSERT_TRUE(kept.has_value()) << text;
    EXPECT_EQ(json::write_compact(*kept), json::write_compact(*parse(text))) << text;
  }
}

TEST(Parse, OptionsRefuseIntegersOutsideTheSixtyFourBitRanges) {
  const ParseOptions strict{.refuse_duplicate_keys = true, .refuse_wide_integers = true};
  // The edges of both ranges stay integers; minus zero stays the float it is.
  EXPECT_EQ(*parse("18446744073709551615", strict), Value(std::uint64_t{18446744073709551615u}));
  EXPECT_EQ(*parse("-9223372036854775808", strict), Value(std::numeric_limits<std::int64_t>::min()));
  EXPECT_TRUE(parse("-0", strict)->is_f64());
  // One past either edge fails (the default rounds it to a float), also deep inside.
  for (std::string_view text : {"18446744073709551616", "-9223372036854775809", R"({"a":[1,{"b":100000000000000000000}]})"}) {
    auto refused = parse(text, strict);
    ASSERT_FALSE(refused.has_value()) << text;
    // Just the start is compared, since the position differs from text to text.
    EXPECT_TRUE(refused.error().message.starts_with("number out of range")) << refused.error().message;
    EXPECT_TRUE(parse(text).has_value()) << text;
  }
  // Numbers written with a fraction or an exponent are floats, not integers.
  EXPECT_TRUE(parse("1e30", strict)->is_f64());
  // The whole part alone exceeds 2^64 - 1, yet the .0 makes the number a float, and the integer
  // limits do not apply.
  EXPECT_TRUE(parse("100000000000000000000.0", strict)->is_f64());
}

}  // namespace
}  // namespace tovu::json
