// Reading records by keys: the rules every record shares.
#include <gtest/gtest.h>

#include "helpers.h"
#include "records.h"

namespace tovu::domain::record::testing {
namespace {

TEST(ReadObject, ClosedRecordsRefuseTheFirstUnknownKeyNamingAllKnownKeys) {
  // The unknown key stands last, after both required keys, so the refusal cannot be confused with
  // a missing field. From text it is raised at the closing quote of the key, column 38, before the
  // value is read.
  const std::string_view text = R"({"id": "a", "request_id": "b", "extra": 1})";
  EXPECT_EQ(value_failure(text, replay_params_table()),
            "unknown field `extra`, expected `id` or `request_id`");
  EXPECT_EQ(text_failure(text, replay_params_table()),
            "unknown field `extra`, expected `id` or `request_id` at line 1 column 38");
  // The wording follows the number of known fields: none here, two joined by `or` above, and a
  // list after `one of` for the larger table below.
  EXPECT_EQ(value_failure(R"({"a": 1})", empty_table()), "unknown field `a`, there are no fields");
  EXPECT_EQ(value_failure(R"({"zzz": 1, "url": 1})", incoming_table()), "(read)");
  // The unknown key is skipped, and the read then fails on the first field that is required.
  // `revision` stands before `id` but has a default.
  EXPECT_EQ(value_failure(R"({"x": 1})", source_table()), "missing field `id`");
  EXPECT_EQ(text_failure(R"({"x":1})", end_table()),
            "unknown field `x`, expected `count` or `until` at line 1 column 4");
  EXPECT_EQ(value_failure(R"({"x":1})", kinds_table()),
            "unknown field `x`, expected one of `text`, `flag`, `small`, `medium`, `large`, "
            "`size`, `pitch`, `at`, `speed`, `ratio`, `maybe`, `list`, `map`, `any`, `cursor`, "
            "`inner`, `inners`, `client`");
}

TEST(ReadObject, OpenRecordsSkipUnknownKeysWhateverTheirValue) {
  // The key `extra` appears twice with different values, one of them nested, and still does not
  // disturb the read. Skipping does not mean ignoring the syntax: a skipped value must be well
  // formed JSON.
  const std::string_view text =
      R"({"id": "a", "name": "n", "kind": "mail", "enabled": true, "sensitivity": "normal",
          "summary_enabled": true, "config": {}, "created_at": 0, "extra": 1,
          "extra": [1, {"deep": [null]}], "more": "中"})";
  const SourceRecord from_text_form = read_text(text, source_table());
  EXPECT_EQ(from_text_form.revision, 0u);
  EXPECT_EQ(from_text_form.token_hint, std::nullopt);
  EXPECT_EQ(from_text_form.config, json::Value::object());
  // Both routes must give the same record, even though repeated unknown keys are folded into one
  // when the text is parsed to a value.
  EXPECT_EQ(read_value(text, source_table()), from_text_form);
  // A malformed unknown value still fails the text.
  EXPECT_EQ(text_failure(R"({"x": [1,]})", incoming_table()), "trailing comma at line 1 column 10");
}

TEST(ReadObject, KeysAreCaseSensitive) {
  EXPECT_EQ(value_failure(R"({"ID": "a", "request_id": "b"})", replay_params_table()),
            "unknown field `ID`, expected `id` or `request_id`");
  // `ID` is skipped as unknown while `id` is found, so the complaint moves on to `name`. With `ID`
  // alone, `id` itself is missing.
  EXPECT_EQ(value_failure(R"({"ID": "a", "id": "a"})", source_table()), "missing field `name`");
  EXPECT_EQ(value_failure(R"({"ID": "a"})", source_table()), "missing field `id`");
}

TEST(ReadObject, MissingKeysAreReportedAfterTheObjectFirstInDeclarationOrder) {
  EXPECT_EQ(text_failure("{}", replay_params_table()), "missing field `id` at line 1 column 2");
  EXPECT_EQ(text_failure("{\n  \"request_id\": \"b\"\n}", replay_params_table()),
            "missing field `id` at line 3 column 1");
  EXPECT_EQ(value_failure(R"({"request_id": "b"})", replay_params_table()),
            "missing field `id`");
  // A wrong value is reported before a missing key.
  EXPECT_EQ(value_failure(R"({"uid": "1"})", body_params_table()),
            "invalid type: string \"1\", expected u32");
}

