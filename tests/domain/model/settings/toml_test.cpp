// The `settings` table of config.toml as written, and read back by toml++.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "base/toml/write.h"
#include "domain/model/settings/settings.h"
#include "read_support.h"

namespace tovu::domain::model::settings {
namespace {

using testing::read_toml;

// Writes the record into a `settings` table inside a new document and turns that document into
// text. If the record is refused, the error is passed on and no text is produced.
Result<std::string> settings_toml(const Settings& settings) {
  toml::Table document;
  if (auto written = settings.to_toml(document.set_table("settings")); !written) {
    return fail(std::move(written.error()));
  }
  return toml::write(document);
}

// Keys keep a fixed order of their own, not the sorted one of the stored row. Plain keys come
// before the sub-tables because in TOML a key after a header belongs to that header's table. TOML
// has no null, so the unset `muted_until` has no line at all.
constexpr std::string_view kDefaultFile = R"([settings]
output_language = "zh"
theme = "system"
salutation = "先生"
show_in_dock = true
notifications_enabled = false
presence_enabled = true
camera_assist_enabled = false
muted = false
paused = false
quiet = false
quiet_schedule_enabled = false
quiet_start = "23:00"
quiet_end = "08:00"
pause_during_meetings = true
pause_during_camera = true
respect_system_focus = false
require_headphones = false
calendar_enabled = false
calendar_meeting_guard = true
calendar_pre_meeting_minutes = 5
morning_briefing_enabled = false
retention_days = 7
merge_window_seconds = 5
idle_seconds = 120
identity_ttl_seconds = 300
away_poll_seconds = 60
duck_other_audio = false
caption_mode = "always"
output_device = "default"
camera_device_id = "default"
onboarding_completed = false
autostart = false

[settings.agents]
announce_completion = true
include_project = false
mcp_reminders = false
mcp_playback = false
mcp_presence = false
rules = []

[settings.speech]
provider = "minimax"
base_url = "https://api.minimaxi.com/v1/t2a_v2"
model = "speech-2.8-hd"
voice_id = "Chinese (Mandarin)_Gentleman"
speed = 1.1
pitch = -1
volume = 1.0

[settings.speech.pronunciation_dict]
tone = ["TOVU/Tovu"]

[settings.speech.profiles.en]
voice_id = "English_Trustworthy_Man"
speed = 1.0
pitch = -1

[settings.speech.profiles.zh]
voice_id = "Chinese (Mandarin)_Gentleman"
speed = 1.1
pitch = -1

[settings.speech.openai]
base_url = "https://api.openai.com/v1"
model = "gpt-realtime-2.1-mini"
reuse_summary_credentials = false
instructions = ""

[settings.speech.openai.profiles.en]
voice_id = "onyx"
speed = 1.0

[settings.speech.openai.profiles.zh]
voice_id = "coral"
speed = 1.1

[settings.summary]
context_tokens = 16384
base_url = "https://api.openai.com/v1"
model = ""
style = "standard"
fallback_enabled = false
fallback_base_url = ""
fallback_model = ""
fallback_reuse_key = true

[settings.server]
enabled = true
host = "127.0.0.1"
port = 17654

[settings.shortcuts]
enabled = true
check_and_speak = "Control+Alt+Shift+O"
toggle_mute = "Control+Alt+Shift+M"
toggle_pause = "Control+Alt+Shift+P"
skip_current = "Control+Alt+Shift+Right"
replay_last = "Control+Alt+Shift+Left"
)";

// Fills the record with edge values, chosen so that the written file shows which keys are left out
// and which are written although they are empty or zero.
Settings varied() {
  Settings settings;
  // Filled by position: the five flags follow the order of the lines in `[settings.agents]`, and
  // the rules come last. A new or moved member would shift the values silently where the types
  // still match.
  settings.agents = {false, true, true, false, true,
                     {{std::string(64, 'a'), "", agent::Route::quiet},
                      {std::string(64, 'b'), "Work", agent::Route::permissions}}};
  // An empty string is a value and is written as `theme = ""`.
  settings.theme = "";
  settings.salutation = "Ms \"Q\"\t\\";
  // The smallest signed 64-bit number is still a valid TOML integer and must keep all its digits.
  settings.muted_until = std::numeric_limits<std::int64_t>::min();
  settings.calendar_ics_url = "https://calendar.example/feed.ics";
  settings.retention_days = std::numeric_limits<std::uint32_t>::max();
  // The largest count that TOML can hold; one more is refused, as the last test shows.
  settings.idle_seconds = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  settings.merge_window_seconds = 0;
  settings.summary.credential_origin = "https://api.openai.com";
  // Set but empty differs from unset: this one is written as `""`, where an unset origin has no
  // line.
  settings.summary.fallback_credential_origin = "";
  settings.server = {false, "0.0.0.0", 65535};
  // By position, `check_and_speak`, `toggle_pause` and `skip_current` are unset, while
  // `replay_last` is set to an empty string and must still be written.
  settings.shortcuts = {false, {}, "Control+M", {}, {}, ""};
  // Emptying one map entirely and taking one language from the other tests both a missing table
  // and a partly filled one.
  settings.speech.profiles.clear();
  settings.speech.openai.profiles.erase("zh");
  settings.speech.pronunciation_dict.rules = {{"API", "A P I", "en"}};
  return settings;
}

// Comparing the whole file also pins the blank lines between tables and the final line break.
TEST(SettingsToml, DefaultRecordInDeclarationOrder) {
  EXPECT_EQ(settings_toml(Settings{}), kDefaultFile);
}

// Checks fragments instead of the whole file, each long enough to fix the neighbours of the key in
// question.
TEST(SettingsToml, LeftOutKeysAndNestedTables) {
  const Result<std::string> text = settings_toml(varied());
  ASSERT_TRUE(text) << text.error().message;
  // The plain keys, with the optional and non-empty ones in their places.
  EXPECT_TRUE(text->starts_with(R"([settings]
output_language = "zh"
theme = ""
salutation = "Ms \"Q\"\t\\"
show_in_dock = true
notifications_enabled = false
presence_enabled = true
camera_assist_enabled = false
muted = false
muted_until = -9223372036854775808
paused = false
)")) << *text;
  // The address must sit between its two neighbours; finding the key alone would not prove its
  // place.
  EXPECT_NE(text->find("calendar_enabled = false\n"
                       "calendar_ics_url = \"https://calendar.example/feed.ics\"\n"
                       "calendar_meeting_guard = true\n"),
            std::string::npos);
  EXPECT_NE(text->find("retention_days = 4294967295\nmerge_window_seconds = 0\n"
                       "idle_seconds = 9223372036854775807\n"),
            std::string::npos);
  // With entries present, `rules = []` gives way to `[[...]]` blocks. These follow the plain keys
  // of the table, since a plain key after them would land in the last rule.
  EXPECT_NE(text->find(R"([settings.agents]
announce_completion = false
include_project = true
mcp_reminders = true
mcp_playback = false
mcp_presence = true

[[settings.agents.rules]]
project_id = ")" + std::string(64, 'a') + R"("
alias = ""
route = "quiet"
)"),
            std::string::npos);
  // The second rule needs a header of its own to become a separate array element, and it must keep
  // the record's order.
  EXPECT_NE(text->find("[[settings.agents.rules]]\nproject_id = \"" + std::string(64, 'b') +
                       "\"\nalias = \"Work\"\nroute = \"permissions\"\n"),
            std::string::npos);
  // The shortcuts fragment goes straight from `enabled` to `toggle_mute` to `replay_last`, which
  // proves that the three unset shortcuts leave no lines.
  EXPECT_NE(text->find(R"(fallback_reuse_key = true
credential_origin = "https://api.openai.com"
fallback_credential_origin = ""

[settings.server]
enabled = false
host = "0.0.0.0"
port = 65535

[settings.shortcuts]
enabled = false
toggle_mute = "Control+M"
replay_last = ""
)"),
            std::string::npos)
      << *text;
  // The search text does not match `[settings.speech.openai.profiles.en]`, which is still written
  // for the language left in that map.
  EXPECT_EQ(text->find("[settings.speech.profiles"), std::string::npos);
}

// Keys left out on writing must read as unset or empty. If reading filled them with the defaults,
// the cleared profiles and shortcuts would come back and the comparison would fail.
TEST(SettingsToml, WhatIsWrittenReadsBackTheSame) {
  Settings empty_sections;
  empty_sections.speech.openai.profiles.clear();
  // With no shortcut set, `enabled` is the one key left in the table.
  empty_sections.shortcuts = {true, {}, {}, {}, {}, {}};
  for (const Settings& settings : {Settings{}, varied(), empty_sections}) {
    const Result<std::string> text = settings_toml(settings);
    ASSERT_TRUE(text) << text.error().message;
    const Result<Settings> read = read_toml(*text);
    ASSERT_TRUE(read) << read.error().message << "\n" << *text;
    EXPECT_EQ(*read, settings) << *text;
  }
}

// TOML integers are signed 64-bit numbers, while these counts are unsigned. A value above the
// signed maximum must give an error that names the key and the value, not a wrapped negative
// number.
TEST(SettingsToml, RefusesIntegersBeyondTomlBeforeWriting) {
  // The cast comes before the addition, because adding one to the signed maximum would overflow.
  // The result is 9223372036854775808.
  constexpr std::uint64_t kTooLarge =
      static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1;
  struct Case {
    // A pointer to member lets a single loop set a different field for each case.
    std::uint64_t Settings::*member;
    std::string_view key;
  };
  const Case cases[] = {
      {&Settings::merge_window_seconds, "merge_window_seconds"},
      {&Settings::idle_seconds, "idle_seconds"},
      {&Settings::identity_ttl_seconds, "identity_ttl_seconds"},
      {&Settings::away_poll_seconds, "away_poll_seconds"},
  };
  for (const Case& c : cases) {
    // Tests both ends of the refused range: the first value too large and the largest one
    // possible.
    for (const std::uint64_t value : {kTooLarge, std::numeric_limits<std::uint64_t>::max()}) {
      Settings settings;
      settings.*c.member = value;
      toml::Table table;
      const Result<void> written = settings.to_toml(table);
      ASSERT_FALSE(written) << c.key;
      EXPECT_EQ(written.error().message,
                "settings key `" + std::string(c.key) + "` holds " + std::to_string(value) +
                    ", above 9223372036854775807, the largest TOML integer");
      // The range check must run before the first key is set. `away_poll_seconds` comes after many
      // other keys in the file, so a check made while writing would leave a half-filled table
      // here.
      EXPECT_TRUE(table.empty()) << c.key;
    }
  }
}

}  // namespace
}  // namespace tovu::domain::model::settings
