// Provider credentials as the database keeps track of them: a revision per
// credential that advances exactly when its value or origin (or the
// installation's revision key) changes, noticed through a fingerprint.
//
// Provider credentials: minimax, minimax_cn, minimax_global,
// minimax_custom, the per-origin MiniMax slots, summary, summary_fallback,
// tts_openai and calendar_ics, each with the variable of secrets/names.h
// (mail passwords are not provider credentials). summary, summary_fallback
// and tts_openai keep the service origin their key is bound to in a
// companion variable, written together with the key.
//
// The fingerprint is domain::operation::fingerprint("credential.v1",
// [revision key, origin or null, value or null]); the revision is the
// configuration revision of kind "credential" and the credential's name.
// Reading a state stamps it: a value changed outside the service advances
// the revision at the next read and rebinds the webhook sources that take
// their token from its variable (bindings.h). The helpers run inside the
// caller's transaction. No message carries a value.
//
// A read may also leave its stamps unstored (Stamping::unstored), for a
// client's read while the store takes no writes: it writes nothing and
// answers each state with the revision its stamp would hold, the one the
// next stored stamp gives it, so a save based on it is not refused as a
// conflict. Nothing is rebound and no mail binding is refreshed then.
#ifndef TOVU_STORAGE_DB_CREDENTIALS_STATE_H_
#define TOVU_STORAGE_DB_CREDENTIALS_STATE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json/value.h"

namespace tovu::domain::record {
template <class R>
class Table;
}  // namespace tovu::domain::record

namespace tovu::storage::config_file {
class ConfigFiles;
}  // namespace tovu::storage::config_file

namespace tovu::storage::db {
class Connection;
}  // namespace tovu::storage::db

namespace tovu::storage::db::credentials {

inline constexpr std::string_view kUnknownCredential = "Unknown provider credential";
inline constexpr std::string_view kRevisionKind = "credential";
inline constexpr std::string_view kFingerprintKind = "credential.v1";

// What a client sees of a provider credential.
struct SecretState {
  bool configured = false;  // a value that is not blank
  std::string origin;       // "process_env", "env_file" or "missing"
  std::uint64_t revision = 0;
  std::optional<std::uint64_t> settings_revision;  // the save call's answer only; left out when absent

  json::Value to_value() const;

  bool operator==(const SecretState&) const = default;
};

const domain::record::Table<SecretState>& secret_state_table();

// The variable of a provider credential, else "Unknown provider credential".
Result<std::string> variable(std::string_view name);
// The companion origin variable of summary, summary_fallback and tts_openai.
std::optional<std::string_view> companion_variable(std::string_view name);

std::string credential_fingerprint(std::string_view revision_key, const std::optional<std::string>& origin,
                                   const std::optional<std::string>& value);

enum class Stamping { stored, unstored };

// A state with the value and origin it was made from.
struct CurrentState {
  SecretState state;
  std::optional<std::string> value;
  std::optional<std::string> origin;
};

// The credential's entry in the environment store (launch environment
// first), stamped.
Result<CurrentState> state(Connection& connection, const config_file::ConfigFiles& files, std::string_view name,
                           Stamping stamping = Stamping::stored);

// Stamps the fingerprint of `value` and `origin` (advancing the revision
// when it changed, and then rebinding the webhook sources of the variable)
// and answers the state.
Result<SecretState> stamp(Connection& connection, const config_file::ConfigFiles& files, std::string_view name,
                          const std::optional<std::string>& value, const std::optional<std::string>& origin,
                          Stamping stamping = Stamping::stored);

// The body of the states call (Database::refresh), for the storage calls
// that send it themselves: in one transaction of its own, refreshes the
// mail bindings and answers {"_mail_changed": bool, name: state...} for the
// eight provider credentials ("_mail_changed" false when unstored).
Result<json::Value> provider_states(Connection& connection, const config_file::ConfigFiles& files,
                                    Stamping stamping = Stamping::stored);

}  // namespace tovu::storage::db::credentials

#endif  // TOVU_STORAGE_DB_CREDENTIALS_STATE_H_
