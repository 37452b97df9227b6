// The written and read forms of the settings document and its summary,
// server and shortcut sections: TOML tables in declaration order, JSON
// values with sorted keys, and the readers of TOML values, JSON values and
// JSON text.
#include "domain/model/settings/format.h"

#include <cstdint>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "base/toml/document.h"
#include "domain/agent/format.h"
#include "domain/model/speech/format.h"
#include "domain/record/record.h"

namespace tovu::domain::model::settings {

namespace {

// A missing key keeps the value of the default record unless the field
// names another; an over-long array names its length, from text too.
constexpr record::Options kWhole{record::Defaults::whole, record::Overlong::fewer_elements};

}  // namespace

const record::Table<SummarySettings>& summary_settings_table() {
  static const record::Table<SummarySettings> table{
      "SummarySettings",
      record::Unknown::skip,
      {record::defaulted("context_tokens", &SummarySettings::context_tokens),
       record::defaulted("base_url", &SummarySettings::base_url),
       record::defaulted("model", &SummarySettings::model),
       record::defaulted("style", &SummarySettings::style),
       record::defaulted("fallback_enabled", &SummarySettings::fallback_enabled),
       record::defaulted("fallback_base_url", &SummarySettings::fallback_base_url),
       record::defaulted("fallback_model", &SummarySettings::fallback_model),
       record::defaulted("fallback_reuse_key", &SummarySettings::fallback_reuse_key),
       record::optional("credential_origin", &SummarySettings::credential_origin)
           .left_out_when_absent(),
       record::optional("fallback_credential_origin", &SummarySettings::fallback_credential_origin)
           .left_out_when_absent()},
      kWhole};
  return table;
}

const record::Table<ServerSettings>& server_settings_table() {
  static const record::Table<ServerSettings> table{
      "ServerSettings",
      record::Unknown::skip,
      {record::defaulted("enabled", &ServerSettings::enabled),
       record::defaulted("host", &ServerSettings::host),
       record::defaulted("port", &ServerSettings::port)},
      kWhole};
  return table;
}

const record::Table<ShortcutSettings>& shortcut_settings_table() {
  // An absent combination is none, not the default combination.
  static const record::Table<ShortcutSettings> table{
      "ShortcutSettings",
      record::Unknown::skip,
      {record::defaulted("enabled", &ShortcutSettings::enabled),
       record::optional("check_and_speak", &ShortcutSettings::check_and_speak).to(std::nullopt),
       record::optional("toggle_mute", &ShortcutSettings::toggle_mute).to(std::nullopt),
       record::optional("toggle_pause", &ShortcutSettings::toggle_pause).to(std::nullopt),
       record::optional("skip_current", &ShortcutSettings::skip_current).to(std::nullopt),
       record::optional("replay_last", &ShortcutSettings::replay_last).to(std::nullopt)},
      kWhole};
  return table;
}

const record::Table<Settings>& settings_table() {
  static const record::Table<Settings> table{
      "Settings",
      record::Unknown::skip,
      {record::defaulted("agents", &Settings::agents, agent::preferences_table()),
       record::defaulted("output_language", &Settings::output_language),
       record::defaulted("theme", &Settings::theme),
       record::defaulted("salutation", &Settings::salutation),
       record::defaulted("show_in_dock", &Settings::show_in_dock),
       record::defaulted("speech", &Settings::speech, speech::speech_settings_table()),
       record::defaulted("summary", &Settings::summary, summary_settings_table()),
       record::defaulted("server", &Settings::server, server_settings_table()),
       record::defaulted("notifications_enabled", &Settings::notifications_enabled),
       record::defaulted("presence_enabled", &Settings::presence_enabled),
       record::defaulted("camera_assist_enabled", &Settings::camera_assist_enabled),
       record::defaulted("muted", &Settings::muted),
       record::optional("muted_until", &Settings::muted_until),
       record::defaulted("shortcuts", &Settings::shortcuts, shortcut_settings_table()),
       record::defaulted("paused", &Settings::paused),
       record::defaulted("quiet", &Settings::quiet),
       record::defaulted("quiet_schedule_enabled", &Settings::quiet_schedule_enabled),
       record::defaulted("quiet_start", &Settings::quiet_start),
       record::defaulted("quiet_end", &Settings::quiet_end),
       record::defaulted("pause_during_meetings", &Settings::pause_during_meetings),
       record::defaulted("pause_during_camera", &Settings::pause_during_camera),
       record::defaulted("respect_system_focus", &Settings::respect_system_focus),
       record::defaulted("require_headphones", &Settings::require_headphones),
       record::defaulted("calendar_enabled", &Settings::calendar_enabled),
       record::defaulted("calendar_ics_url", &Settings::calendar_ics_url).left_out_when_absent(),
       record::defaulted("calendar_meeting_guard", &Settings::calendar_meeting_guard),
       record::defaulted("calendar_pre_meeting_minutes", &Settings::calendar_pre_meeting_minutes),
       record::defaulted("morning_briefing_enabled", &Settings::morning_briefing_enabled),
       record::defaulted("retention_days", &Settings::retention_days),
       record::defaulted("merge_window_seconds", &Settings::merge_window_seconds),
       record::defaulted("idle_seconds", &Settings::idle_seconds),
       record::defaulted("identity_ttl_seconds", &Settings::identity_ttl_seconds),
       record::defaulted("away_poll_seconds", &Settings::away_poll_seconds),
       record::defaulted("duck_other_audio", &Settings::duck_other_audio),
       record::defaulted("caption_mode", &Settings::caption_mode),
       record::defaulted("output_device", &Settings::output_device),
       record::defaulted("camera_device_id", &Settings::camera_device_id),
       record::defaulted("onboarding_completed", &Settings::onboarding_completed),
       record::defaulted("autostart", &Settings::autostart)},
      kWhole};
  return table;
}

// ------------------------------------------------------------ summary

void SummarySettings::to_toml(toml::Table& table) const {
  table.set("context_tokens", context_tokens);
  table.set("base_url", base_url);
  table.set("model", model);
  table.set("style", style);
  table.set("fallback_enabled", fallback_enabled);
  table.set("fallback_base_url", fallback_base_url);
  table.set("fallback_model", fallback_model);
  table.set("fallback_reuse_key", fallback_reuse_key);
  if (credential_origin) table.set("credential_origin", *credential_origin);
  if (fallback_credential_origin) {
    table.set("fallback_credential_origin", *fallback_credential_origin);
  }
}

json::Value SummarySettings::to_json_value() const {
  return record::to_value(*this, summary_settings_table());
}
Result<SummarySettings> SummarySettings::from_toml(const json::Value& value) {
  return record::from_toml(value, summary_settings_table());
}
Result<SummarySettings> SummarySettings::from_json_value(const json::Value& value) {
  return record::from_value(value, summary_settings_table());
}

// ------------------------------------------------------------ server

void ServerSettings::to_toml(toml::Table& table) const {
  table.set("enabled", enabled);
  table.set("host", host);
  table.set("port", port);
}

json::Value ServerSettings::to_json_value() const {
  return record::to_value(*this, server_settings_table());
}
Result<ServerSettings> ServerSettings::from_toml(const json::Value& value) {
  return record::from_toml(value, server_settings_table());
}
Result<ServerSettings> ServerSettings::from_json_value(const json::Value& value) {
  return record::from_value(value, server_settings_table());
}

// ------------------------------------------------------------ shortcuts

void ShortcutSettings::to_toml(toml::Table& table) const {
  table.set("enabled", enabled);
  if (check_and_speak) table.set("check_and_speak", *check_and_speak);
  if (toggle_mute) table.set("toggle_mute", *toggle_mute);
  if (toggle_pause) table.set("toggle_pause", *toggle_pause);
  if (skip_current) table.set("skip_current", *skip_current);
  if (replay_last) table.set("replay_last", *replay_last);
}

json::Value ShortcutSettings::to_json_value() const {
  return record::to_value(*this, shortcut_settings_table());
}
Result<ShortcutSettings> ShortcutSettings::from_toml(const json::Value& value) {
  return record::from_toml(value, shortcut_settings_table());
}
Result<ShortcutSettings> ShortcutSettings::from_json_value(const json::Value& value) {
  return record::from_value(value, shortcut_settings_table());
}

// ------------------------------------------------------------ settings

Result<void> Settings::to_toml(toml::Table& table) const {
  // TOML integers are signed 64-bit: a larger value would make a file that
  // no longer parses, so the record is refused before anything is written.
  const std::pair<std::string_view, std::uint64_t> wide[] = {
      {"merge_window_seconds", merge_window_seconds},
      {"idle_seconds", idle_seconds},
      {"identity_ttl_seconds", identity_ttl_seconds},
      {"away_poll_seconds", away_poll_seconds}};
  for (const auto& [key, value] : wide) {
    if (value > toml::kLargestInteger) {
      return fail(fmt::format("settings key `{}` holds {}, above {}, the largest TOML integer",
                              key, value, toml::kLargestInteger));
    }
  }
  const auto integer = [](std::uint64_t value) { return static_cast<std::int64_t>(value); };

  // Plain keys and sub-tables in declaration order; the TOML writer puts the
  // plain keys before the sub-tables' sections.
  agents.to_toml(table.set_table("agents"));
  table.set("output_language", output_language);
  table.set("theme", theme);
  table.set("salutation", salutation);
  table.set("show_in_dock", show_in_dock);
  speech.to_toml(table.set_table("speech"));
  summary.to_toml(table.set_table("summary"));
  server.to_toml(table.set_table("server"));
  table.set("notifications_enabled", notifications_enabled);
  table.set("presence_enabled", presence_enabled);
  table.set("camera_assist_enabled", camera_assist_enabled);
  table.set("muted", muted);
  if (muted_until) table.set("muted_until", *muted_until);
  shortcuts.to_toml(table.set_table("shortcuts"));
  table.set("paused", paused);
  table.set("quiet", quiet);
  table.set("quiet_schedule_enabled", quiet_schedule_enabled);
  table.set("quiet_start", quiet_start);
  table.set("quiet_end", quiet_end);
  table.set("pause_during_meetings", pause_during_meetings);
  table.set("pause_during_camera", pause_during_camera);
  table.set("respect_system_focus", respect_system_focus);
  table.set("require_headphones", require_headphones);
  table.set("calendar_enabled", calendar_enabled);
  if (!calendar_ics_url.empty()) table.set("calendar_ics_url", calendar_ics_url);
  table.set("calendar_meeting_guard", calendar_meeting_guard);
  table.set("calendar_pre_meeting_minutes", calendar_pre_meeting_minutes);
  table.set("morning_briefing_enabled", morning_briefing_enabled);
  table.set("retention_days", retention_days);
  table.set("merge_window_seconds", integer(merge_window_seconds));
  table.set("idle_seconds", integer(idle_seconds));
  table.set("identity_ttl_seconds", integer(identity_ttl_seconds));
  table.set("away_poll_seconds", integer(away_poll_seconds));
  table.set("duck_other_audio", duck_other_audio);
  table.set("caption_mode", caption_mode);
  table.set("output_device", output_device);
  table.set("camera_device_id", camera_device_id);
  table.set("onboarding_completed", onboarding_completed);
  table.set("autostart", autostart);
  return {};
}

json::Value Settings::to_json_value() const { return record::to_value(*this, settings_table()); }

Result<Settings> Settings::from_toml(const json::Value& value) {
  return record::from_toml(value, settings_table());
}
Result<Settings> Settings::from_json_value(const json::Value& value) {
  return record::from_value(value, settings_table());
}
Result<Settings> Settings::from_json_text(std::string_view text) {
  return record::from_text(text, settings_table());
}

}  // namespace tovu::domain::model::settings
