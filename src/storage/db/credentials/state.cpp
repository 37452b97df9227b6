/*
 * Names, reads and stamps provider credentials. provider_states calls state for its listed names;
 * state looks up the variable's entry and hands value and origin to stamp, which turns them into a
 * fingerprint and a revision. A stored stamp that moves the revision also rebinds webhook sources,
 * so the new revision and the new token hashes belong in one transaction: provider_states opens
 * its own, while other callers of state and stamp bring theirs.
 */
#include "storage/db/credentials/state.h"

#include "base/text/unicode.h"
#include "domain/operation.h"
#include "domain/record/record.h"
#include "storage/config_file.h"
#include "storage/db/connection.h"
#include "storage/db/credentials/bindings.h"
#include "storage/db/mail_credentials.h"
#include "storage/db/revisions.h"
#include "storage/env_file/store.h"
#include "storage/secrets/names.h"
#include "storage/secrets/secrets.h"

namespace tovu::storage::db::credentials {

namespace record = domain::record;

// Built on the first call and then shared. Only settings_revision may be absent, and then its key
// is missing from the JSON instead of being null.
const record::Table<SecretState>& secret_state_table() {
  static const record::Table<SecretState> table{
      "SecretState",
      record::Unknown::skip,
      {record::required("configured", &SecretState::configured), record::required("origin", &SecretState::origin),
       record::required("revision", &SecretState::revision),
       record::optional("settings_revision", &SecretState::settings_revision).left_out_when_absent()}};
  return table;
}

json::Value SecretState::to_value() const { return record::to_value(*this, secret_state_table()); }

// The name must pass the list or the origin-slot test as well as environment_name, so a name that
// has a variable for some other use is refused with the same error as an unknown one.
Result<std::string> variable(std::string_view name) {
  static constexpr std::string_view kProviderNames[] = {"minimax",          "minimax_cn", "minimax_global",
                                                        "minimax_custom",   "summary",    "summary_fallback",
                                                        "tts_openai",       "calendar_ics"};
  bool known = secrets::is_origin_slot(name);
  for (const std::string_view provider : kProviderNames) known = known || name == provider;
  if (!known) return fail(std::string(kUnknownCredential));
  auto found = secrets::environment_name(name);
  if (!found) return fail(std::string(kUnknownCredential));
  return *found;
}

std::optional<std::string_view> companion_variable(std::string_view name) {
  if (name == "summary") return "TOVU_SUMMARY_API_KEY_ORIGIN";
  if (name == "summary_fallback") return "TOVU_SUMMARY_FALLBACK_API_KEY_ORIGIN";
  if (name == "tts_openai") return "TOVU_OPENAI_TTS_API_KEY_ORIGIN";
  return std::nullopt;
}

// The three places are fixed and a missing part is null: origin "x" without a value gives [key,
// "x", null], value "x" without an origin [key, null, "x"]. A missing value and an empty one
// differ too, so emptying a variable and deleting it are separate changes.
std::string credential_fingerprint(std::string_view revision_key, const std::optional<std::string>& origin,
                                   const std::optional<std::string>& value) {
  json::Value params = json::Value::array();
  params.push_back(revision_key);
  params.push_back(origin ? json::Value(*origin) : json::Value());
  params.push_back(value ? json::Value(*value) : json::Value());
  return domain::operation::fingerprint(kFingerprintKind, params);
}

Result<CurrentState> state(Connection& connection, const config_file::ConfigFiles& files, std::string_view name,
                           Stamping stamping) {
  auto name_variable = variable(name);
  if (!name_variable) return fail(std::move(name_variable.error()));
  CurrentState current;
  // Without an entry both stay unset and are still stamped, so a variable that disappears is
  // noticed as a change.
  if (auto entry = files.env()->entry(*name_variable)) {
    current.value = std::move(entry->value);
    current.origin = std::move(entry->origin);
  }
  auto stamped = stamp(connection, files, name, current.value, current.origin, stamping);
  if (!stamped) return fail(std::move(stamped.error()));
  current.state = std::move(*stamped);
  return current;
}

Result<SecretState> stamp(Connection& connection, const config_file::ConfigFiles& files, std::string_view name,
                          const std::optional<std::string>& value, const std::optional<std::string>& origin,
                          Stamping stamping) {
  const std::string fingerprint = credential_fingerprint(files.revision_key(), origin, value);
  // Must be read before the stamp, which may advance it; comparing the two is how a change is
  // noticed below.
  auto before = revisions::current(connection, kRevisionKind, name);
  if (!before) return fail(std::move(before.error()));
  const bool stored = stamping == Stamping::stored;
  auto after = stored ? revisions::fingerprint(connection, kRevisionKind, name, fingerprint)
                      : revisions::fingerprint_unstored(connection, kRevisionKind, name, fingerprint);
  if (!after) return fail(std::move(after.error()));
  // A change of origin or revision key alone moves the revision too, and then rebinds with the
  // same value. An unset value is passed on as unset, not as blank, since that decides which
  // sources are cleared.
  if (stored && *after != *before) {
    auto name_variable = variable(name);
    if (!name_variable) return fail(std::move(name_variable.error()));
    if (auto rebound = refresh_source_bindings(connection, *name_variable, value); !rebound) {
      return fail(std::move(rebound.error()));
    }
  }
  SecretState answer;
  answer.configured = value && !text::trim(*value).empty();
  // The launch environment is named even when its value is blank: configured is then false with
  // origin "process_env". A blank value from the file gives "missing", the same as no entry.
  if (origin == secrets::kProcessEnv) {
    answer.origin = secrets::kProcessEnv;
  } else {
    answer.origin = answer.configured ? secrets::kEnvFile : secrets::kMissing;
  }
  answer.revision = *after;
  return answer;
}

Result<json::Value> provider_states(Connection& connection, const config_file::ConfigFiles& files,
                                    Stamping stamping) {
  static constexpr std::string_view kStateNames[] = {"minimax",    "minimax_cn", "minimax_global",
                                                     "minimax_custom", "tts_openai", "summary",
                                                     "summary_fallback", "calendar_ics"};
  // A failure at one credential gives up the whole answer, so a caller gets either all the listed
  // states or an error.
  return transaction(connection, [&]() -> Result<json::Value> {
    bool mail_changed = false;
    if (stamping == Stamping::stored) {
      auto refreshed = mail_credentials::refresh(connection, files, std::nullopt, std::nullopt);
      if (!refreshed) return fail(std::move(refreshed.error()));
      mail_changed = *refreshed;
    }
    json::Value answer = json::Value::object();
    answer["_mail_changed"] = mail_changed;
    for (const std::string_view name : kStateNames) {
      auto current = state(connection, files, name, stamping);
      if (!current) return fail(std::move(current.error()));
      answer[name] = current->state.to_value();
    }
    return answer;
  });
}

}  // namespace tovu::storage::db::credentials
