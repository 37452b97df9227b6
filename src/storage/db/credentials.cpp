// The storage calls of the provider credentials: states, MiniMax states
// and keys, and the rebinding of the sources to their secrets.
#include <string>
#include <vector>

#include "base/json/value.h"
#include "base/text/unicode.h"
#include "domain/model/settings/settings.h"
#include "storage/config/overrides.h"
#include "storage/config_file.h"
#include "storage/db/config_change.h"
#include "storage/db/connection.h"
#include "storage/db/credentials/bindings.h"
#include "storage/db/credentials/minimax.h"
#include "storage/db/credentials/save.h"
#include "storage/db/credentials/state.h"
#include "storage/db/database.h"
#include "storage/db/mail_credentials.h"
#include "storage/db/revisions.h"
#include "storage/db/rows.h"
#include "storage/db/settings_store.h"
#include "storage/env_file/store.h"
#include "storage/secrets/minimax.h"

namespace tovu::storage::db {
namespace {

// Both texts answer a call made while config_files() gives no files. The second belongs to the
// rebinding of sources, the first to the other calls below.
constexpr std::string_view kProviderStorageUnavailable = "Managed provider storage unavailable";
constexpr std::string_view kCredentialStorageUnavailable = "Managed credential storage unavailable";

namespace speech_slot = domain::model::speech::slot;
using domain::model::speech::SpeechSettings;

// DISTINCT makes two webhook sources that share a variable yield its name once, so the rebinding
// handles each variable a single time. json_extract gives NULL for a missing path as well as for a
// JSON null, and the last condition drops both.
Result<std::vector<std::string>> token_variables(Connection& connection) {
  auto statement = Statement::prepare(connection,
                                      "SELECT DISTINCT json_extract(data,'$.config.token_env') FROM sources WHERE "
                                      "json_extract(data,'$.kind')='webhook' AND "
                                      "json_extract(data,'$.config.token_env') IS NOT NULL");
  if (!statement) return fail(std::move(statement.error()));
  return text_rows(*statement);
}

Result<bool> rebind_sources(Connection& connection, const config_file::ConfigFiles& files,
                            const std::optional<std::string>& operation_id) {
  // The names are gathered into a vector before the loop starts, so the updates below do not
  // disturb a query that is still being read.
  auto names = token_variables(connection);
  if (!names) return fail(std::move(names.error()));
  for (const std::string& name : *names) {
    if (auto rebound = credentials::refresh_source_bindings(connection, name, files.env()->get(name)); !rebound) {
      return fail(std::move(rebound.error()));
    }
    // Only an operation the operation store holds can own resources: the
    // start-up rebinding runs under a fresh identifier that has no row.
    if (auto linked = execute_bound(
            connection,
            "INSERT OR IGNORE INTO operation_resources(operation_id,kind,resource_id,relation) SELECT "
            "?1,'source',id,'affected' FROM sources WHERE json_extract(data,'$.kind')='webhook' AND "
            "json_extract(data,'$.config.token_env')=?2 AND ?1 IS NOT NULL AND "
            "EXISTS(SELECT 1 FROM control_operations WHERE id=?1)",
            {nullable(operation_id), name});
        !linked) {
      return fail(std::move(linked.error()));
    }
  }
  // The answer is that of the mail refresh alone; the webhook loop above reports only its
  // failures.
  return mail_credentials::refresh(connection, files, std::nullopt, std::nullopt);
}

Result<void> migrate_candidates(Connection& connection, const config_file::ConfigFiles& files,
                                const SpeechSettings& carried) {
  auto settings = files.settings();
  if (!settings) return fail(std::move(settings.error()));
  // The carried speech settings replace those read from the files, and the environment is then
  // applied on top of them. This leaves two versions to try: adjusted, which refers into settings,
  // and carried, which stays as it was passed in.
  settings->speech = carried;
  config::apply_file_environment(*settings, *files.env());
  const SpeechSettings& adjusted = settings->speech;
  // The slots chosen by the two versions come first, followed by the four fixed ones. The list is
  // not freed of duplicates: if both versions choose the same slot, it is visited twice.
  const std::string_view candidates[] = {credentials::minimax_slot(adjusted), credentials::minimax_slot(carried),
                                         speech_slot::minimax,               speech_slot::minimax_custom,
                                         speech_slot::minimax_cn,            speech_slot::minimax_global};
  for (const std::string_view slot : candidates) {
    auto variable = credentials::variable(slot);
    if (!variable) return fail(std::move(variable.error()));
    const std::optional<std::string> value = files.env()->file_value(*variable);
    // A slot whose variable is missing from the file or holds only white space has nothing to move
    // and is passed over.
    if (!value || text::trim(*value).empty()) continue;
    // Each value found is offered once under each version of the settings, so six filled slots
    // lead to twelve calls. The first failure ends the whole pass.
    for (const SpeechSettings* speech : {&adjusted, &carried}) {
      if (auto moved = credentials::migrate_minimax_candidate(connection, files, *speech, slot, *value); !moved) {
        return moved;
      }
    }
  }
  return {};
}

Result<json::Value> stamp_minimax(Connection& connection, const config_file::ConfigFiles& files,
                                  const std::string& url, const std::string& slot,
                                  credentials::Stamping stamping) {
  // The entry is looked up inside the transaction, next to the stamping that uses it. When there
  // is no entry, value and origin both stay empty and the slot is stamped all the same, so an
  // absent key gets a state too.
  auto stamped = transaction(connection, [&]() -> Result<credentials::SecretState> {
    auto entry = files.env()->minimax_entry(url);
    if (!entry) return fail(std::move(entry.error()));
    std::optional<std::string> value;
    std::optional<std::string> origin;
    if (*entry) {
      value = (*entry)->value;
      origin = (*entry)->origin;
    }
    return credentials::stamp(connection, files, slot, value, origin, stamping);
  });
  if (!stamped) return fail(std::move(stamped.error()));
  auto destination = secrets::minimax_origin(url);
  if (!destination) return fail(std::move(destination.error()));
  json::Value answer = stamped->to_value();
  // The origin is worked out from the URL and is not taken from the secret's state, so it is added
  // to the JSON form afterwards.
  answer["destination_origin"] = *destination;
  return answer;
}

// A client's read of credential states: stamped and stored, else, while
// the store takes no writes, with its stamps unstored (state.h); the store
// is marked as the refused write marks it.
template <class Read>
auto read_states(StoreHealth& health, Read read) -> decltype(read(credentials::Stamping::stored)) {
  auto stored = read(credentials::Stamping::stored);
  if (stored) return stored;
  const StoreFault fault = stored.error().store_fault;
  // Only a full or read-only store leads to a second read. Any other error goes back as it came,
  // because leaving the stamps unstored would not get round it.
  if (fault != StoreFault::no_space && fault != StoreFault::read_only) return stored;
  health.mark(fault);
  // This second result is final: if it fails too, its own error is what the caller sees.
  return read(credentials::Stamping::unstored);
}

// Steps 2 to 10 of a save inside the open transaction; the staged change of
// .env and the checkpoint of the files go to the caller, who publishes or
// takes them back.
Result<credentials::SecretState> save_in_transaction(Connection& connection,
                                                      const config_file::SharedConfigFiles& files,
                                                      const credentials::CredentialSave& save,
                                                      const std::string& variable,
                                                      std::optional<std::string_view> companion,
                                                      std::optional<env_file::Staged>& staged,
                                                      std::optional<ConfigChange>& change) {
  auto current = credentials::state(connection, *files, save.name);
  if (!current) return fail(std::move(current.error()));
  auto revision = revisions::current(connection, credentials::kRevisionKind, save.name);
  if (!revision) return fail(std::move(revision.error()));
  // The check applies only when the caller names a revision: with 4 expected and 5 current, the
  // save ends as a conflict. It stands before the staging, so a refused save leaves no change of
  // .env to undo, and before the blank test, so a blank save can conflict too.
  if (save.expected_revision && *save.expected_revision != *revision) {
    return fail(std::string(revisions::kConfigurationConflict));
  }
  if (current->origin == env_file::kProcessEnv) return fail("Credential is controlled by the launch environment");
  // A value that is present but blank, such as two spaces, means no change. The current state is
  // returned with a fresh settings revision, and settings sent along with it are not written
  // either.
  if (save.value && text::trim(*save.value).empty()) {
    auto settings_revision = settings_store::revision(connection);
    if (!settings_revision) return fail(std::move(settings_revision.error()));
    credentials::SecretState unchanged = current->state;
    unchanged.settings_revision = *settings_revision;
    return unchanged;
  }

  // An absent value is not the blank case above: it goes on from here as an empty string and is
  // staged like any other.
  const std::string value = save.value.value_or(std::string());
  std::optional<env_file::Companion> bound_origin;
  // The companion is written only when the credential has such a variable and the save names a
  // destination; with either one missing, the variable is staged alone.
  if (companion && save.destination_origin) {
    bound_origin = env_file::Companion{std::string(*companion), *save.destination_origin};
  }
  auto staging = files->env()->stage_change_with_companion(variable, current->value, value, bound_origin);
  if (!staging) return fail(std::move(staging.error()));
  // Handed to the caller at once, so that a failure in any later step can still be rolled back.
  staged.emplace(std::move(*staging));
  if (save.settings) {
    // The checkpoint must exist before save_settings_intent touches the file, since take_back
    // depends on it. A save without settings needs none.
    auto begun = ConfigChange::begin(files);
    if (!begun) return fail(std::move(begun.error()));
    change.emplace(std::move(*begun));
  }

  // The new value is passed in directly, as it is to the mail refresh below, because the staged
  // change is published only after the transaction has succeeded. Reading it back from the files
  // here could not be relied on to give the new value.
  auto stamped = credentials::stamp(connection, *files, save.name, value, std::string(env_file::kEnvFile));
  if (!stamped) return fail(std::move(stamped.error()));
  auto mail = mail_credentials::refresh(connection, *files, std::nullopt,
                                        mail_credentials::OverridePair{variable, value});
  if (!mail) return fail(std::move(mail.error()));
  auto settings_revision = settings_store::revision(connection);
  if (!settings_revision) return fail(std::move(settings_revision.error()));
  // The revision advances only when settings are saved too; a save of the credential alone reports
  // the one just read.
  if (save.settings) {
    settings_revision = settings_store::advance(connection, *settings_revision);
    if (!settings_revision) return fail(std::move(settings_revision.error()));
    if (auto stored =
            settings_store::store_fingerprint(connection, settings_store::effective(*save.settings, files.get()));
        !stored) {
      return fail(std::move(stored.error()));
    }
    // The file is written after the database steps, so an error in one of those leaves the
    // settings file untouched. wrote_config follows only a successful write.
    if (auto written = files->save_settings_intent(*save.settings, false); !written) {
      return fail(std::move(written.error()));
    }
    change->wrote_config();
  }
  stamped->settings_revision = *settings_revision;
  return stamped;
}

}  // namespace

boost::asio::awaitable<Result<json::Value>> Database::refresh(UnstoredStamps unstored) const {
  config_file::SharedConfigFiles files = config_files();
  if (!files) co_return fail(std::string(kProviderStorageUnavailable));
  auto work = [files, health = cells_.health, unstored](Connection& connection) {
    auto states = [&](credentials::Stamping stamping) {
      return credentials::provider_states(connection, *files, stamping);
    };
    // With refuse, a store that takes no writes gives the caller its error. Otherwise read_states
    // marks the store's health and answers with unstored stamps.
    if (unstored == UnstoredStamps::refuse) return states(credentials::Stamping::stored);
    return read_states(*health, states);
  };
  co_return co_await call(std::move(work));
}

boost::asio::awaitable<Result<bool>> Database::refresh_source_bindings(
    std::optional<std::string> operation_id) const {
  config_file::SharedConfigFiles files = config_files();
  if (!files) co_return fail(std::string(kCredentialStorageUnavailable));
  auto work = [files, operation_id = std::move(operation_id)](Connection& connection) {
    // The webhook bindings, their links to the operation and the mail refresh share one
    // transaction, so a failure part way does not leave some variables rebound and others not.
    return transaction(connection, [&] { return rebind_sources(connection, *files, operation_id); });
  };
  auto answer = co_await call(std::move(work));
  // The sources and the secrets they are bound to may now disagree.
  if (!answer) files->set_index_diverged();
  co_return answer;
}

boost::asio::awaitable<Result<void>> Database::migrate_minimax_candidates(SpeechSettings speech) const {
  config_file::SharedConfigFiles files = config_files();
  if (!files) co_return fail(std::string(kProviderStorageUnavailable));
  auto work = [files, speech = std::move(speech)](Connection& connection) {
    return migrate_candidates(connection, *files, speech);
  };
  co_return co_await call(std::move(work));
}

boost::asio::awaitable<Result<json::Value>> Database::minimax_state(std::string url) const {
  config_file::SharedConfigFiles files = config_files();
  if (!files) co_return fail(std::string(kProviderStorageUnavailable));
  // The slot is resolved before any work is queued, so a URL that has none fails without reaching
  // the database.
  auto slot = secrets::minimax_origin_slot(url);
  if (!slot) co_return fail(std::move(slot.error()));
  auto work = [files, health = cells_.health, url = std::move(url), slot = std::move(*slot)](Connection& connection) {
    return read_states(*health, [&](credentials::Stamping stamping) {
      return stamp_minimax(connection, *files, url, slot, stamping);
    });
  };
  co_return co_await call(std::move(work));
}

// Reads the environment store directly, with no database work and nothing to await. A missing or
// blank entry gives no value, while a failed lookup is an error. Trimming serves only that test: a
// key with spaces around it is returned with them.
Result<std::optional<std::string>> Database::minimax_secret(std::string_view url) const {
  const config_file::SharedConfigFiles& files = config_files();
  if (!files) return fail(std::string(kProviderStorageUnavailable));
  auto entry = files->env()->minimax_entry(url);
  if (!entry) return fail(std::move(entry.error()));
  if (!*entry || text::trim((*entry)->value).empty()) return std::nullopt;
  return std::move((*entry)->value);
}

boost::asio::awaitable<Result<credentials::SecretState>> Database::save_credential(
    credentials::CredentialSave save) const {
  auto variable = credentials::variable(save.name);
  if (!variable) co_return fail(std::move(variable.error()));
  const std::optional<std::string_view> companion = credentials::companion_variable(save.name);
  config_file::SharedConfigFiles files = config_files();
  if (!files) co_return fail(std::string(kProviderStorageUnavailable));
  // The size is counted in bytes and, like the control character test, applies to the value as
  // sent, before any trimming. A save without a value skips both tests.
  if (save.value && (save.value->size() > credentials::kMaxCredentialBytes || text::has_control(*save.value))) {
    co_return fail(std::string(credentials::kInvalidCredential));
  }
  auto work = [files, save = std::move(save), variable = std::move(*variable),
               companion](Connection& connection) -> Result<credentials::SecretState> {
    // Both live outside the transaction's closure because they are needed after it ends, when its
    // outcome decides between publishing and undoing. Either may still be empty then: a blank save
    // fills neither, and a save without settings fills only staged.
    std::optional<env_file::Staged> staged;
    std::optional<ConfigChange> change;
    auto saved = transaction(connection, [&] {
      return save_in_transaction(connection, files, save, variable, companion, staged, change);
    });
    if (saved) {
      // Publishing waits for the transaction to succeed, so .env does not take on a value whose
      // database state was given up.
      if (staged) staged->publish();
      return saved;
    }
    // The files are undone in the reverse order of their change, settings first and .env second.
    if (change) change->take_back();
    if (staged) {
      // If .env cannot be restored, the files are marked as out of step with the database. The
      // caller still receives the error that stopped the save, not the one from the rollback.
      if (auto undone = staged->rollback(); !undone) files->set_index_diverged();
    }
    return saved;
  };
  co_return co_await call(std::move(work));
}

}  // namespace tovu::storage::db
