// Each kind of field: what it accepts and the expected text of its refusals.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "helpers.h"
#include "records.h"

namespace tovu::domain::record::testing {
namespace {

struct Case {
  // Both views point at string literals, which outlive the test.
  std::string_view text;
  std::string_view message;
};

TEST(Kinds, RefuseWrongValuesWithTheirExpectedText) {
  // A number that parses as an integer but misses the range is an `invalid value`; one that parses
  // as floating point is an `invalid type`. So 65536 fails u16 by value, while
  // 18446744073709551616, which is 2^64, is too large for an integer, is held as floating point
  // and fails u64 by type. Whole numbers written as 2.0 or 1e3 are refused by integer kinds for
  // the same reason.
  const Case cases[] = {
      {R"({"text": 1})", "invalid type: integer `1`, expected a string"},
      {R"({"flag": "true"})", "invalid type: string \"true\", expected a boolean"},
      {R"({"flag": 1})", "invalid type: integer `1`, expected a boolean"},
      {R"({"small": 65536})", "invalid value: integer `65536`, expected u16"},
      {R"({"medium": 4294967296})", "invalid value: integer `4294967296`, expected u32"},
      {R"({"large": -1})", "invalid value: integer `-1`, expected u64"},
      {R"({"large": 18446744073709551616})",
       "invalid type: floating point `1.8446744073709552e19`, expected u64"},
      {R"({"size": 1.5})", "invalid type: floating point `1.5`, expected usize"},
      {R"({"size": -2})", "invalid value: integer `-2`, expected usize"},
      {R"({"pitch": 2147483648})", "invalid value: integer `2147483648`, expected i32"},
      {R"({"pitch": -2147483649})", "invalid value: integer `-2147483649`, expected i32"},
      {R"({"pitch": 2.0})", "invalid type: floating point `2.0`, expected i32"},
      {R"({"at": 9223372036854775808})",
       "invalid value: integer `9223372036854775808`, expected i64"},
      {R"({"at": 1e3})", "invalid type: floating point `1000.0`, expected i64"},
      {R"({"speed": "x"})", "invalid type: string \"x\", expected f32"},
      {R"({"speed": null})", "invalid type: null, expected f32"},
      {R"({"ratio": true})", "invalid type: boolean `true`, expected f64"},
      {R"({"maybe": "x"})", "invalid type: string \"x\", expected u32"},
      {R"({"list": null})", "invalid type: null, expected a sequence"},
      {R"({"list": "a"})", "invalid type: string \"a\", expected a sequence"},
      {R"({"list": ["a", 1]})", "invalid type: integer `1`, expected a string"},
      {R"({"map": null})", "invalid type: null, expected a map"},
      {R"({"map": []})", "invalid type: sequence, expected a map"},
      {R"({"map": {"a": 1}})", "invalid type: integer `1`, expected a string"},
      {R"({"cursor": 5})", "invalid type: integer `5`, expected a tuple of size 2"},
      {R"({"cursor": []})", "invalid length 0, expected a tuple of size 2"},
      {R"({"cursor": [5]})", "invalid length 1, expected a tuple of size 2"},
      {R"({"cursor": ["a", 5]})", "invalid type: string \"a\", expected i64"},
      {R"({"cursor": [5, "a", 1]})", "invalid length 3, expected fewer elements in array"},
      {R"({"inner": "x"})", "invalid type: string \"x\", expected struct Inner"},
      {R"({"inner": {}})", "missing field `n`"},
      {R"({"inner": []})", "invalid length 0, expected struct Inner with 1 element"},
      {R"({"inner": {"n": 1, "m": 2}})", "unknown field `m`, expected `n`"},
      {R"({"inners": [{"n": 1}, {"n": "x"}]})", "invalid type: string \"x\", expected u32"},
      {R"({"inners": {}})", "invalid type: map, expected a sequence"},
  };
  // Messages from a value carry no line and column, so the whole string can be compared.
  for (const Case& c : cases) EXPECT_EQ(value_failure(c.text, kinds_table()), c.message) << c.text;
}

TEST(Kinds, AcceptTheirWholeRange) {
  // The integers sit on the limits of their types, such as 65535 for u16 and -9223372036854775808
  // for i64. `text`, `flag`, `inner` and `client` are left out, so the read also depends on those
  // keys being allowed to be absent.
  const Kinds k = read_value(
      R"({"small": 65535, "medium": 4294967295, "large": 18446744073709551615,
          "size": 18446744073709551615, "pitch": -2147483648, "at": -9223372036854775808,
          "speed": 1, "ratio": -3, "maybe": null, "list": [], "map": {"b": "1", "a": "2"},
          "any": null, "cursor": [-5, "id"], "inners": [{"n": 1}, {"n": 2}]})",
      kinds_table());
  EXPECT_EQ(k.small, 65535);
  EXPECT_EQ(k.medium, 4294967295u);
  EXPECT_EQ(k.large, std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(k.size, std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(k.pitch, std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(k.at, std::numeric_limits<std::int64_t>::min());
  // Float kinds accept integers: 1 and -3 have no fraction in the text and are represented
  // exactly, so plain equality holds.
  EXPECT_EQ(k.speed, 1.0f);
  EXPECT_EQ(k.ratio, -3.0);
  EXPECT_EQ(k.maybe, std::nullopt);
  // The text gives `b` first; std::map sorts its keys, so `a` leads.
  EXPECT_EQ(k.map.begin()->first, "a");
  // Here null is the value that was read and is kept as such, whereas for `maybe` above it means
  // no value.
  EXPECT_TRUE(k.any.is_null());
  EXPECT_EQ(k.cursor, std::make_pair(std::int64_t{-5}, std::string("id")));
  EXPECT_EQ(k.inners.size(), 2u);
}

TEST(Kinds, FloatsNarrowAsRustCastsDo) {
  // 1.1 has no exact binary form. The comparison holds because the value read is rounded to float,
  // as the literal 1.1f is.
  EXPECT_EQ(read_value(R"({"speed": 1.1})", kinds_table()).speed, 1.1f);
  // Too large a number is not refused as it would be for an integer kind: it becomes infinity.
  EXPECT_TRUE(std::isinf(read_value(R"({"speed": 1e300})", kinds_table()).speed));
  // The decimal lies slightly above the largest float but nearer to it than to the next step, so
  // it rounds down to the maximum and not to infinity.
  EXPECT_EQ(read_value(R"({"speed": 3.4028235e38})", kinds_table()).speed,
            std::numeric_limits<float>::max());
}

TEST(Kinds, MapsFromTextKeepTheLastOfARepeatedKey) {
  // The keys of a map are data, so a repeat overwrites: `a` is first "1", then "2". A repeated key
  // that names a field of the record is refused from text instead.
  EXPECT_EQ(read_text(R"({"map": {"a": "1", "b": "x", "a": "2"}})", kinds_table()).map,
            (std::map<std::string, std::string>{{"a", "2"}, {"b", "x"}}));
}

TEST(Kinds, PairsFromTextRefuseExtraElementsAsTrailingCharacters) {
  // From text the reader wants the closing bracket after two elements and stops at the third, the
  // `1` in column 18. From a value the length is known, which gives `invalid length 3` for the
  // same input.
  EXPECT_EQ(text_failure(R"({"cursor":[5,"a",1]})", kinds_table()),
            "trailing characters at line 1 column 18");
  // A pair that is too short is noticed at the closing bracket, column 13, and the message has the
  // same wording as from a value.
  EXPECT_EQ(text_failure(R"({"cursor":[5]})", kinds_table()),
            "invalid length 1, expected a tuple of size 2 at line 1 column 13");
}

TEST(Kinds, EnumerationsReadANameOrASingleKeyMapWithNull) {
  EXPECT_EQ(read_value(R"({"client": "codex"})", kinds_table()).client, Client::codex);
  EXPECT_EQ(read_value(R"({"client": {"claude": null}})", kinds_table()).client, Client::claude);
  // Two names lead to this one enumerator, `open_code` and `opencode`, and both can be read.
  EXPECT_EQ(read_value(R"({"client": "opencode"})", kinds_table()).client, Client::open_code);
  EXPECT_EQ(read_text(R"({"client": {"open_code": null}})", kinds_table()).client,
            Client::open_code);
  // The number of keys is checked before the name: `bogus` beside `codex` gives the single key
  // message, while `nope` alone gives the unknown variant. Names are matched by case, and the list
  // in the message includes the second spelling `opencode`.
  const Case cases[] = {
      {R"({"client": "nope"})",
       "unknown variant `nope`, expected one of `claude`, `codex`, `open_code`, `opencode`"},
      {R"({"client": "Claude"})",
       "unknown variant `Claude`, expected one of `claude`, `codex`, `open_code`, `opencode`"},
      {R"({"client": {}})", "invalid value: map, expected map with a single key"},
      {R"({"client": {"claude": null, "codex": null}})",
       "invalid value: map, expected map with a single key"},
      {R"({"client": {"bogus": null, "codex": null}})",
       "invalid value: map, expected map with a single key"},
      {R"({"client": {"nope": null}})",
       "unknown variant `nope`, expected one of `claude`, `codex`, `open_code`, `opencode`"},
      {R"({"client": {"claude": true}})", "invalid type: boolean `true`, expected unit"},
      {R"({"client": {"claude": [1]}})", "invalid type: sequence, expected unit"},
      {R"({"client": 5})", "invalid type: integer `5`, expected string or map"},
      {R"({"client": null})", "invalid type: null, expected string or map"},
  };
  // The substr call cuts off the position that text adds. A message shorter than expected is left
  // whole by it and still fails the comparison.
  for (const Case& c : cases) {
    EXPECT_EQ(value_failure(c.text, kinds_table()), c.message) << c.text;
    // Text gives the same messages, placed after the value.
    EXPECT_EQ(text_failure(c.text, kinds_table()).substr(0, c.message.size()), c.message)
        << c.text;
  }
  // Column 16 is the closing quote of "nope": the name is judged once the string has been read.
  EXPECT_EQ(text_failure(R"({"client":"nope"})", kinds_table()),
            "unknown variant `nope`, expected one of `claude`, `codex`, `open_code`, `opencode` "
            "at line 1 column 16");
  // Column 12 is the brace that closes the empty map, where the lack of a key becomes known.
  EXPECT_EQ(text_failure(R"({"client":{}})", kinds_table()),
            "invalid value: map, expected map with a single key at line 1 column 12");
}

TEST(Kinds, EnumerationsFindValuesAndWriteTheFirstName) {
  // find takes either spelling and returns an empty optional for an unknown one, including a name
  // that differs in case alone.
  EXPECT_EQ(client_names().find("opencode"), Client::open_code);
  EXPECT_EQ(client_names().find("open_code"), Client::open_code);
  EXPECT_EQ(client_names().find("Codex"), std::nullopt);
  // Writing has to settle on one spelling, so a value read as `opencode` is written back as
  // `open_code`.
  EXPECT_EQ(client_names().name_of(Client::open_code), "open_code");
}

}  // namespace
}  // namespace tovu::domain::record::testing
