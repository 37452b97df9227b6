// Merging a settings patch into the JSON value form of the settings.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base/json/parse.h"
#include "base/json/value.h"
#include "base/json/write.h"
#include "domain/model/settings/merge.h"
#include "domain/model/settings/settings.h"
#include "support/record_text.h"

namespace tovu::domain::model::settings {
namespace {

using tovu::testing::outcome;

// Merges JSON patches into a base value in place, then compares either the compact text or the
// Settings read back from the result. The first test covers the merge rules alone, on arbitrary
// JSON. The second patches the value form of the default settings, where the merge accepts a value
// of the wrong type and the reader afterwards rejects it. A text that does not parse is recorded
// as a test failure and stands as a default value, so the remaining checks still run.
json::Value parsed(std::string_view text) {
  Result<json::Value> value = json::parse(text);
  EXPECT_TRUE(value) << text;
  return value ? std::move(*value) : json::Value();
}

TEST(DeepMerge, Values) {
  struct Case {
    std::string_view base;
    std::string_view patch;
    std::string_view merged;
  };
  // Only an object merged into an object goes key by key, at any depth. In every other pairing the
  // patch replaces the base, so [1,2,3] patched with [4] becomes [4]. A null is stored as a value
  // and does not remove its key.
  const Case cases[] = {
      {R"({"a":1,"b":2})", R"({"b":3})", R"({"a":1,"b":3})"},
      {R"({"a":{"b":1,"c":2}})", R"({"a":{"b":3,"d":{"e":4}}})",
       R"({"a":{"b":3,"c":2,"d":{"e":4}}})"},
      {R"({"a":{"b":{"c":{"d":1,"e":2}}}})", R"({"a":{"b":{"c":{"e":5}}}})",
       R"({"a":{"b":{"c":{"d":1,"e":5}}}})"},
      {R"({"a":[1,2,3]})", R"({"a":[4]})", R"({"a":[4]})"},
      {R"({"a":[{"x":1}]})", R"({"a":[{"y":2}]})", R"({"a":[{"y":2}]})"},
      {R"({"a":1})", R"({"a":null})", R"({"a":null})"},
      {R"({"a":1})", R"({"b":null})", R"({"a":1,"b":null})"},
      {R"({"a":{"b":1}})", R"({"a":7})", R"({"a":7})"},
      {R"({"a":7})", R"({"a":{"b":1}})", R"({"a":{"b":1}})"},
      {R"({"a":1})", R"({})", R"({"a":1})"},
      {R"({"a":1})", "[1,2]", "[1,2]"},
      {R"({"a":1})", "3", "3"},
      {R"({"a":1})", "null", "null"},
      {"[1]", R"({"a":1})", R"({"a":1})"},
      {"null", R"({"a":{"b":1}})", R"({"a":{"b":1}})"},
  };
  for (const Case& c : cases) {
    json::Value base = parsed(c.base);
    deep_merge(base, parsed(c.patch));
    EXPECT_EQ(json::write_compact(base), c.merged) << c.base << " + " << c.patch;
  }
}

// The default record's value form with `patch` merged in, read back.
Result<Settings> patched(std::string_view patch) {
  // Starting from the full value form keeps the defaults of the keys a patch does not name.
  json::Value value = Settings{}.to_json_value();
  deep_merge(value, parsed(patch));
  return Settings::from_json_value(value);
}

TEST(DeepMerge, SettingsPatches) {
  Settings quiet;
  quiet.quiet = true;
  EXPECT_EQ(patched(R"({"quiet":true})"), quiet);

  Settings faster;
  // The expected speed is the float nearest to 1.3, so the number in the patch must end up as that
  // same float for the records to be equal.
  faster.speech.openai.profiles.at("zh").speed = 1.3f;
  EXPECT_EQ(patched(R"({"speech":{"openai":{"profiles":{"zh":{"speed":1.3}}}}})"), faster);

  const std::string id(64, 'b');
  Settings one_rule;
  one_rule.agents.rules = {{id, "Work", agent::Route::captions}};
  const std::string rule_patch =
      R"({"agents":{"rules":[{"project_id":")" + id + R"(","alias":"Work","route":"captions"}]}})";
  const Result<Settings> with_rule = patched(rule_patch);
  EXPECT_EQ(with_rule, one_rule);

  // An array replaces the list whole, here back to empty.
  json::Value value = with_rule->to_json_value();
  deep_merge(value, parsed(R"({"agents":{"rules":[]}})"));
  EXPECT_EQ(Settings::from_json_value(value), Settings{});

  Settings muted;
  muted.muted_until = 5;
  json::Value timed = muted.to_json_value();
  // The null overwrites the 5, and the reader takes a null here as no value, so a patch can clear
  // an optional field.
  deep_merge(timed, parsed(R"({"muted_until":null})"));
  EXPECT_EQ(Settings::from_json_value(timed), Settings{});

  // A field that is not optional refuses the null that the merge stored, so a patch cannot use
  // null to reset it to its default.
  EXPECT_EQ(outcome(patched(R"({"theme":null})")), "invalid type: null, expected a string");
  EXPECT_EQ(outcome(patched(R"({"server":null})")),
            "invalid type: null, expected struct ServerSettings");
  EXPECT_EQ(outcome(patched("[]")), "ok");  // the positional form of the defaults
  EXPECT_EQ(outcome(patched("5")), "invalid type: integer `5`, expected struct Settings");
}

}  // namespace
}  // namespace tovu::domain::model::settings
