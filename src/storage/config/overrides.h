// The TOVU_ variables that override settings, and applying them.
//
// Ten variables each take the place of one field of the settings document
// (kOverrides, in table order). A variable that is unset, or whose value is
// blank after trimming white space, changes nothing; a used value keeps its
// exact text, blanks included. Numbers are read from the exact text (see
// base/text/number.h), so " 8080" changes nothing: speed is a 32-bit float,
// pitch a signed 32-bit integer, port an unsigned 16-bit integer. The API
// switch is on for exactly "1" or "true" and off for any other text. After
// a voice, speed or pitch value the speech settings are synchronised with
// the document's output language (SpeechSettings::sync_from_active). A value
// that does not parse is left out; applying never fails.
//
// Where the values come from:
// - apply_overrides: any lookup (the settings store passes the values of
//   its file set's environment store);
// - apply_environment: the process-wide store (EnvStore::get: launch
//   environment, then `.env`); nothing happens before it is installed;
// - apply_file_environment: the `.env` values of the given store alone
//   (EnvStore::file_value), the store that the configuration file set holds.
// active_overrides lists the overrides in force for the status snapshot.
#ifndef TOVU_STORAGE_CONFIG_OVERRIDES_H_
#define TOVU_STORAGE_CONFIG_OVERRIDES_H_

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/json/value.h"
#include "domain/model/settings/settings.h"

namespace tovu::storage::env_file {
class EnvStore;
}  // namespace tovu::storage::env_file

namespace tovu::storage::config {

struct Override {
  std::string_view variable;
  std::string_view section;  // "speech", "summary" or "server"
  std::string_view field;
  std::string_view path;  // JSON path "/section/field"
};

inline constexpr std::array<Override, 10> kOverrides = {{
    {"TOVU_MINIMAX_BASE_URL", "speech", "base_url", "/speech/base_url"},
    {"TOVU_MINIMAX_MODEL", "speech", "model", "/speech/model"},
    {"TOVU_MINIMAX_VOICE_ID", "speech", "voice_id", "/speech/voice_id"},
    {"TOVU_MINIMAX_SPEED", "speech", "speed", "/speech/speed"},
    {"TOVU_MINIMAX_PITCH", "speech", "pitch", "/speech/pitch"},
    {"TOVU_SUMMARY_BASE_URL", "summary", "base_url", "/summary/base_url"},
    {"TOVU_SUMMARY_MODEL", "summary", "model", "/summary/model"},
    {"TOVU_API_HOST", "server", "host", "/server/host"},
    {"TOVU_API_PORT", "server", "port", "/server/port"},
    {"TOVU_API_ENABLED", "server", "enabled", "/server/enabled"},
}};

// Whether `name` is one of the ten variables.
bool is_override_variable(std::string_view name);

// The value of a variable, or none when it is not set.
using Lookup = std::function<std::optional<std::string>(std::string_view variable)>;

// A value that counts: set and not blank after trimming.
bool is_present(const std::optional<std::string>& value);

void apply_overrides(domain::model::settings::Settings& settings, const Lookup& lookup);
void apply_environment(domain::model::settings::Settings& settings);
void apply_file_environment(domain::model::settings::Settings& settings, const env_file::EnvStore& store);

// One object {"field": "section.field", "origin": the origin or null,
// "variable": the name} per override whose variable has a present value in
// the process-wide store, in table order; empty before it is installed.
json::Array active_overrides();

}  // namespace tovu::storage::config

#endif  // TOVU_STORAGE_CONFIG_OVERRIDES_H_
