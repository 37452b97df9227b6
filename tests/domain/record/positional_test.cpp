// Records given as arrays: fields by position.
#include <gtest/gtest.h>

#include "helpers.h"
#include "records.h"

namespace tovu::domain::record::testing {
namespace {

// Read as a whole with defaults, as the document security.json is.
struct Security {
  std::optional<std::string> hash;
  // The default is not empty, so the tests below can tell a map taken from the default from an
  // empty map that was given.
  std::map<std::string, std::string> tokens{{"default", "x"}};
  bool operator==(const Security&) const = default;
};

const Table<Security>& security_table() {
  // With Defaults::whole an absent field takes its value from a default Security, so `tokens`
  // falls back to the entry above.
  static const Table<Security> table{"Security", Unknown::skip, {
      optional("history_password_hash", &Security::hash),
      defaulted("source_token_hashes", &Security::tokens)},
      {.defaults = Defaults::whole}};
  return table;
}

// Over-long arrays refused with the length message from text too.
struct Pair {
  // The two defaults differ from each other and from zero, which shows which field was filled in
  // and from where.
  std::uint32_t a = 1;
  std::uint32_t b = 2;
  bool operator==(const Pair&) const = default;
};

const Table<Pair>& pair_table() {
  // Overlong::fewer_elements makes text report the length of an array that is too long, where
  // other tables report trailing characters.
  static const Table<Pair> table{"Pair", Unknown::skip, {
      defaulted("a", &Pair::a), defaulted("b", &Pair::b)},
      {.defaults = Defaults::whole, .overlong = Overlong::fewer_elements}};
  return table;
}

const Table<Inner>& keys_only_table() {
  // The table reuses Inner under the struct name "Plan", the name that appears in its messages.
  // Turning positional off leaves the object form as the way to give the record.
  static const Table<Inner> table{"Plan", Unknown::skip, {required("n", &Inner::n)},
                                  {.positional = false}};
  return table;
}

TEST(Positional, ReadsFieldsInDeclarationOrder) {
  EXPECT_EQ(read_value(R"(["a", "b"])", replay_params_table()), (ReplayParams{"a", "b"}));
  EXPECT_EQ(read_text(R"(["a", "b"])", replay_params_table()), (ReplayParams{"a", "b"}));
}

TEST(Positional, AShortArrayNamesThePositionOfTheFirstFieldWithoutDefault) {
  EXPECT_EQ(value_failure(R"(["a"])", replay_params_table()),
            "invalid length 1, expected struct Params with 2 elements");
  // Column 5 is the closing bracket, where the reader learns that the second element is missing.
  EXPECT_EQ(text_failure(R"(["a"])", replay_params_table()),
            "invalid length 1, expected struct Params with 2 elements at line 1 column 5");
  EXPECT_EQ(value_failure("[]", replay_params_table()),
            "invalid length 0, expected struct Params with 2 elements");
  // `revision` has a default, so the failing field is `id` at position 1.
  EXPECT_EQ(value_failure("[]", source_table()),
            "invalid length 1, expected struct Source with 7 elements");
  // An optional field without default needs its element too (null will do).
  EXPECT_EQ(value_failure("[5]", end_table()),
            "invalid length 1, expected struct End with 2 elements");
  // Given by keys, `until` may be left out; in an array its place must be filled, if only with
  // null.
  EXPECT_EQ(read_value("[5, null]", end_table()), (End{5, std::nullopt}));
  EXPECT_EQ(value_failure("[]", inner_table()),
            "invalid length 0, expected struct Inner with 1 element");
}

TEST(Positional, MissingTrailingDefaultsAreTaken) {
  EXPECT_EQ(read_value("[]", incoming_table()), Incoming{});
  // Two elements fill the first two positions, and `ttl_seconds` keeps its default of 86400.
  const Incoming read = read_value(R"(["t", "urgent"])", incoming_table());
  EXPECT_EQ(read.text, "t");
  EXPECT_EQ(read.priority, "urgent");
  EXPECT_EQ(read.ttl_seconds, 86400u);
  // The field written but never read has no position.
  EXPECT_EQ(value_failure(R"(["t", "p", null, 1, "m"])", incoming_table()),
            "invalid length 5, expected fewer elements in array");
}

TEST(Positional, AnOverLongArrayFailsByItsSource) {
  EXPECT_EQ(value_failure(R"(["a", "b", "c"])", replay_params_table()),
            "invalid length 3, expected fewer elements in array");
  // Column 10 is the third element itself: the reader stops there without counting the rest.
  EXPECT_EQ(text_failure(R"(["a","b","c"])", replay_params_table()),
            "trailing characters at line 1 column 10");
  // The same column gives another message, since a bracket right after the comma is a syntax error
  // and not an extra element.
  EXPECT_EQ(text_failure(R"(["a","b",])", replay_params_table()),
            "trailing comma at line 1 column 10");
  // A wrong element is reported before the length.
  EXPECT_EQ(value_failure(R"(["a", 1, "c"])", replay_params_table()),
            "invalid type: integer `1`, expected a string");
}

TEST(Positional, TheLengthMessageCanServeTextToo) {
  // To report a length of 4 the reader has to go on to the end of the array, so the position is
  // the closing bracket in column 12 and not the first extra element in column 8.
  EXPECT_EQ(text_failure("[1, 2, 3, 4]", pair_table()),
            "invalid length 4, expected fewer elements in array at line 1 column 12");
  EXPECT_EQ(value_failure("[1, 2, 3]", pair_table()),
            "invalid length 3, expected fewer elements in array");
  // The array sets `a` to 7, and `b` keeps the 2 from its initializer.
  EXPECT_EQ(read_text("[7]", pair_table()), (Pair{7, 2}));
}

TEST(Positional, ARecordReadAsAWholeTakesAbsentFieldsFromItsDefault) {
  EXPECT_EQ(read_value("[]", security_table()), Security{});
  EXPECT_EQ(read_value("{}", security_table()), Security{});
  EXPECT_EQ(read_value(R"(["h"])", security_table()).tokens, Security{}.tokens);
  // An empty map that is given counts as present and replaces the default entry; compare the line
  // above, where the tokens are absent.
  EXPECT_EQ(read_value(R"({"source_token_hashes": {}})", security_table()).tokens.size(), 0u);
  EXPECT_EQ(value_failure(R"(["h", {}, 1])", security_table()),
            "invalid length 3, expected fewer elements in array");
  // A record read as a whole refuses null where its kind does.
  EXPECT_EQ(value_failure(R"({"source_token_hashes": null})", security_table()),
            "invalid type: null, expected a map");
}

TEST(Positional, ARecordWithoutPositionalFormRefusesArrays) {
  EXPECT_EQ(value_failure("[1]", keys_only_table()),
            "invalid type: sequence, expected struct Plan");
  // The array is refused before its bracket is consumed, so the column is still 0.
  EXPECT_EQ(text_failure("[1]", keys_only_table()),
            "invalid type: sequence, expected struct Plan at line 1 column 0");
}

TEST(Positional, NullCanStandForTheDefault) {
  // Three spellings of one plan: the end left out, given as null, and given as an empty object.
  // The third also writes the plan by keys and the schedule by position, so ["once", "x"] has to
  // equal the object with `kind` and `at`.
  const PlanInput a = read_value(R"(["k", "t", {"kind": "once", "at": "x"}])", plan_input_table());
  const PlanInput b =
      read_value(R"(["k", "t", {"kind": "once", "at": "x"}, null])", plan_input_table());
  const PlanInput c = read_value(R"({"key": "k", "title": "t", "schedule": ["once", "x"],
                                     "end": {}})",
                                 plan_input_table());
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, c);
  EXPECT_EQ(a.end, End{});
}

}  // namespace
}  // namespace tovu::domain::record::testing
