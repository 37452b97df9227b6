// Parameter records of the settings, secrets and history methods.
//
// `value` of SaveSecretParams and `password` of HistoryPasswordParams are
// secrets: a failed read of these methods is never described with the
// reader's message (read.h redacts it).
#ifndef TOVU_CONTROL_PARAMS_SETTINGS_H_
#define TOVU_CONTROL_PARAMS_SETTINGS_H_

#include <optional>
#include <string>

#include "base/json/value.h"
#include "control/params/common.h"

namespace tovu::control::params {

// save_secret, secrets.set.
struct SaveSecretParams {
  std::string name;   // the provider secret, a TOVU_ variable
  std::string value;  // its new value
  std::optional<std::string> expected_origin;  // the origin the client last saw
  bool operator==(const SaveSecretParams&) const = default;
};

// remove_secret, secrets.remove.
struct RemoveSecretParams {
  std::string name;
  std::optional<std::string> expected_origin;
  bool operator==(const RemoveSecretParams&) const = default;
};

// authorize_secret.
struct AuthorizeSecretParams {
  std::string name;
  bool operator==(const AuthorizeSecretParams&) const = default;
};

// clear_environment_override.
struct ClearEnvironmentOverrideParams {
  std::string variable;  // the TOVU_ variable whose override is cleared
  bool operator==(const ClearEnvironmentOverrideParams&) const = default;
};

// unlock_history, configure_history_password.
struct HistoryPasswordParams {
  std::string password;
  bool operator==(const HistoryPasswordParams&) const = default;
};

// update_settings.
struct UpdateSettingsParams {
  json::Value patch;  // any value, merged into the stored settings document
  bool operator==(const UpdateSettingsParams&) const = default;
};

// adopt_legacy_theme.
struct AdoptLegacyThemeParams {
  std::string theme;
  bool operator==(const AdoptLegacyThemeParams&) const = default;
};

const record::Table<SaveSecretParams>& save_secret_params_table();
const record::Table<RemoveSecretParams>& remove_secret_params_table();
const record::Table<AuthorizeSecretParams>& authorize_secret_params_table();
const record::Table<ClearEnvironmentOverrideParams>& clear_environment_override_params_table();
const record::Table<HistoryPasswordParams>& history_password_params_table();
const record::Table<UpdateSettingsParams>& update_settings_params_table();
const record::Table<AdoptLegacyThemeParams>& adopt_legacy_theme_params_table();

}  // namespace tovu::control::params

#endif  // TOVU_CONTROL_PARAMS_SETTINGS_H_
