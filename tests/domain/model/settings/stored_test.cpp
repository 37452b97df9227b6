// The stored value of the settings (the compact text of the `settings`
// row) and the value clients receive.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "base/json/value.h"
#include "base/json/write.h"
#include "domain/model/settings/settings.h"

namespace tovu::domain::model::settings {
namespace {

// The `settings` row of a new document, frozen: stored rows must read back
// and fingerprints over them must not change.
constexpr std::string_view kDefaultRow =
    R"({"agents":{"announce_completion":true,"include_project":false,"mcp_playback":false,)"
    R"("mcp_presence":false,"mcp_reminders":false,"rules":[]},"autostart":false,)"
    R"("away_poll_seconds":60,"calendar_enabled":false,"calendar_meeting_guard":true,)"
    R"("calendar_pre_meeting_minutes":5,"camera_assist_enabled":false,)"
    R"("camera_device_id":"default","caption_mode":"always","duck_other_audio":false,)"
    R"("identity_ttl_seconds":300,"idle_seconds":120,"merge_window_seconds":5,)"
    R"("morning_briefing_enabled":false,"muted":false,"muted_until":null,)"
    R"("notifications_enabled":false,"onboarding_completed":false,"output_device":"default",)"
    R"("output_language":"zh","pause_during_camera":true,"pause_during_meetings":true,)"
    R"("paused":false,"presence_enabled":true,"quiet":false,"quiet_end":"08:00",)"
    R"("quiet_schedule_enabled":false,"quiet_start":"23:00","require_headphones":false,)"
    R"("respect_system_focus":false,"retention_days":7,"salutation":"先生",)"
    R"("server":{"enabled":true,"host":"127.0.0.1","port":17654},)"
    R"("shortcuts":{"check_and_speak":"Control+Alt+Shift+O","enabled":true,)"
    R"("replay_last":"Control+Alt+Shift+Left","skip_current":"Control+Alt+Shift+Right",)"
    R"("toggle_mute":"Control+Alt+Shift+M","toggle_pause":"Control+Alt+Shift+P"},)"
    R"("show_in_dock":true,"speech":{"base_url":"https://api.minimaxi.com/v1/t2a_v2",)"
    R"("model":"speech-2.8-hd","openai":{"base_url":"https://api.openai.com/v1",)"
    R"("instructions":"","model":"gpt-realtime-2.1-mini","profiles":{"en":{"speed":1.0,)"
    R"("voice_id":"onyx"},"zh":{"speed":1.1,"voice_id":"coral"}},)"
    R"("reuse_summary_credentials":false},"pitch":-1,"profiles":{"en":{"pitch":-1,)"
    R"("speed":1.0,"voice_id":"English_Trustworthy_Man"},"zh":{"pitch":-1,"speed":1.1,)"
    R"("voice_id":"Chinese (Mandarin)_Gentleman"}},"pronunciation_dict":{"tone":["TOVU/Tovu"]},)"
    R"("provider":"minimax","speed":1.1,"voice_id":"Chinese (Mandarin)_Gentleman",)"
    R"("volume":1.0},"summary":{"base_url":"https://api.openai.com/v1",)"
    R"("context_tokens":16384,"fallback_base_url":"","fallback_enabled":false,)"
    R"("fallback_model":"","fallback_reuse_key":true,"model":"","style":"standard"},)"
    R"("theme":"system"})";

// Builds a record in which each changed field pushes the stored text away from the default row.
// Two tests compare against the exact result and a third reads it back, so a change to a value
// here means a change to the expected text in VariedRecordText.
Settings varied() {
  Settings settings;
  // A rule with an empty alias still writes `"alias":""`; the key is not dropped.
  settings.agents.rules = {{std::string(64, 'a'), "", agent::Route::quiet}};
  settings.output_language = "en";
  // The quote and the line feed must come out as the escapes \" and \n inside the JSON string.
  settings.salutation = "Ms \"Q\"\n";
  // Unset, this field is written as `null`. A negative value shows that the number is signed and
  // is stored as it stands.
  settings.muted_until = -1;
  settings.calendar_ics_url = "https://calendar.example/feed.ics";
  // The default row has no `credential_origin` key under `summary`; setting the field makes the
  // key appear.
  settings.summary.credential_origin = "https://api.openai.com";
  // A cleared shortcut keeps its key with the value `null`, unlike an unset calendar address,
  // whose key is left out.
  settings.shortcuts.toggle_mute.reset();
  // The largest 64-bit count has to appear with its full digits, 18446744073709551615. A detour
  // through a double would turn it into 18446744073709551616.
  settings.idle_seconds = std::numeric_limits<std::uint64_t>::max();
  // With both profile maps empty, the stored value has to fill in `en` and `zh` itself. Since the
  // output language is `en`, the speech `en` profile takes the record's own voice and speed, while
  // `zh` takes its defaults.
  settings.speech.profiles.clear();
  settings.speech.openai.profiles.clear();
  // Stored speeds keep two decimals: 1.235 times 100 is about 123.5, which rounds to 124 and is
  // stored as 1.24.
  settings.speech.speed = 1.235f;
  // The stored volume keeps one decimal: 0.55 times 10 is about 5.5, which rounds to 6 and is
  // stored as 0.6.
  settings.speech.volume = 0.55f;
  return settings;
}

// Pins the default row in both directions: the record must give these exact bytes, and the bytes
// must give back an equal record.
TEST(StoredSettings, DefaultRecord) {
  const Settings settings;
  const json::Value persisted = settings.persisted_value();
  ASSERT_TRUE(persisted.is_object());
  // The count covers top-level keys, with `muted_until` among them because its null is stored. A
  // new setting that is written by default changes this number and the frozen row together.
  EXPECT_EQ(persisted.as_object()->size(), 38u);
  EXPECT_EQ(persisted.find("calendar_ics_url"), nullptr);
  // A comparison of text catches what a comparison of values would miss: key order, number format
  // and spacing.
  EXPECT_EQ(json::write_compact(persisted), kDefaultRow);
  // Without a calendar address there is nothing to hold back, so clients receive exactly the
  // stored value.
  EXPECT_EQ(settings.api_value(), persisted);

  // Equality holds for the floats as well, because the stored 1.1 reads as the same 32-bit number
  // that the default holds.
  const Result<Settings> read = Settings::from_json_text(kDefaultRow);
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(*read, settings);
}

// Compares the two forms of one record that has a calendar address: the stored value must hold it
// and the client value must not.
TEST(StoredSettings, CalendarAddressNeverReachesClients) {
  const Settings settings = varied();
  const json::Value persisted = settings.persisted_value();
  // A fatal check, since the next line dereferences the pointer.
  ASSERT_NE(persisted.find("calendar_ics_url"), nullptr);
  EXPECT_EQ(*persisted.find("calendar_ics_url"), json::Value("https://calendar.example/feed.ics"));
  const json::Value api = settings.api_value();
  EXPECT_EQ(api.find("calendar_ics_url"), nullptr);
  // Erasing the one key from a copy and comparing the rest proves that the address is the sole
  // difference. A check for absence alone would let other fields go missing unnoticed.
  json::Value without = persisted;
  without.as_object()->erase("calendar_ics_url");
  EXPECT_EQ(api, without);
}

// Fixes the text for optional keys, escapes, extreme numbers and completed profiles at once. In
// the speech part, `en` carries the rounded speed 1.24 and the record's current voice, while the
// openai `en` profile carries its own defaults, `onyx` at 1.0.
TEST(StoredSettings, VariedRecordText) {
  const std::string row = json::write_compact(varied().persisted_value());
  EXPECT_EQ(
      row,
      R"({"agents":{"announce_completion":true,"include_project":false,"mcp_playback":false,)"
      R"("mcp_presence":false,"mcp_reminders":false,"rules":[{"alias":"","project_id":")" +
          std::string(64, 'a') +
          R"(","route":"quiet"}]},"autostart":false,"away_poll_seconds":60,)"
          R"("calendar_enabled":false,"calendar_ics_url":"https://calendar.example/feed.ics",)"
          R"("calendar_meeting_guard":true,"calendar_pre_meeting_minutes":5,)"
          R"("camera_assist_enabled":false,"camera_device_id":"default","caption_mode":"always",)"
          R"("duck_other_audio":false,"identity_ttl_seconds":300,)"
          R"("idle_seconds":18446744073709551615,"merge_window_seconds":5,)"
          R"("morning_briefing_enabled":false,"muted":false,"muted_until":-1,)"
          R"("notifications_enabled":false,"onboarding_completed":false,)"
          R"("output_device":"default","output_language":"en","pause_during_camera":true,)"
          R"("pause_during_meetings":true,"paused":false,"presence_enabled":true,"quiet":false,)"
          R"("quiet_end":"08:00","quiet_schedule_enabled":false,"quiet_start":"23:00",)"
          R"("require_headphones":false,"respect_system_focus":false,"retention_days":7,)"
          R"("salutation":"Ms \"Q\"\n","server":{"enabled":true,"host":"127.0.0.1",)"
          R"("port":17654},"shortcuts":{"check_and_speak":"Control+Alt+Shift+O",)"
          R"("enabled":true,"replay_last":"Control+Alt+Shift+Left",)"
          R"("skip_current":"Control+Alt+Shift+Right","toggle_mute":null,)"
          R"("toggle_pause":"Control+Alt+Shift+P"},"show_in_dock":true,)"
          R"("speech":{"base_url":"https://api.minimaxi.com/v1/t2a_v2","model":"speech-2.8-hd",)"
          R"("openai":{"base_url":"https://api.openai.com/v1","instructions":"",)"
          R"("model":"gpt-realtime-2.1-mini","profiles":{"en":{"speed":1.0,"voice_id":"onyx"},)"
          R"("zh":{"speed":1.1,"voice_id":"coral"}},"reuse_summary_credentials":false},)"
          R"("pitch":-1,"profiles":{"en":{"pitch":-1,"speed":1.24,)"
          R"("voice_id":"Chinese (Mandarin)_Gentleman"},"zh":{"pitch":-1,"speed":1.1,)"
          R"("voice_id":"Chinese (Mandarin)_Gentleman"}},)"
          R"("pronunciation_dict":{"tone":["TOVU/Tovu"]},"provider":"minimax","speed":1.24,)"
          R"("voice_id":"Chinese (Mandarin)_Gentleman","volume":0.6},)"
          R"("summary":{"base_url":"https://api.openai.com/v1","context_tokens":16384,)"
          R"("credential_origin":"https://api.openai.com","fallback_base_url":"",)"
          R"("fallback_enabled":false,"fallback_model":"","fallback_reuse_key":true,)"
          R"("model":"","style":"standard"},"theme":"system"})");
}

