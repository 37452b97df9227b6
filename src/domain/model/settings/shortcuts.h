// The global keyboard shortcuts of the settings document.
//
// `ShortcutSettings{}` (`ShortcutSettings::default`) is the section of a new
// settings document: shortcuts registered, and each action on
// "Control+Alt+Shift+" and its key. A combination is the text the user chose
// (modifier names and a key joined by "+"), or none when the action has no
// shortcut; nothing here parses it. A `shortcuts` table or object read
// without a combination key leaves that action without a shortcut, not with
// its default: the defaults come only with a document that has no
// `shortcuts` key at all (the configuration files also give them for an
// empty `[settings.shortcuts]` table).
#ifndef TOVU_DOMAIN_MODEL_SETTINGS_SHORTCUTS_H_
#define TOVU_DOMAIN_MODEL_SETTINGS_SHORTCUTS_H_

#include <optional>
#include <string>

#include "base/error.h"
#include "base/json/value.h"
#include "base/toml/document.h"

namespace tovu::domain::model::settings {

struct ShortcutSettings {
  bool enabled = true;  // the shortcuts are registered
  std::optional<std::string> check_and_speak = "Control+Alt+Shift+O";
  std::optional<std::string> toggle_mute = "Control+Alt+Shift+M";
  std::optional<std::string> toggle_pause = "Control+Alt+Shift+P";
  std::optional<std::string> skip_current = "Control+Alt+Shift+Right";
  std::optional<std::string> replay_last = "Control+Alt+Shift+Left";

  // Serialized forms (format.cpp): the `shortcuts` sub-table of config.toml
  // (combinations without value left out), the JSON value (keys sorted;
  // combinations without value as null), and the readers of a TOML value
  // (as base/toml/read.h gives it) and a JSON value.
  void to_toml(toml::Table& table) const;
  json::Value to_json_value() const;
  static Result<ShortcutSettings> from_toml(const json::Value& value);
  static Result<ShortcutSettings> from_json_value(const json::Value& value);

  bool operator==(const ShortcutSettings&) const = default;
};

}  // namespace tovu::domain::model::settings

#endif  // TOVU_DOMAIN_MODEL_SETTINGS_SHORTCUTS_H_
