/*
 * Tests how environment variables override settings and how a settings patch is treated when it
 * touches an overridden field. Variables are held in a map and wrapped in a Lookup, which goes to
 * apply_overrides or filter_settings_patch, so the tests need not alter the process environment.
 * The rows of kOverrides tie a variable to its section and field, and the helpers read them
 * instead of repeating that mapping. Results are mostly compared as compact JSON text, where 1 and
 * 1.0 differ. Folding the mute switches is tested apart, since it needs only the patch.
 */
#include "storage/config/overrides.h"

#include <gtest/gtest.h>

#include <string>

#include "base/json/parse.h"
#include "base/json/write.h"
#include "storage/config/patch.h"
#include "storage/env_file/document.h"

namespace tovu::storage::config {
namespace {

using domain::model::settings::Settings;

// The returned function keeps a reference to the map, so the map must outlive it. An absent name
// gives nullopt, while a blank value is still returned; deciding that blank means unset is left to
// the code under test.
Lookup lookup_in(const env_file::Variables& variables) {
  return [&variables](std::string_view name) -> std::optional<std::string> {
    auto found = variables.find(name);
    if (found == variables.end()) return std::nullopt;
    return found->second;
  };
}

// Reads the field through the settings' JSON form, so one helper serves strings, numbers and
// booleans. Both finds are dereferenced unchecked: the row must name a section and field that
// exist there.
std::string field_text(const Settings& settings, const Override& row) {
  const json::Value value = settings.to_json_value();
  return json::write_compact(*value.find(row.section)->find(row.field));
}

const Override& row_of(std::string_view variable) {
  for (const Override& row : kOverrides) {
    if (row.variable == variable) return row;
  }
  // Records the failure without stopping the test; a reference must still be returned, so the
  // first row stands in.
  ADD_FAILURE() << "no override " << variable;
  return kOverrides[0];
}

// Each row starts from default settings, so a value that cannot be read shows up as the default.
// Port 65536 does not fit and leaves 17654; pitch 2147483648 is one past the 32-bit range and
// leaves -1. Reading and range checking are separate steps: pitch 13 reads well and is stored.
TEST(Overrides, EachVariableTakesItsValueByItsRules) {
  struct Case {
    std::string_view variable;
    std::string value;
    std::string field;  // the field afterwards, as JSON
  };
  const Case cases[] = {
      {"TOVU_MINIMAX_BASE_URL", "https://api.minimax.io/v1/t2a_v2", R"("https://api.minimax.io/v1/t2a_v2")"},
      {"TOVU_MINIMAX_BASE_URL", " https://x.example ", R"(" https://x.example ")"},  // kept as given
      {"TOVU_MINIMAX_BASE_URL", " \t", R"("https://api.minimaxi.com/v1/t2a_v2")"},   // blank: unchanged
      {"TOVU_MINIMAX_MODEL", "speech-02-turbo", R"("speech-02-turbo")"},
      {"TOVU_MINIMAX_VOICE_ID", "English_Graceful", R"("English_Graceful")"},
      {"TOVU_MINIMAX_SPEED", "1.5", "1.5"},
      {"TOVU_MINIMAX_SPEED", "2e0", "2.0"},
      {"TOVU_MINIMAX_SPEED", "NaN", "null"},  // applied; the settings check refuses it
      {"TOVU_MINIMAX_SPEED", " 1.5", "1.100000023841858"},
      {"TOVU_MINIMAX_SPEED", "fast", "1.100000023841858"},
      {"TOVU_MINIMAX_PITCH", "-3", "-3"},
      {"TOVU_MINIMAX_PITCH", "+3", "3"},
      {"TOVU_MINIMAX_PITCH", "13", "13"},  // applied; validate_environment refuses it
      {"TOVU_MINIMAX_PITCH", "1.0", "-1"},
      {"TOVU_MINIMAX_PITCH", "2147483648", "-1"},
      {"TOVU_SUMMARY_BASE_URL", "https://gw.example/v1", R"("https://gw.example/v1")"},
      {"TOVU_SUMMARY_MODEL", "gpt-5-mini", R"("gpt-5-mini")"},
      {"TOVU_API_HOST", "0.0.0.0", R"("0.0.0.0")"},
      {"TOVU_API_PORT", "8080", "8080"},
      {"TOVU_API_PORT", "+80", "80"},
      {"TOVU_API_PORT", " 8080", "17654"},
      {"TOVU_API_PORT", "65536", "17654"},
      {"TOVU_API_PORT", "-1", "17654"},
      {"TOVU_API_ENABLED", "1", "true"},
      {"TOVU_API_ENABLED", "true", "true"},
      {"TOVU_API_ENABLED", "TRUE", "false"},
      {"TOVU_API_ENABLED", "yes", "false"},
      {"TOVU_API_ENABLED", "", "true"},  // empty: unchanged
  };
  for (const Case& c : cases) {
    // Declared before the lookup is made from it and alive until the end of the pass, as lookup_in
    // requires.
    const env_file::Variables variables{{std::string(c.variable), c.value}};
    Settings settings;
    // These two rows expect true, so the field is first set to false; otherwise a value that was
    // ignored could pass unnoticed.
    if (c.variable == "TOVU_API_ENABLED" && (c.value == "1" || c.value == "true"))
      settings.server.enabled = false;
    apply_overrides(settings, lookup_in(variables));
    EXPECT_EQ(field_text(settings, row_of(c.variable)), c.field) << c.variable << "=" << c.value;
  }
}

// The three voice variables carry no language. They land in the profile of the current output
// language, so that must be set before apply_overrides runs.
TEST(Overrides, VoiceValuesAreStoredAsTheOutputLanguagesProfile) {
  const env_file::Variables variables{{"TOVU_MINIMAX_VOICE_ID", "English_Graceful"},
                                      {"TOVU_MINIMAX_SPEED", "0.75"},
                                      {"TOVU_MINIMAX_PITCH", "2"}};
  for (std::string_view language : {"zh", "en"}) {
    Settings settings;
    settings.output_language = std::string(language);
    // A copy, not a reference: it keeps the other language's profile as it was before the
    // overrides, for the last comparison.
    const auto other = settings.speech.profiles.at(language == "zh" ? "en" : "zh");
    apply_overrides(settings, lookup_in(variables));
    const auto& profile = settings.speech.profiles.at(std::string(language));
    EXPECT_EQ(profile.voice_id, "English_Graceful") << language;
    // 0.75 has an exact binary form, so comparing floats for equality is sound here.
    EXPECT_EQ(profile.speed, 0.75f) << language;
    EXPECT_EQ(profile.pitch, 2) << language;
    EXPECT_EQ(settings.speech.profiles.at(language == "zh" ? "en" : "zh"), other) << language;
  }
}

TEST(Overrides, TheTableNamesTenVariablesInOrder) {
  // Stops the test on a wrong size, before front and back are read.
  ASSERT_EQ(kOverrides.size(), 10u);
  EXPECT_EQ(kOverrides.front().variable, "TOVU_MINIMAX_BASE_URL");
  EXPECT_EQ(kOverrides.back().variable, "TOVU_API_ENABLED");
  for (const Override& row : kOverrides) {
    // The path has to agree with section and field, as error messages quote it: "speech" and
    // "speed" give "/speech/speed".
    EXPECT_EQ(row.path, "/" + std::string(row.section) + "/" + std::string(row.field));
    EXPECT_TRUE(is_override_variable(row.variable));
  }
  EXPECT_FALSE(is_override_variable("TOVU_SUMMARY_API_KEY"));
}

// Bad JSON in a test marks the test as failed and yields a default value, so the caller can go on.
json::Value parse(std::string_view text) {
  auto value = json::parse(text);
  EXPECT_TRUE(value) << text;
  return value ? *value : json::Value();
}

// Folds both outcomes into one string, the remaining patch or "error: " and the message, so a
// single comparison covers either.
std::string filtered(std::string_view change, const env_file::Variables& variables) {
  auto result = filter_settings_patch(parse(change), lookup_in(variables));
  return result ? json::write_compact(*result) : "error: " + result.error().message;
}

std::string locked(std::string_view path, std::string_view variable) {
  return "error: " + std::string(path) + " 由环境变量 " + std::string(variable) +
         " 覆盖；未写入 config.toml。请调整对应环境变量";
}

// An overridden field may be sent back with the value in force, and is then dropped from the
// patch; a different value refuses the patch. The comparison is with the setting after the
// override, not with the variable's text: " 8080" cannot be read, so the port in force is 17654
// and a patch asking for 8080 is refused.
TEST(SettingsPatch, ALockedFieldTakesOnlyItsOverridingValue) {
  struct Case {
    std::string_view variable;
    std::string value;
    std::string repeat;  // the overriding value, as JSON
    std::string other;   // any other value
  };
  const Case cases[] = {
      {"TOVU_MINIMAX_BASE_URL", "https://o.example/t2a", R"("https://o.example/t2a")",
       R"("https://o.example")"},
      {"TOVU_MINIMAX_MODEL", "speech-02", R"("speech-02")", R"("speech-2.8-hd")"},
      {"TOVU_MINIMAX_VOICE_ID", "English_Graceful", R"("English_Graceful")", "null"},
      {"TOVU_MINIMAX_SPEED", "1", "1.0", "1"},  // an integer is not the float 1.0
      {"TOVU_MINIMAX_SPEED", "0.75", "0.75", "0.8"},
      {"TOVU_MINIMAX_PITCH", "-3", "-3", "-3.0"},
      {"TOVU_SUMMARY_BASE_URL", "https://gw.example/v1", R"("https://gw.example/v1")",
       R"("https://gw.example")"},
      {"TOVU_SUMMARY_MODEL", "gpt-5", R"("gpt-5")", R"("gpt-5 ")"},
      {"TOVU_API_HOST", "0.0.0.0", R"("0.0.0.0")", R"("127.0.0.1")"},
      {"TOVU_API_PORT", "8080", "8080", R"("8080")"},
      {"TOVU_API_PORT", " 8080", "17654", "8080"},  // unreadable: locked at the default
      {"TOVU_API_ENABLED", "yes", "false", "true"},
  };
  for (const Case& c : cases) {
    const Override& row = row_of(c.variable);
    const env_file::Variables variables{{std::string(c.variable), c.value}};
    const std::string section(row.section);
    const std::string field(row.field);
    // The extra key and the theme show that only the locked field is removed. For speed 0.75,
    // {"speech":{"speed":0.75,"zz":1},"theme":"dark"} becomes {"speech":{"zz":1},"theme":"dark"}.
    const std::string repeat =
        R"({")" + section + R"(":{")" + field + R"(":)" + c.repeat + R"(,"zz":1},"theme":"dark"})";
    EXPECT_EQ(filtered(repeat, variables), R"({")" + section + R"(":{"zz":1},"theme":"dark"})")
        << c.variable << "=" << c.value;
    const std::string other = R"({")" + section + R"(":{")" + field + R"(":)" + c.other + "}}";
    EXPECT_EQ(filtered(other, variables), locked(row.path, c.variable)) << c.variable << "=" << c.value;
  }
}

TEST(SettingsPatch, OnlyPresentOverridesLockTheirFields) {
  const std::string change = R"({"server":{"host":"127.0.0.1","port":1},"speech":{"speed":1}})";
  EXPECT_EQ(filtered(change, {}), change);
  // A blank variable counts as not set and locks nothing.
  EXPECT_EQ(filtered(change, {{"TOVU_API_HOST", "  "}, {"TOVU_API_PORT", ""}}), change);
  // Sections that are absent or not objects hold no locked value.
  EXPECT_EQ(filtered(R"({"theme":"dark"})", {{"TOVU_API_HOST", "0.0.0.0"}}), R"({"theme":"dark"})");
  EXPECT_EQ(filtered(R"({"server":"0.0.0.0"})", {{"TOVU_API_HOST", "0.0.0.0"}}), R"({"server":"0.0.0.0"})");
  // A patch that is not an object is handed back as it came, not refused.
  EXPECT_EQ(filtered("[1]", {{"TOVU_API_HOST", "0.0.0.0"}}), "[1]");
  // The first locked field in table order answers.
  EXPECT_EQ(filtered(change, {{"TOVU_API_PORT", "9"}, {"TOVU_MINIMAX_SPEED", "1"}}),
            locked("/speech/speed", "TOVU_MINIMAX_SPEED"));
}

// In an object, a given "muted" wins over the two older switches: false stays false beside
// "paused":true. Without it, muted becomes true if either switch is exactly true, so 1 and "yes"
// count as false. If neither switch is given, muted is not added. Both switches always come out
// false, and anything but an object passes through unchanged.
TEST(SettingsPatch, MuteSwitchesFoldIntoMuted) {
  const std::pair<std::string, std::string> cases[] = {
      {R"({"paused":true})", R"({"muted":true,"paused":false,"quiet":false})"},
      {R"({"quiet":true,"paused":false})", R"({"muted":true,"paused":false,"quiet":false})"},
      {R"({"paused":false,"quiet":"yes"})", R"({"muted":false,"paused":false,"quiet":false})"},
      {R"({"paused":1})", R"({"muted":false,"paused":false,"quiet":false})"},
      {R"({"muted":false,"paused":true})", R"({"muted":false,"paused":false,"quiet":false})"},
      {R"({"muted":true})", R"({"muted":true,"paused":false,"quiet":false})"},
      {R"({"theme":"dark"})", R"({"paused":false,"quiet":false,"theme":"dark"})"},
      {"{}", R"({"paused":false,"quiet":false})"},
      {"[true]", "[true]"},
      {"null", "null"},
  };
  for (const auto& [change, normalized] : cases) {
    // Text is compared, so key order matters too; the expected strings list their keys in
    // ascending order.
    EXPECT_EQ(json::write_compact(normalize_mute_patch(parse(change))), normalized) << change;
  }
}

}  // namespace
}  // namespace tovu::storage::config