// Puts one float into the four kinds of place that get rounded and compares the written digits, so
// a place left out of the rounding shows up as a longer number.
TEST(StoredSettings, SpeechNumbersAreRounded) {
  struct Case {
    float value;
    std::string_view speed;   // two decimals
    std::string_view volume;  // one decimal
  };
  // Halves move away from zero: 0.25 times 10 is 2.5, giving 0.3, and -0.25 gives -0.3. With 0.125
  // the factor decides: 12.5 becomes 0.13 as a speed, but 1.25 becomes 0.1 as a volume. Whole
  // numbers keep their `.0`, and values that JSON cannot express become null.
  const Case cases[] = {
      {1.1f, "1.1", "1.1"},
      {0.55f, "0.55", "0.6"},
      {0.25f, "0.25", "0.3"},
      {0.125f, "0.13", "0.1"},
      {-0.25f, "-0.25", "-0.3"},
      {1.0f, "1.0", "1.0"},
      {0.0f, "0.0", "0.0"},
      {std::numeric_limits<float>::quiet_NaN(), "null", "null"},
      {-std::numeric_limits<float>::infinity(), "null", "null"},
  };
  // A fresh record per case keeps one value from leaking into the next.
  for (const Case& c : cases) {
    Settings settings;
    settings.speech.speed = c.value;
    settings.speech.volume = c.value;
    // The lookup relies on the default record holding this language; `at` throws if it does not.
    settings.speech.profiles.at("zh").speed = c.value;
    settings.speech.openai.profiles.at("en").speed = c.value;
    const json::Value persisted = settings.persisted_value();
    const json::Value& speech = *persisted.find("speech");
    EXPECT_EQ(json::write_compact(*speech.find("speed")), c.speed) << c.value;
    EXPECT_EQ(json::write_compact(*speech.find("volume")), c.volume) << c.value;
    EXPECT_EQ(json::write_compact(*speech.find("profiles")->find("zh")->find("speed")), c.speed);
    EXPECT_EQ(
        json::write_compact(*speech.find("openai")->find("profiles")->find("en")->find("speed")),
        c.speed);
  }

  // Only the stored value is rounded: the plain value form keeps the exact
  // widened float.
  const Settings settings;
  // This long number is the 32-bit 1.1 widened to a double. Rounding on the way to storage is what
  // keeps such digits out of the row.
  EXPECT_EQ(json::write_compact(*settings.to_json_value().find("speech")->find("speed")),
            "1.100000023841858");
}

