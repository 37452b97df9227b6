/*
 * Fixes the exact text the JSON writers produce, byte for byte. Compact and pretty output start
 * from a Value, whose objects are already in key order, while reformat_pretty() works from text
 * and keeps the order it finds. The float formatters are also tested on their own, and the last
 * test closes the circle by parsing written text again.
 */
#include "base/json/write.h"

#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "base/json/parse.h"

namespace tovu::json {
namespace {

TEST(WriteCompact, EscapesExactlyTheControlCharactersQuoteAndBackslash) {
  std::string all_controls;
  for (int c = 0; c < 0x20; ++c) all_controls.push_back(static_cast<char>(c));
  // Five controls have short escapes (backspace, tab, newline, form feed, carriage return); the
  // others take the four-digit form with lower-case hex.
  EXPECT_EQ(write_compact(Value(all_controls)),
            R"("\u0000\u0001\u0002\u0003\u0004\u0005\u0006\u0007\b\t\n\u000b\f\r\u000e\u000f)"
            R"(\u0010\u0011\u0012\u0013\u0014\u0015\u0016\u0017\u0018\u0019\u001a\u001b\u001c)"
            R"(\u001d\u001e\u001f")");
  // The slash and 0x7f need no escape in JSON and pass through as they are.
  EXPECT_EQ(write_compact(Value("\"\\/\x7f")), "\"\\\"\\\\/\x7f\"");
  EXPECT_EQ(write_compact(Value("中文 😀 é")), "\"中文 😀 é\"");
  EXPECT_EQ(write_compact(Value("")), "\"\"");
}

TEST(WriteCompact, WritesObjectsInByteOrderWithoutWhitespace) {
  Value v;
  v["b"] = 1;
  // Sorts last though it is added second, because its UTF-8 form starts with 0xC3, above the ASCII
  // bytes; likewise B (0x42) comes before a (0x61).
  v["é"] = 2;
  v["a"] = Value::array({true, nullptr, -7, 0.5, Value::object(), Value::array()});
  v["B"] = "x";
  v["aa"] = std::numeric_limits<std::uint64_t>::max();
  EXPECT_EQ(write_compact(v),
            R"({"B":"x","a":[true,null,-7,0.5,{},[]],"aa":18446744073709551615,"b":1,"é":2})");
}

TEST(WritePretty, UsesTheTwoSpaceLayout) {
  Value v;
  v["name"] = "x";
  v["list"] = Value::array({1, Value::array({2}), Value::object()});
  v["empty"] = Value::array();
  v["nested"]["k"] = nullptr;
  EXPECT_EQ(write_pretty(v),
            "{\n"
            "  \"empty\": [],\n"
            "  \"list\": [\n"
            "    1,\n"
            "    [\n"
            "      2\n"
            "    ],\n"
            "    {}\n"
            "  ],\n"
            "  \"name\": \"x\",\n"
            "  \"nested\": {\n"
            "    \"k\": null\n"
            "  }\n"
            "}");
  EXPECT_EQ(write_pretty(Value::object()), "{}");
  EXPECT_EQ(write_pretty(Value(1)), "1");
}

TEST(WritePretty, ReformatsTextKeepingItsKeyOrder) {
  const std::string text = R"({"z":1,"a":[1,{"s":"a,b:{}[]\"x"}],"e":{},"f":[]})";
  // z stays ahead of a, and the punctuation inside the string is left alone, including the escaped
  // quote, which must not end it.
  EXPECT_EQ(reformat_pretty(text),
            "{\n"
            "  \"z\": 1,\n"
            "  \"a\": [\n"
            "    1,\n"
            "    {\n"
            "      \"s\": \"a,b:{}[]\\\"x\"\n"
            "    }\n"
            "  ],\n"
            "  \"e\": {},\n"
            "  \"f\": []\n"
            "}");
  // The pretty writer and the reformatter agree on sorted values.
  const Value v = *parse(text);
  EXPECT_EQ(reformat_pretty(write_compact(v)), write_pretty(v));
}

TEST(FormatFloat, WritesTheShortestTextWithAPointOrAnExponent) {
  struct Case {
    double value;
    std::string_view text;
  };
  // Plain notation is used for 1e15 and 1e-5, with .0 added to whole numbers so that they read
  // back as floats, while 1e16 and 1e-7 take an exponent. 1234567890123456.7 is stored as
  // 1234567890123456.75, and .8 is enough to lead back to it.
  const Case cases[] = {
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {1.0, "1.0"},
      {-1.0, "-1.0"},
      {0.1, "0.1"},
      {100.0, "100.0"},
      {1e15, "1000000000000000.0"},
      {1e16, "1e16"},
      {1e21, "1e21"},
      {1.5e300, "1.5e300"},
      {1e-5, "0.00001"},
      {1.234e-5, "0.00001234"},
      {1e-7, "1e-7"},
      {1.5e-7, "1.5e-7"},
      {123456.789, "123456.789"},
      {12.34, "12.34"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e308"},
      {static_cast<double>(1.1f), "1.100000023841858"},
      {1234567890123456.7, "1234567890123456.8"},
      {12345678901234567.0, "1.2345678901234568e16"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_f64(c.value), c.text) << c.text;
  EXPECT_EQ(format_f64(std::numeric_limits<double>::infinity()), "inf");
  EXPECT_EQ(format_f64(-std::numeric_limits<double>::infinity()), "-inf");
  EXPECT_EQ(format_f64(std::numeric_limits<double>::quiet_NaN()), "NaN");
}

TEST(FormatFloat, UsesTheNarrowerLimitsForF32) {
  struct Case {
    float value;
    std::string_view text;
  };
  // 1e13f already takes an exponent, while a double of 1e15 does not. The digits are the shortest
  // that identify the float: 1e12f really holds 999999995904 but is written as 1 and zeros.
  const Case cases[] = {
      {1.1f, "1.1"},         {1.0f, "1.0"},       {0.0f, "0.0"},
      {-0.0f, "-0.0"},       {0.25f, "0.25"},     {100.0f, "100.0"},
      {16777216.0f, "16777216.0"}, {1e12f, "1000000000000.0"}, {1e13f, "1e13"},
      {1e-6f, "0.000001"},   {1e-7f, "1e-7"},     {3.4028235e38f, "3.4028235e38"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_f32(c.value), c.text) << c.text;
}

TEST(WriteCompact, WritesNumbersAndNonFiniteFloats) {
  // Written as a subtraction because 9223372036854775808 alone does not fit in long long.
  EXPECT_EQ(write_compact(Value(-9223372036854775807LL - 1)), "-9223372036854775808");
  EXPECT_EQ(write_compact(Value(1e21)), "1e21");
  std::string out;
  append_json_f64(out, std::numeric_limits<double>::infinity());
  append_json_f32(out, std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(out, "nullnull");
}

TEST(WriteCompact, TextReadsBackToTheSameValue) {
  const std::string text =
      R"({"a":[1,-2,0.1,1e-7,1.7976931348623157e308,"\u0001\n中"],"b":{"c":null,"d":false}})";
  const Value v = *parse(text);
  // Holds because the text is already in the writer's form: sorted keys, shortest floats, no
  // spaces.
  EXPECT_EQ(write_compact(v), text);
  EXPECT_EQ(*parse(write_pretty(v)), v);
}

}  // namespace
}  // namespace tovu::json