TEST(ReadObject, AKnownKeyGivenTwiceFailsFromTextAndKeepsTheLastFromAValue) {
  const std::string_view text = R"({"id":"a","request_id":"b","id":"a"})";
  // The second `id` fails at its closing quote, column 31, before its value is looked at, so
  // repeating the same value does not help.
  EXPECT_EQ(text_failure(text, replay_params_table()),
            "duplicate field `id` at line 1 column 31");
  const std::string_view different = R"({"id":"a","request_id":"b","id":"c"})";
  // A parsed value holds a key once, with the last value given, so the table sees no duplicate and
  // reads "c".
  EXPECT_EQ(read_value(different, replay_params_table()), (ReplayParams{"c", "b"}));
  // Unknown keys of an open record may repeat.
  EXPECT_EQ(read_text(R"({"x":1,"x":2})", incoming_table()), Incoming{});
}

TEST(ReadObject, NullIsAbsentOnlyForOptionalKeys) {
  // The fields that are required here, plus a null `config`; the cases below add one more key
  // before the closing brace.
  const std::string base = R"("id":"a","name":"n","enabled":true,"config":null,"created_at":1)";
  // `token_hint` is optional, so null and a missing key give equal records.
  EXPECT_EQ(read_value("{" + base + R"(,"token_hint":null})", source_table()),
            read_value("{" + base + "}", source_table()));
  // A null `config` is a value (the kind takes any value) and is kept.
  EXPECT_TRUE(read_value("{" + base + "}", source_table()).config.is_null());
  EXPECT_EQ(value_failure(R"({"id":null,"request_id":"b"})", replay_params_table()),
            "invalid type: null, expected a string");
  // A default covers absence, not null: `revision` may be left out, but a null is handed to its
  // kind, which refuses it.
  EXPECT_EQ(value_failure("{" + base + R"(,"revision":null})", source_table()),
            "invalid type: null, expected u64");
  EXPECT_EQ(text_failure(R"({"text": null})", incoming_table()),
            "invalid type: null, expected a string at line 1 column 13");
}

TEST(ReadObject, ADefaultedOptionalTakesItsDefaultWhenAbsentAndNoneWhenNull) {
  EXPECT_EQ(read_value("{}", incoming_table()).ttl_seconds, 86400u);
  // The three states stay distinct: absent gives 86400, null gives no value, and 5 gives 5.
  // Treating null as absent would make it impossible to ask for no value.
  EXPECT_EQ(read_value(R"({"ttl_seconds": null})", incoming_table()).ttl_seconds, std::nullopt);
  EXPECT_EQ(read_value(R"({"ttl_seconds": 5})", incoming_table()).ttl_seconds, 5u);
  EXPECT_EQ(read_value("{}", incoming_table()).priority, "normal");
  // A key that is written but never read is skipped like an unknown key.
  EXPECT_EQ(read_value(R"({"mail_identity": "m"})", incoming_table()).mail_identity,
            std::nullopt);
}

// Without .to(), a defaulted field takes the record's own initializer, so a
// record's defaults are written once, in its struct.
struct Defaults {
  // Inside this namespace the struct hides the option type that other tables use as
  // Defaults::whole, so that option cannot be named this way below.
  std::string priority = "normal";
  std::uint32_t count = 7;
};

TEST(ReadObject, ADefaultedFieldWithoutAGivenValueTakesTheInClassInitializer) {
  // No option for whole defaults is given, and both fields still fall back to their initializers,
  // for objects as well as for arrays.
  static const Table<Defaults> table{"Defaults", Unknown::skip, {
      defaulted("priority", &Defaults::priority),
      defaulted("count", &Defaults::count)}};
  const Defaults from_object = read_value("{}", table);
  EXPECT_EQ(from_object.priority, "normal");
  EXPECT_EQ(from_object.count, 7u);
  const Defaults from_array = read_value(R"(["high"])", table);
  EXPECT_EQ(from_array.priority, "high");
  EXPECT_EQ(from_array.count, 7u);
}

