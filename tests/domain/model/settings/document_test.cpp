// Reading the settings document: key lookup, absent, unknown and repeated
// keys, the kinds each key takes, the positional form, and the messages.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "domain/model/settings/settings.h"
#include "read_support.h"
#include "support/record_text.h"

namespace tovu::domain::model::settings {
namespace {

using testing::json_failure;
using testing::read_json;
using testing::read_toml;
using tovu::testing::outcome;

// The 39 keys in declaration order.
constexpr std::string_view kKeys[] = {
    "agents", "output_language", "theme", "salutation", "show_in_dock", "speech", "summary",
    "server", "notifications_enabled", "presence_enabled", "camera_assist_enabled", "muted",
    "muted_until", "shortcuts", "paused", "quiet", "quiet_schedule_enabled", "quiet_start",
    "quiet_end", "pause_during_meetings", "pause_during_camera", "respect_system_focus",
    "require_headphones", "calendar_enabled", "calendar_ics_url", "calendar_meeting_guard",
    "calendar_pre_meeting_minutes", "morning_briefing_enabled", "retention_days",
    "merge_window_seconds", "idle_seconds", "identity_ttl_seconds", "away_poll_seconds",
    "duck_other_audio", "caption_mode", "output_device", "camera_device_id",
    "onboarding_completed", "autostart"};

// The returned position is the key's index in the declaration, and `kKeys` repeats that order by
// hand. Inserting or moving a setting therefore means changing the same place in the list, and the
// count below.
TEST(SettingsKeys, FieldFromNameGivesDeclarationPositions) {
  static_assert(std::size(kKeys) == 39);
  for (std::size_t i = 0; i < std::size(kKeys); ++i) {
    EXPECT_EQ(Settings::field_from_name(kKeys[i]), i) << kKeys[i];
  }
  // Lookup is exact: no case folding, trimming, prefix match or dotted path. A name that does not
  // match gives no position, which is how a reader can tell an unknown key.
  for (std::string_view ignored : {"", "Theme", "themes", "theme ", "speech.provider", "sources"}) {
    EXPECT_EQ(Settings::field_from_name(ignored), std::nullopt) << ignored;
  }
}

TEST(SettingsDefaults, NewDocument) {
  const Settings settings;
  EXPECT_EQ(settings.output_language, "zh");
  EXPECT_EQ(settings.salutation, "先生");
  // True only in a new document; an `agents` section that is given without this key reads it as
  // false.
  EXPECT_TRUE(settings.agents.announce_completion);
  EXPECT_EQ(settings.speech, speech::SpeechSettings{});
  EXPECT_EQ(settings.summary.base_url, "https://api.openai.com/v1");
  EXPECT_EQ(settings.summary.context_tokens, 16384u);
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(settings.server, (ServerSettings{true, "127.0.0.1", 17654}));
  EXPECT_EQ(settings.shortcuts.skip_current, "Control+Alt+Shift+Right");
  EXPECT_EQ(settings.muted_until, std::nullopt);
  EXPECT_EQ(settings.quiet_start, "23:00");
  EXPECT_EQ(settings.quiet_end, "08:00");
  EXPECT_EQ(settings.calendar_ics_url, "");
  EXPECT_EQ(settings.calendar_pre_meeting_minutes, 5u);
  EXPECT_EQ(settings.retention_days, 7u);
  EXPECT_EQ(settings.merge_window_seconds, 5u);
  EXPECT_EQ(settings.idle_seconds, 120u);
  EXPECT_EQ(settings.identity_ttl_seconds, 300u);
  EXPECT_EQ(settings.away_poll_seconds, 60u);
  EXPECT_EQ(settings.caption_mode, "always");
  EXPECT_EQ(settings.camera_device_id, "default");
}

TEST(SettingsRead, AbsentKeysTakeTheNewDocument) {
  // An empty object, an empty array and a bare table header all leave each key absent, so all
  // three must equal a default-constructed document.
  EXPECT_EQ(read_json("{}"), Settings{});
  EXPECT_EQ(read_json("[]"), Settings{});
  EXPECT_EQ(read_toml("[settings]\n"), Settings{});

  Settings themed;
  themed.theme = "dark";
  EXPECT_EQ(read_json(R"({"theme":"dark"})"), themed);
  EXPECT_EQ(read_toml("[settings]\ntheme = \"dark\"\n"), themed);

  // A section given in part is completed from its own defaults, which for
  // the agents are not those of a new document.
  const Settings partial = read_json(R"({"agents":{"include_project":true},"speech":{}})");
  EXPECT_FALSE(partial.agents.announce_completion);
  EXPECT_TRUE(partial.agents.include_project);
  // A `speech` section given as `{}` reads with no profiles at all, while its absent `openai` part
  // still takes the defaults of its own type.
  EXPECT_TRUE(partial.speech.profiles.empty());
  EXPECT_EQ(partial.speech.openai, speech::OpenAiSpeechSettings{});
}

TEST(SettingsRead, UnknownKeysAreSkippedAtAnyPlaceAndDepth) {
  // Unknown names sit before, between and after known ones, and hold nested arrays and objects, so
  // the reader must skip a whole value and then carry on. `Theme` and `Port` differ from real keys
  // only in case, so their values are neither used nor checked for kind.
  const Settings settings = read_json(
      R"({"zzz":[1,{"a":[[{}]]}],"theme":"light","Theme":5,"legacy":{"x":null},)"
      R"("server":{"hostname":"x","Port":1,"port":8080},)"
      R"("summary":{"extra":[true]},"shortcuts":{"other":{}},"speech":{"voice":1},)"
      R"("caption_mode":"off","_":"after"})");
  Settings expected;
  expected.theme = "light";
  expected.server.port = 8080;
  expected.caption_mode = "off";
  // The section is present but holds only an unknown key, so its shortcuts read as empty and not
  // as the key combinations of a new document.
  expected.shortcuts = ShortcutSettings{true, {}, {}, {}, {}, {}};
  expected.speech.profiles.clear();
  EXPECT_EQ(settings, expected);

  // The `agents` section is stricter than its neighbours: it refuses an unknown key and lists the
  // accepted ones, so a slip such as `mcp_reminder` for `mcp_reminders` is reported, not skipped.
  EXPECT_EQ(json_failure(R"({"agents":{"mcp_reminder":true}})"),
            "unknown field `mcp_reminder`, expected one of `announce_completion`, "
            "`include_project`, `mcp_reminders`, `mcp_playback`, `mcp_presence`, `rules`");
}

TEST(SettingsRead, KindsOfEachKey) {
  struct Case {
    std::string_view json;
    std::string_view failure;  // "(read)" when the value is accepted
  };
  // Out of range and wrong kind give different messages. 4294967296 is one above the u32 limit and
  // is an "invalid value", while 30.0 and 7e0 are floating point by their spelling and an "invalid
  // type", whole or not. 18446744073709551616 no longer fits u64, so it arrives as a floating
  // point number and fails by kind. Null is accepted for the optional `muted_until` but refused
  // for plain numbers, strings, booleans and sections. Strings are not checked for meaning here,
  // as `caption_mode` shows.
  const Case cases[] = {
      {R"({"retention_days":0})", "(read)"},
      {R"({"retention_days":4294967295})", "(read)"},
      {R"({"retention_days":4294967296})",
       "invalid value: integer `4294967296`, expected u32"},
      {R"({"retention_days":-1})", "invalid value: integer `-1`, expected u32"},
      {R"({"retention_days":30.0})", "invalid type: floating point `30.0`, expected u32"},
      {R"({"retention_days":7e0})", "invalid type: floating point `7.0`, expected u32"},
      {R"({"retention_days":"30"})", "invalid type: string \"30\", expected u32"},
      {R"({"calendar_pre_meeting_minutes":null})", "invalid type: null, expected u32"},
      {R"({"idle_seconds":18446744073709551615})", "(read)"},
      {R"({"away_poll_seconds":18446744073709551616})",
       "invalid type: floating point `1.8446744073709552e19`, expected u64"},
      {R"({"merge_window_seconds":-5})", "invalid value: integer `-5`, expected u64"},
      {R"({"muted_until":null})", "(read)"},
      {R"({"muted_until":-9223372036854775808})", "(read)"},
      {R"({"muted_until":9223372036854775807})", "(read)"},
      {R"({"muted_until":9223372036854775808})",
       "invalid value: integer `9223372036854775808`, expected i64"},
      {R"({"muted_until":1.5})", "invalid type: floating point `1.5`, expected i64"},
      {R"({"muted_until":"0"})", "invalid type: string \"0\", expected i64"},
      {R"({"show_in_dock":"true"})", "invalid type: string \"true\", expected a boolean"},
      {R"({"muted":1})", "invalid type: integer `1`, expected a boolean"},
      {R"({"autostart":null})", "invalid type: null, expected a boolean"},
      {R"({"theme":null})", "invalid type: null, expected a string"},
      {R"({"calendar_ics_url":null})", "invalid type: null, expected a string"},
      {R"({"calendar_ics_url":""})", "(read)"},
      {R"({"quiet_start":2300})", "invalid type: integer `2300`, expected a string"},
      {R"({"caption_mode":"anything at all"})", "(read)"},
      {R"({"speech":null})", "invalid type: null, expected struct SpeechSettings"},
      {R"({"agents":null})", "invalid type: null, expected struct Preferences"},
      {R"({"summary":"x"})", "invalid type: string \"x\", expected struct SummarySettings"},
      {R"({"server":true})", "invalid type: boolean `true`, expected struct ServerSettings"},
      {R"({"shortcuts":3})", "invalid type: integer `3`, expected struct ShortcutSettings"},
      {R"("settings")", "invalid type: string \"settings\", expected struct Settings"},
      {"null", "invalid type: null, expected struct Settings"},
      {"7", "invalid type: integer `7`, expected struct Settings"},
  };
  for (const Case& c : cases) EXPECT_EQ(json_failure(c.json), c.failure) << c.json;

  // The table above shows only that the limits are accepted; this shows that they are stored
  // unchanged, without clamping.
  const Settings settings =
      read_json(R"({"muted_until":0,"idle_seconds":18446744073709551615,"retention_days":0})");
  EXPECT_EQ(settings.muted_until, 0);
  EXPECT_EQ(settings.idle_seconds, std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(settings.retention_days, 0u);
  // Null clears the time, whereas 0 above is a real value, so the two must stay distinct.
  EXPECT_EQ(read_json(R"({"muted_until":null})").muted_until, std::nullopt);
  EXPECT_EQ(read_json(R"({"muted_until":-1})").muted_until, -1);
}

TEST(SettingsRead, RepeatedKeys) {
  // Stored text refuses a key given twice; a parsed value kept the last one.
  EXPECT_EQ(outcome(Settings::from_json_text(R"({"muted":true,"muted":false})")),
            "duplicate field `muted` at line 1 column 21");
  EXPECT_EQ(outcome(Settings::from_json_text(R"({"server":{"port":1,"port":2}})")),
            "duplicate field `port` at line 1 column 26");
  // The first value is null, which leaves the field looking unset. The repeat must still be
  // refused, so having seen a key has to be tracked apart from its value.
  EXPECT_EQ(outcome(Settings::from_json_text(
                R"({"summary":{"credential_origin":null,"credential_origin":"x"}})")),
            "duplicate field `credential_origin` at line 1 column 56");
  // A repeated unknown key is still just skipped.
  EXPECT_EQ(read_json(R"({"x":1,"x":2})"), Settings{});

  // Parsing to a value has already reduced the repeats to one entry, so the settings reader sees
  // only `false` and has nothing to refuse.
  const Result<json::Value> patch = json::parse(R"({"muted":true,"muted":false})");
  ASSERT_TRUE(patch);
  const Result<Settings> merged = Settings::from_json_value(*patch);
  ASSERT_TRUE(merged) << merged.error().message;
  EXPECT_FALSE(merged->muted);
}

TEST(SettingsRead, FirstBadEntryDecidesTheMessage) {
  // Text in its own order; a value in ascending order of the keys.
  constexpr std::string_view json = R"({"theme":1,"muted":"x"})";
  EXPECT_EQ(outcome(Settings::from_json_text(json)),
            "invalid type: integer `1`, expected a string at line 1 column 10");
  const Result<json::Value> value = json::parse(json);
  ASSERT_TRUE(value);
  EXPECT_EQ(outcome(Settings::from_json_value(*value)),
            "invalid type: string \"x\", expected a boolean");
}

TEST(SettingsRead, MessagesCarryTheirPositionInText) {
  struct Case {
    std::string_view json;
    std::string_view message;
  };
  const Case cases[] = {
      {R"({"retention_days":-1})", "invalid value: integer `-1`, expected u32 at line 1 column 20"},
      {"{\n  \"server\": {\n    \"port\": 65536\n  }\n}",
       "invalid value: integer `65536`, expected u16 at line 3 column 17"},
      {"{\"speech\":{\"openai\":{\"profiles\":{\"zh\":{\"speed\":\"fast\"}}}}}",
       "invalid type: string \"fast\", expected f32 at line 1 column 53"},
      {R"({"agents":{"rules":[{"project_id":"p","route":"quiet"}]}})",
       "missing field `alias` at line 1 column 54"},
      {"", "EOF while parsing a value at line 1 column 0"},
      {R"({"theme":"dark"} x)", "trailing characters at line 1 column 18"},
      {R"({"theme":"dark")", "EOF while parsing an object at line 1 column 15"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(outcome(Settings::from_json_text(c.json)), c.message) << c.json;
  }
}

TEST(SettingsRead, PositionalForm) {
  // An array that stops early is accepted, and the remaining settings take the new document's
  // values. The first element is a partial section, so its `announce_completion` reads as false.
  Settings expected;
  expected.agents = {false, true, false, false, false, {}};
  expected.output_language = "en";
  expected.theme = "dark";
  EXPECT_EQ(read_json(R"([{"include_project":true},"en","dark"])"), expected);

  // 39 values are the whole record; a 40th is refused with its count.
  const std::string all =
      R"([{},"zh","system","先生",true,{},{},{},false,true,false,false,null,{},false,false,)"
      R"(false,"23:00","08:00",true,true,false,false,false,"",true,5,false,7,5,120,300,60,)"
      R"(false,"always","default","default",false,false)";
  // The sections given as {} read with their own absent-key values.
  Settings expected_whole;
  // Only these three sections need adjusting: `server` and `summary` given as `{}` read the same
  // as in a new document.
  expected_whole.agents.announce_completion = false;
  expected_whole.speech.profiles.clear();
  expected_whole.shortcuts = ShortcutSettings{true, {}, {}, {}, {}, {}};
  EXPECT_EQ(read_json(all + "]"), expected_whole);
  EXPECT_EQ(json_failure(all + ",true]"), "invalid length 40, expected fewer elements in array");
}

TEST(SettingsRead, TomlValues) {
  struct Case {
    std::string_view toml;
    std::string_view outcome;
  };
  // TOML failures name the key path instead of a line and column. A bad value is named in full,
  // down to `agents.rules[0].route`, but an unknown key is reported against the table that holds
  // it, so `mcp_reminder` gives `agents`. When `settings` itself has the wrong kind there is no
  // path below it, and the suffix is left out.
  const Case cases[] = {
      {"[settings]\nidle_seconds = 9223372036854775807\n", "ok"},
      {"[settings]\nretention_days = 30.0\n",
       "invalid type: floating point `30.0`, expected u32 for key `retention_days`"},
      {"[settings]\nretention_days = \"30\"\n",
       "invalid type: string \"30\", expected u32 for key `retention_days`"},
      {"[settings]\nmuted = \"true\"\n",
       "invalid type: string \"true\", expected a boolean for key `muted`"},
      {"[settings]\ntheme = 1\n", "invalid type: integer `1`, expected a string for key `theme`"},
      {"[settings.server]\nport = 65536\n",
       "invalid value: integer `65536`, expected u16 for key `server.port`"},
      {"[settings.server]\nport = 17654.0\n",
       "invalid type: floating point `17654.0`, expected u16 for key `server.port`"},
      {"[settings.agents]\nmcp_reminder = true\n",
       "unknown field `mcp_reminder`, expected one of `announce_completion`, `include_project`, "
       "`mcp_reminders`, `mcp_playback`, `mcp_presence`, `rules` for key `agents`"},
      {"[[settings.agents.rules]]\nproject_id = \"p\"\nalias = \"\"\nroute = \"Quiet\"\n",
       "unknown variant `Quiet`, expected one of `normal`, `captions`, `quiet`, `permissions` "
       "for key `agents.rules[0].route`"},
      {"[settings.speech.openai.profiles.zh]\nspeed = \"fast\"\n",
       "invalid type: string \"fast\", expected f32 for key `speech.openai.profiles.zh.speed`"},
      {"[settings]\nsummary = 1\n",
       "invalid type: integer `1`, expected struct SummarySettings for key `summary`"},
      {"settings = 1\n", "invalid type: integer `1`, expected struct Settings"},
  };
  for (const Case& c : cases) EXPECT_EQ(outcome(read_toml(c.toml)), c.outcome) << c.toml;

  // Above the TOML integer range the file itself does not parse.
  EXPECT_TRUE(outcome(read_toml("[settings]\nidle_seconds = 9223372036854775808\n"))
                  .starts_with("(not TOML)"));
  const Result<Settings> largest = read_toml("[settings]\nidle_seconds = 9223372036854775807\n");
  ASSERT_TRUE(largest);
  // The setting is a u64, but TOML integers end at the signed limit, so this is the largest value
  // it can take from a file. JSON reaches 18446744073709551615.
  EXPECT_EQ(largest->idle_seconds, 9223372036854775807u);
}

TEST(SettingsRead, TomlDatesAndTimesReadAsTheirText) {
  // The values are unquoted, so TOML parses them as dates and times and not as strings. Between
  // them they cover a bare time, a fraction, a bare date, a date-time without an offset, and
  // offsets of Z, plus and minus, at the top level as well as inside sections.
  const Result<Settings> settings = read_toml(
      "[settings]\n"
      "quiet_start = 23:00:00\n"
      "quiet_end = 07:30:00.5\n"
      "salutation = 1979-05-27T07:32:00Z\n"
      "theme = 1979-05-27T07:32:00+08:00\n"
      "caption_mode = 1979-05-27 07:32:00\n"
      "[settings.server]\n"
      "host = 1979-05-27\n"
      "[settings.summary]\n"
      "model = 2026-11-14T08:00:00-05:30\n"
      "[settings.speech]\n"
      "provider = 12:00:00\n");
  ASSERT_TRUE(settings) << settings.error().message;
  // The seconds stay, so the result is longer than the `23:00` form of the default; reading does
  // not shorten it.
  EXPECT_EQ(settings->quiet_start, "23:00:00");
  EXPECT_EQ(settings->quiet_end, "07:30:00.5");
  EXPECT_EQ(settings->salutation, "1979-05-27T07:32:00Z");
  EXPECT_EQ(settings->theme, "1979-05-27T07:32:00+08:00");
  // The space between date and time comes back as `T`, so the text is a normal form and not a copy
  // of the source.
  EXPECT_EQ(settings->caption_mode, "1979-05-27T07:32:00");
  EXPECT_EQ(settings->server.host, "1979-05-27");
  EXPECT_EQ(settings->summary.model, "2026-11-14T08:00:00-05:30");
  EXPECT_EQ(settings->speech.provider, "12:00:00");

  // A date is text, never a flag or a number.
  EXPECT_EQ(outcome(read_toml("[settings]\nmuted = 1979-05-27\n")),
            "invalid type: string \"1979-05-27\", expected a boolean for key `muted`");
}

TEST(SettingsRead, LanguageRepeatedInsideProfilesKeepsTheLater) {
  // Languages are map keys and not fields of a record, so a repeat replaces the earlier profile
  // instead of being refused like a repeated setting. The speed is written as the integer 2 and
  // must be accepted as 2.0.
  const Settings settings = read_json(
      R"({"speech":{"profiles":{"zh":{"voice_id":"a"},"zh":{"voice_id":"b"}},)"
      R"("openai":{"profiles":{"en":{"speed":2}}}}})");
  ASSERT_EQ(settings.speech.profiles.size(), 1u);
  EXPECT_EQ(settings.speech.profiles.at("zh").voice_id, "b");
  // An OpenAI profile without voice_id reads "coral", not the English "onyx".
  EXPECT_EQ(settings.speech.openai.profiles.at("en"), (speech::OpenAiVoiceProfile{"coral", 2.0f}));
}

}  // namespace
}  // namespace tovu::domain::model::settings
