// The user's settings document: one record of 39 fields, five of them
// nested sections (agents, speech, summary, server, shortcuts).
//
// `Settings{}` is the record a new installation starts from
// (`Settings::default`). The record is complete: only `muted_until`, the
// summary's credential origins and the shortcut combinations may be
// without value. Nothing here checks texts or ranges (languages, themes,
// times of day, bounds of the counts): the configuration layer's settings
// check does, before a record is stored.
//
// Three encodings share one key list, the field names in declaration order
// (field_from_name gives their positions 0 to 38):
// - TOML, the `settings` table of config.toml (to_toml, from_toml): keys in
//   declaration order, `muted_until` left out without value. An unsigned
//   64-bit value above 9223372036854775807 cannot be written to TOML, so
//   to_toml refuses the record before it writes anything.
// - JSON value (to_json_value, from_json_value): keys sorted, `muted_until`
//   null without value. persisted_value is the stored form (the `settings`
//   row holds its compact text): profiles completed for both output
//   languages and speech numbers rounded. api_value is what clients get: the
//   persisted value without `calendar_ics_url`.
// - JSON text (from_json_text): the stored row read back.
// Every form leaves out an empty `calendar_ics_url`. Readers skip unknown
// keys (except inside `agents`), refuse a key given twice in text, take
// values of their exact kind only, take every absent key from the default
// record, read an array by position (at most 39 elements: "invalid length
// N, expected fewer elements in array"), and add no messages of their own.
#ifndef TOVU_DOMAIN_MODEL_SETTINGS_SETTINGS_H_
#define TOVU_DOMAIN_MODEL_SETTINGS_SETTINGS_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json/value.h"
#include "base/toml/document.h"
#include "domain/agent/preferences.h"
#include "domain/model/settings/server.h"
#include "domain/model/settings/shortcuts.h"
#include "domain/model/settings/summary.h"
#include "domain/model/speech/settings.h"

namespace tovu::domain::model::settings {

struct Settings {
  agent::Preferences agents;
  std::string output_language = "zh";  // "zh" or "en"
  std::string theme = "system";        // "system", "light" or "dark"
  std::string salutation = "先生";
  bool show_in_dock = true;
  speech::SpeechSettings speech;
  SummarySettings summary;
  ServerSettings server;
  bool notifications_enabled = false;
  bool presence_enabled = true;
  bool camera_assist_enabled = false;
  bool muted = false;
  std::optional<std::int64_t> muted_until;  // end of a timed mute, ms since the epoch
  ShortcutSettings shortcuts;
  bool paused = false;
  bool quiet = false;
  bool quiet_schedule_enabled = false;
  std::string quiet_start = "23:00";  // local "HH:MM"
  std::string quiet_end = "08:00";
  bool pause_during_meetings = true;
  bool pause_during_camera = true;
  bool respect_system_focus = false;
  bool require_headphones = false;
  bool calendar_enabled = false;
  std::string calendar_ics_url;  // never sent to clients
  bool calendar_meeting_guard = true;
  std::uint32_t calendar_pre_meeting_minutes = 5;  // 0: off
  bool morning_briefing_enabled = false;
  std::uint32_t retention_days = 7;
  std::uint64_t merge_window_seconds = 5;
  std::uint64_t idle_seconds = 120;  // without input until the user counts as away
  std::uint64_t identity_ttl_seconds = 300;
  std::uint64_t away_poll_seconds = 60;
  bool duck_other_audio = false;
  std::string caption_mode = "always";
  std::string output_device = "default";  // "default": the system's
  std::string camera_device_id = "default";
  bool onboarding_completed = false;
  bool autostart = false;

  // The position of a key in declaration order (0 for `agents` to 38 for
  // `autostart`); none for every other text, a key the readers ignore.
  static std::optional<std::size_t> field_from_name(std::string_view key);

  // Writes the keys into `table` (the `settings` table of config.toml), or
  // refuses, leaving `table` as it was, when an unsigned 64-bit key holds a
  // value above 9223372036854775807.
  Result<void> to_toml(toml::Table& table) const;
  json::Value to_json_value() const;
  json::Value persisted_value() const;
  json::Value api_value() const;
  // `value` as base/toml/read.h gives it; a failure names the key path.
  static Result<Settings> from_toml(const json::Value& value);
  static Result<Settings> from_json_value(const json::Value& value);
  // Failures end in " at line L column C".
  static Result<Settings> from_json_text(std::string_view text);

  bool operator==(const Settings&) const = default;
};

}  // namespace tovu::domain::model::settings

#endif  // TOVU_DOMAIN_MODEL_SETTINGS_SETTINGS_H_