TEST(ReadObject, IntegerKeysRefuseFloatsNegativesAndValuesOutOfRange) {
  struct Case {
    std::string_view text;
    std::string_view message;
  };
  // Floating point is refused by its form, even where it is whole as in 1.0, and is printed in
  // full, so 1e3 appears as 1000.0. 4294967296 is 2^32, one more than u32 can hold.
  const Case cases[] = {
      {R"({"uid": 1.0, "id": "a"})", "invalid type: floating point `1.0`, expected u32"},
      {R"({"uid": 1e3, "id": "a"})", "invalid type: floating point `1000.0`, expected u32"},
      {R"({"uid": -1, "id": "a"})", "invalid value: integer `-1`, expected u32"},
      {R"({"uid": 4294967296, "id": "a"})", "invalid value: integer `4294967296`, expected u32"},
      {R"({"uid": "7", "id": "a"})", "invalid type: string \"7\", expected u32"},
      {R"({"uid": true, "id": "a"})", "invalid type: boolean `true`, expected u32"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(value_failure(c.text, body_params_table()), c.message) << c.text;
  }
  EXPECT_EQ(read_value(R"({"uid": 4294967295, "id": "a"})", body_params_table()).uid,
            4294967295u);
  // The column is the last character of the number: 1.0 fills columns 9 to 11.
  EXPECT_EQ(text_failure(R"({"uid": 1.0, "id": "a"})", body_params_table()),
            "invalid type: floating point `1.0`, expected u32 at line 1 column 11");
  EXPECT_EQ(text_failure(R"({"uid": -1})", body_params_table()),
            "invalid value: integer `-1`, expected u32 at line 1 column 10");
}

// Both inputs hold the same two wrong values, and the first one met ends the read. Which one that
// is depends on the route, so the two messages differ.
TEST(ReadObject, OfSeveralWrongValuesTheFirstInKeyOrderIsReported) {
  // From a value keys come in byte order: `inner` before `medium`.
  EXPECT_EQ(value_failure(R"({"medium": -1, "inner": {"n": "x"}})", kinds_table()),
            "invalid type: string \"x\", expected u32");
  // From text they come in text order.
  EXPECT_EQ(text_failure(R"({"medium": -1, "inner": {"n": "x"}})", kinds_table()),
            "invalid value: integer `-1`, expected u32 at line 1 column 13");
}

TEST(ReadText, FailsOnWhatIsNotOneRecord) {
  struct Case {
    std::string_view text;
    std::string_view message;
  };
  const Case cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {" \n ", "EOF while parsing a value at line 2 column 1"},
      {"\"x\"", "invalid type: string \"x\", expected struct Params at line 1 column 3"},
      {"12", "invalid type: integer `12`, expected struct Params at line 1 column 2"},
      {"null", "invalid type: null, expected struct Params at line 1 column 4"},
      {R"({"id":"a","request_id":"b"} x)", "trailing characters at line 1 column 29"},
      {R"({"id":"a","request_id":"b"}{})", "trailing characters at line 1 column 28"},
      {R"({"id":"a","request_id":"b",})", "trailing comma at line 1 column 28"},
      {R"({"id":"a" "request_id":"b"})", "expected `,` or `}` at line 1 column 11"},
      {R"({"id" "a"})", "expected `:` at line 1 column 7"},
      {R"({"id": [1]})", "invalid type: sequence, expected a string at line 1 column 7"},
      {R"({"id": {"a": 1}})", "invalid type: map, expected a string at line 1 column 7"},
      {R"({"id": tru})", "expected ident at line 1 column 11"},
      {R"({"id": "a)", "EOF while parsing a string at line 1 column 9"},
      {R"({"id":)", "EOF while parsing a value at line 1 column 6"},
      {R"({"id":"a")", "EOF while parsing an object at line 1 column 9"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text_failure(c.text, replay_params_table()), c.message) << c.text;
  }
  // The same refusal without a position, since a parsed value no longer knows where it stood in
  // the text.
  EXPECT_EQ(value_failure("\"x\"", replay_params_table()),
            "invalid type: string \"x\", expected struct Params");
  // Trailing whitespace is accepted.
  EXPECT_EQ(text_failure(" {\"id\":\"a\",\"request_id\":\"b\"} \n\t", replay_params_table()),
            "(read)");
}

TEST(ReadText, LimitsNestingTo128) {
  // The enclosing object counts as one level, so 127 arrays inside it reach exactly 128.
  const std::string inner128 = std::string(127, '[') + std::string(127, ']');
  EXPECT_EQ(text_failure(R"({"any":)" + inner128 + "}", kinds_table()), "(read)");
  // One array more makes 129 levels. The failure falls on the 128th bracket: 7 characters of
  // `{"any":` and 128 brackets give column 135. With the shorter `{"x":` of the skipped case it is
  // 5 and 128, column 133.
  const std::string inner129 = std::string(128, '[') + std::string(128, ']');
  EXPECT_EQ(text_failure(R"({"any":)" + inner129 + "}", kinds_table()),
            "recursion limit exceeded at line 1 column 135");
  // Skipped values count too.
  EXPECT_EQ(text_failure(R"({"x":)" + inner129 + "}", incoming_table()),
            "recursion limit exceeded at line 1 column 133");
}

TEST(ReadText, DescribesStringsAsRustDebugDoes) {
  // Both keys are present, and `id` is the wrong one: the message quotes an integer without
  // escapes, in contrast to the string below.
  EXPECT_EQ(value_failure(R"({"id": 1, "uid": 1})", body_params_table()),
            "invalid type: integer `1`, expected a string");
  EXPECT_EQ(value_failure(R"({"uid": "a\"b\\c\n\r\t\u0000\u001b\u007f\u0085é中'"})",
                          body_params_table()),
            "invalid type: string \"a\\\"b\\\\c\\n\\r\\t\\0\\u{1b}\\u{7f}\\u{85}é中'\", "
            "expected u32");
}

}  // namespace
}  // namespace tovu::domain::record::testing
