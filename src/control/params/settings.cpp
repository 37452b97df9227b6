/*
 * Builds the tables that read the parameters of the settings, secrets and history methods. Each
 * function keeps its table in a local static, so it is built once, on first use, and the returned
 * reference stays valid for later calls. The tables refuse unknown keys, so a new struct member
 * can be sent by clients only after it has an entry here.
 */
#include "control/params/settings.h"

#include "domain/record/table.h"

namespace tovu::control::params {

const record::Table<SaveSecretParams>& save_secret_params_table() {
  using P = SaveSecretParams;
  // expected_origin may be left out and then stays empty, which the handler can tell apart from an
  // origin sent as an empty string.
  static const record::Table<P> table{"Params", record::Unknown::refuse, {
      record::required("name", &P::name),
      record::required("value", &P::value),
      record::optional("expected_origin", &P::expected_origin)}};
  return table;
}

const record::Table<RemoveSecretParams>& remove_secret_params_table() {
  using P = RemoveSecretParams;
  static const record::Table<P> table{"Params", record::Unknown::refuse, {
      record::required("name", &P::name),
      record::optional("expected_origin", &P::expected_origin)}};
  return table;
}

const record::Table<AuthorizeSecretParams>& authorize_secret_params_table() {
  using P = AuthorizeSecretParams;
  static const record::Table<P> table{"Params", record::Unknown::refuse, {
      record::required("name", &P::name)}};
  return table;
}

const record::Table<ClearEnvironmentOverrideParams>& clear_environment_override_params_table() {
  using P = ClearEnvironmentOverrideParams;
  static const record::Table<P> table{"Params", record::Unknown::refuse, {
      record::required("variable", &P::variable)}};
  return table;
}

const record::Table<HistoryPasswordParams>& history_password_params_table() {
  using P = HistoryPasswordParams;
  static const record::Table<P> table{"Params", record::Unknown::refuse, {
      record::required("password", &P::password)}};
  return table;
}

const record::Table<UpdateSettingsParams>& update_settings_params_table() {
  using P = UpdateSettingsParams;
  // `patch` must be present, but its member is a json::Value, so this table puts no condition on
  // what it contains.
  static const record::Table<P> table{"Params", record::Unknown::refuse, {
      record::required("patch", &P::patch)}};
  return table;
}

const record::Table<AdoptLegacyThemeParams>& adopt_legacy_theme_params_table() {
  using P = AdoptLegacyThemeParams;
  static const record::Table<P> table{"Params", record::Unknown::refuse, {
      record::required("theme", &P::theme)}};
  return table;
}

}  // namespace tovu::control::params