// Producing the stored value fills in missing profiles, and this must not alter the record it is
// called on.
TEST(StoredSettings, ProfilesAreCompletedOnACopy) {
  Settings settings;
  settings.output_language = "en";
  settings.speech.voice_id = "Voice";
  settings.speech.speed = 0.75f;
  // The output language's own profile is the one removed, so its replacement must be built from
  // the voice and speed set above, not from the English defaults.
  settings.speech.profiles.erase("en");
  settings.speech.openai.profiles.clear();
  // Taken before the call, so that the comparison afterwards can reveal a change to the record.
  const Settings before = settings;

  const json::Value persisted = settings.persisted_value();
  EXPECT_EQ(settings, before);
  // A reference into `persisted`, valid while that value lives and is not changed.
  const json::Value& profiles = *persisted.find("speech")->find("profiles");
  // `en` gets "Voice" at 0.75 and the pitch -1; `zh` was still present and stays as it was.
  EXPECT_EQ(json::write_compact(profiles),
            R"({"en":{"pitch":-1,"speed":0.75,"voice_id":"Voice"},)"
            R"("zh":{"pitch":-1,"speed":1.1,"voice_id":"Chinese (Mandarin)_Gentleman"}})");
  // The openai profiles do not follow the main voice or speed: the emptied map gets its fixed
  // default for either language.
  EXPECT_EQ(json::write_compact(*persisted.find("speech")->find("openai")->find("profiles")),
            R"({"en":{"speed":1.0,"voice_id":"onyx"},"zh":{"speed":1.1,"voice_id":"coral"}})");
}

// Storing is not lossless: profiles are completed and numbers rounded. The row therefore reads
// back as the record after those same changes, which the lines below apply by hand.
TEST(StoredSettings, RowReadsBackAsTheCompletedRecord) {
  Settings settings = varied();
  const Result<Settings> read =
      Settings::from_json_text(json::write_compact(settings.persisted_value()));
  ASSERT_TRUE(read) << read.error().message;
  // This has to come before `at("en")` below, because `varied` emptied the map and the lookup
  // would throw.
  settings.speech.ensure_profiles(settings.output_language);
  settings.speech.speed = 1.24f;
  settings.speech.volume = 0.6f;
  // The completed profile copied the unrounded 1.235, so it needs the same rounding as the main
  // speed.
  settings.speech.profiles.at("en").speed = 1.24f;
  EXPECT_EQ(*read, settings);
}

}  // namespace
}  // namespace tovu::domain::model::settings
