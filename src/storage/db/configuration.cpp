/*
 * Saves, deletes and reconciles sources so that the `sources` table and the configuration files
 * change together. Database::save_source and Database::delete_source check and collect what the
 * request needs, then pass a FileSave or FileDelete to call(), which runs it with the Connection;
 * without configuration files they take a database-only path. Both file paths run inside
 * config_transaction and write the rows before the files, so that a failure rolls back the rows
 * and take_back restores the files. Database::open_configuration seeds the files from the
 * database, attaches them and runs sync_sources, which makes the table follow the files.
 */
#include "storage/db/configuration.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/context/context.h"
#include "base/text/unicode.h"
#include "domain/model/clock.h"
#include "domain/model/jobs/job.h"
#include "domain/model/jobs/source.h"
#include "domain/notification_policy/source_config.h"
#include "storage/config/source_variables.h"
#include "storage/config_file.h"
#include "storage/config_file/sources.h"
#include "storage/db/automation.h"
#include "storage/db/briefings.h"
#include "storage/db/config_change.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/job_rows.h"
#include "storage/db/jobs_store.h"
#include "storage/db/mail_credentials.h"
#include "storage/db/mail_drafts.h"
#include "storage/db/notification_policy.h"
#include "storage/db/operations.h"
#include "storage/db/reminders.h"
#include "storage/db/revisions.h"
#include "storage/db/rows.h"
#include "storage/db/sources.h"
#include "storage/db/tokens.h"
#include "storage/env_file/store.h"

namespace tovu::storage::db::configuration {

namespace {

using domain::model::jobs::Source;

// The pointer leads into the source's own config, so it is good only while `source` lives
// unchanged. A missing key and a member that is not text both give nullptr.
const std::string* config_text(const Source& source, std::string_view key) {
  const json::Value* member = source.config.find(key);
  return member != nullptr ? member->as_string() : nullptr;
}

// Only the exact text "reference" counts; a missing mode or any other text makes the token a
// managed one.
bool is_referenced(const Source& source) {
  const std::string* mode = config_text(source, "token_mode");
  return mode != nullptr && *mode == "reference";
}

std::optional<std::string> token_env(const Source& source) {
  const std::string* name = config_text(source, "token_env");
  return name != nullptr ? std::optional<std::string>(*name) : std::nullopt;
}

// The hash of a token value; none for a value that is blank.
std::optional<std::string> hash_of(const std::optional<std::string>& value) {
  // Blankness is judged on the trimmed value, but token_hash receives the value as it was given,
  // surrounding spaces included.
  if (!value || text::trim(*value).empty()) return std::nullopt;
  return token_hash(*value);
}

// What a save does with the source's token.
struct TokenDecision {
  // No hash together with `replace` clears the row's hash; no hash without it keeps the stored
  // one.
  std::optional<std::string> hash;
  bool replace = false;
};

// ?4 is TokenDecision::replace. With 1 the row takes ?2 even when that is NULL; with 0 a NULL ?2
// leaves the row alone. For a stored hash 'a' and a NULL ?2, the row ends with NULL for ?4=1 and
// with 'a' for ?4=0.
constexpr std::string_view kSaveUpsert =
    "INSERT INTO sources(id,token_hash,data) VALUES(?1,?2,?3) ON CONFLICT(id) DO UPDATE SET "
    "token_hash=CASE WHEN ?4 THEN excluded.token_hash ELSE "
    "COALESCE(excluded.token_hash,sources.token_hash) END,data=excluded.data";
// The files win in a reconcile, so the row takes the given hash unconditionally, a NULL one
// included.
constexpr std::string_view kSyncUpsert =
    "INSERT INTO sources(id,token_hash,data) VALUES(?1,?2,?3) ON CONFLICT(id) DO UPDATE SET "
    "token_hash=excluded.token_hash,data=excluded.data";

// What a saved or reconciled source does to its neighbours, once its row
// is written.
Result<void> after_write(Connection& connection, const config_file::ConfigFiles& files,
                         const std::optional<Source>& stored, const Source& source) {
  // The three steps run after the upsert and stop at the first failure; the caller's transaction
  // then undoes the row along with them.
  if (auto reconciled = notification_policy::reconcile(connection, stored, source); !reconciled) {
    return reconciled;
  }
  if (auto recorded = mail_credentials::record(connection, files, source); !recorded) {
    return recorded;
  }
  return sources::after_disabled(connection, source);
}

// The file-configured save, on the database thread.
struct FileSave {
  Source source;
  std::optional<std::string> token;
  std::optional<std::string> operation;
  std::optional<std::uint64_t> expected;
  config_file::SharedConfigFiles files;
  // Set by save_source from is_referenced of the normalized source; decide and write rely on it
  // agreeing with the source's `token_mode`.
  bool referenced = false;

  Result<Source> operator()(Connection& connection) {
    auto change = ConfigChange::begin(files);
    if (!change) return fail(std::move(change.error()));
    // Before the transaction: the intent stays linked when the save fails.
    if (auto linked = operations::link(connection, operation, "source", source.id, "intent");
        !linked) {
      return fail(std::move(linked.error()));
    }
    // Two results are nested here: the outer one decides the transaction, the inner one is the
    // answer to the caller. An outer failure rolls back and takes the files back, while an inner
    // failure travels inside an outer success and is committed. kept folds the two into the one
    // Result that the call returns.
    return kept(config_transaction(connection, *change, [&]() -> Result<Result<Source>> {
      if (auto refreshed = mail_credentials::refresh(connection, *files, source.id, std::nullopt);
          !refreshed) {
        return fail(std::move(refreshed.error()));
      }
      // A conflict commits what the refresh wrote.
      if (auto checked = revisions::check(connection, "source", source.id, expected); !checked) {
        // in_place wraps the failure in an outer success. Returning fail(...) directly would make
        // it the outer failure and roll the refresh back.
        return Result<Result<Source>>(std::in_place, fail(std::move(checked.error())));
      }
      auto written = write(connection, *change);
      if (!written) return fail(std::move(written.error()));
      return Result<Result<Source>>(std::in_place, std::move(*written));
    }));
  }

  // Steps after the revision check; a failure rolls everything back.
  Result<Source> write(Connection& connection, ConfigChange& change) {
    // A variable the document refuses (another source's, say) is refused
    // before the rows, whose unique token hash would refuse it less clearly.
    if (auto checked = files->check_source(source); !checked) return fail(std::move(checked.error()));
    // Read before the upsert overwrites the row: decide compares the old token settings with the
    // new ones, and after_write needs the old source too.
    auto stored = sources::stored(connection, source.id);
    if (!stored) return fail(std::move(stored.error()));
    // decide also sets the token hint on `source`, so it has to run before to_text() serializes
    // the source for the row and before save_source writes it to the file.
    const TokenDecision token_decision = decide(*stored);
    std::optional<std::string> token_change;
    // Three states go to revisions::source: no value when the token is untouched, empty text when
    // it is replaced by none, and the new hash otherwise.
    if (token_decision.replace) token_change = token_decision.hash.value_or(std::string());
    // This view points into token_change, which must stay alive and unchanged until
    // revisions::source has returned.
    const std::optional<std::string_view> change_view =
        token_change ? std::optional<std::string_view>(*token_change) : std::nullopt;
    if (auto revised = revisions::source(connection, source, change_view, expected); !revised) {
      return fail(std::move(revised.error()));
    }
    if (auto written = execute_bound(connection, kSaveUpsert,
                                     {source.id, nullable(token_decision.hash), source.to_text(),
                                      std::int64_t{token_decision.replace ? 1 : 0}});
        !written) {
      return fail(std::move(written.error()));
    }
    if (auto after = after_write(connection, *files, *stored, source); !after) {
      return fail(std::move(after.error()));
    }
    if (auto linked = operations::link(connection, operation, "source", source.id, "result");
        !linked) {
      return fail(std::move(linked.error()));
    }
    // The files come after the rows, so a refused row leaves no file change to take back.
    if (!referenced && token) {
      auto undo = files->env()->compare_change_with_undo(config_file::token_variable(source.id),
                                                         std::nullopt, *token);
      if (!undo) return fail(std::move(undo.error()));
      // Recorded directly after the write, because take_back can undo only what `change` has been
      // told of.
      change.wrote_environment(std::move(*undo));
    }
    if (auto saved = files->save_source(source); !saved) return fail(std::move(saved.error()));
    change.wrote_config();
    // An untouched token leaves security.json as it is. A switch from a managed token to a
    // referenced one has `replace` and `referenced` both true, so it takes the else branch and
    // drops the managed hash.
    if (token_decision.replace) {
      if (token_decision.hash && !referenced) {
        auto security = files->save_token_hash(source.id, *token_decision.hash);
        if (!security) return fail(std::move(security.error()));
        change.wrote_security(std::move(*security));
      } else {
        // The token was replaced by none of the service's own: the hash of
        // the old one must not come back from security.json.
        auto removed = files->remove_token_hash(source.id);
        if (!removed) return fail(std::move(removed.error()));
        if (*removed) change.wrote_security(std::move(**removed));
      }
    }
    return source;
  }

  // Decides whether this save replaces the token and which hash results. Example: the stored
  // source names variable A, the new one names B, B is unset and no token is given. The names
  // differ, so `replace` is true; there is no value to hash, so `hash` is empty and kSaveUpsert
  // clears the row's hash.
  TokenDecision decide(const std::optional<Source>& stored) {
    const std::optional<std::string> variable = token_env(source);
    const std::optional<std::string> value =
        variable ? files->env()->get(*variable) : std::nullopt;
    // A source saved for the first time has nothing to compare with, so the comparison alone never
    // makes it a replacement.
    bool reference_change = false;
    if (stored) {
      reference_change = token_env(*stored) != variable || is_referenced(*stored) != referenced;
    }
    TokenDecision decision;
    decision.replace = reference_change || value.has_value() || token.has_value() || referenced;
    // The given token goes before the variable's value. For a managed token save_source has
    // already pointed `token_env` at the managed variable, but `.env` is written only later in
    // write, so the value read above may still be the old token.
    const std::optional<std::string>& hashed = token ? token : value;
    decision.hash = hash_of(hashed);
    if (decision.replace) {
      // `*hashed` is read only when a hash exists, which hash_of gives only for a present,
      // non-blank value. Without a replacement the hint that came with `source` stays.
      source.token_hint = decision.hash ? sources::token_hint(*hashed) : std::nullopt;
    }
    return decision;
  }
};

// The file-configured delete, on the database thread.
struct FileDelete {
  std::string id;
  std::optional<std::uint64_t> expected;
  config_file::SharedConfigFiles files;

  Result<void> operator()(Connection& connection) {
    // Taken before the transaction, so the checkpoint holds the files as they were before any step
    // of this delete.
    auto change = ConfigChange::begin(files);
    if (!change) return fail(std::move(change.error()));
    return kept(config_transaction(connection, *change, [&]() -> Result<Result<void>> {
      if (auto refreshed = mail_credentials::refresh(connection, *files, id, std::nullopt);
          !refreshed) {
        return fail(std::move(refreshed.error()));
      }
      // A conflict commits what the refresh wrote.
      if (auto checked = revisions::check(connection, "source", id, expected); !checked) {
        return Result<Result<void>>(std::in_place, fail(std::move(checked.error())));
      }
      if (auto removed = remove(connection, *change); !removed) {
        return fail(std::move(removed.error()));
      }
      return Result<Result<void>>(std::in_place);
    }));
  }

  Result<void> remove(Connection& connection, ConfigChange& change) {
    auto stored = sources::stored(connection, id);
    if (!stored) return fail(std::move(stored.error()));
    // A source without a row is no error: there is no draft to remember, and the steps below still
    // run, so the files lose their entries as well.
    if (*stored) {
      if (auto remembered = mail_drafts::remember_active(connection, *files, **stored);
          !remembered) {
        return remembered;
      }
    }
    if (auto advanced = revisions::deleted(connection, "source", id, expected); !advanced) {
      return advanced;
    }
    // The rows go before config.toml: as long as delete_source has not succeeded, no file change
    // is recorded that would have to be taken back.
    if (auto removed = remove_source(connection, id); !removed) return removed;
    if (auto written = files->delete_source(id); !written) return fail(std::move(written.error()));
    change.wrote_config();
    auto forgotten = files->remove_token_hash(id);
    if (!forgotten) return fail(std::move(forgotten.error()));
    if (*forgotten) change.wrote_security(std::move(**forgotten));
    return {};
  }
};

// The hash a reconciled source's row takes: its variable's value, else
// none for a referenced token, else what security.json holds.
std::optional<std::string> reconciled_hash(const Source& source, const env_file::EnvStore& env,
                                           const std::map<std::string, std::string>& hashes) {
  if (const std::optional<std::string> variable = token_env(source)) {
    // A variable that is set settles the hash even when its value is blank: hash_of then gives
    // none, and security.json is not asked.
    if (std::optional<std::string> value = env.get(*variable)) return hash_of(value);
  }
  // Stops a referenced source whose variable is unset from falling back to a hash that
  // security.json may hold for the same id.
  if (is_referenced(source)) return std::nullopt;
  auto found = hashes.find(source.id);
  if (found == hashes.end()) return std::nullopt;
  return found->second;
}

Result<std::vector<std::string>> stored_ids(Connection& connection) {
  auto statement = Statement::prepare(connection, "SELECT id FROM sources");
  if (!statement) return fail(std::move(statement.error()));
  return text_rows(*statement);
}

Result<void> reconcile_sources(Connection& connection, const config_file::ConfigFiles& files,
                               std::vector<Source> configured,
                               const std::map<std::string, std::string>& hashes) {
  // The ids are read into memory first, so that no SELECT over `sources` is open while the loop
  // below deletes from it.
  auto ids = stored_ids(connection);
  if (!ids) return fail(std::move(ids.error()));
  if (auto refreshed = mail_credentials::refresh(connection, files, std::nullopt, std::nullopt);
      !refreshed) {
    return fail(std::move(refreshed.error()));
  }
  // Removals come before the upserts because token hashes are unique among the rows. When the file
  // renames source `a` to `b` and keeps its token, the row of `a` has to be gone before `b` can
  // take the same hash.
  for (const std::string& id : *ids) {
    const bool listed = std::ranges::any_of(
        configured, [&](const Source& source) { return source.id == id; });
    if (id == "local-ui" || listed) continue;
    if (auto advanced = revisions::deleted(connection, "source", id, std::nullopt); !advanced) {
      return advanced;
    }
    if (auto removed = remove_source(connection, id); !removed) return removed;
  }
  for (Source& source : configured) {
    auto stored = sources::stored(connection, source.id);
    if (!stored) return fail(std::move(stored.error()));
    const std::optional<std::string> hash = reconciled_hash(source, *files.env(), hashes);
    // Unlike a save, a reconcile states the token for each configured source: empty text stands
    // for none, and the "untouched" state is not used. No revision is expected either, since no
    // request stands behind it.
    const std::string token_change = hash.value_or(std::string());
    if (auto revised = revisions::source(connection, source, std::string_view(token_change),
                                         std::nullopt);
        !revised) {
      return fail(std::move(revised.error()));
    }
    if (auto written =
            execute_bound(connection, kSyncUpsert, {source.id, nullable(hash), source.to_text()});
        !written) {
      return written;
    }
    if (auto after = after_write(connection, files, *stored, source); !after) return after;
  }
  return {};
}

}  // namespace

// Opens no transaction itself. The first step that fails returns, and the steps done before it are
// left for the caller's transaction to roll back.
Result<void> remove_source(Connection& connection, std::string_view id) {
  const std::string key = std::string(id);
  if (auto draft =
          execute(connection, "DELETE FROM meta WHERE key=?1", {mail_drafts::draft_key(key)});
      !draft) {
    return draft;
  }
  if (auto cancelled = reminders::cancel_source(connection, key); !cancelled) return cancelled;
  if (auto dispatches = automation::cancel_pending(connection, std::nullopt, key); !dispatches) {
    return dispatches;
  }
  if (auto row = execute(connection, "DELETE FROM sources WHERE id=?1", {key}); !row) return row;
  return cancel_open_jobs(connection, key, kSourceDeleted);
}

Result<void> cancel_open_jobs(Connection& connection, std::string_view id, std::string_view reason) {
  // The open jobs are collected before the first one is rewritten, so changing a status does not
  // disturb the query that found them.
  auto open = jobs_store::active_jobs_of_source(connection, id);
  if (!open) return fail(std::move(open.error()));
  for (domain::model::jobs::Job& job : *open) {
    job.status = "cancelled";
    job.wait_reason = std::string(reason);
    job.updated_at = domain::model::now_ms();
    if (auto written = write_job(connection, job); !written) return written;
  }
  // Runs even when the source had no open job.
  return briefings::invalidate_source(connection, id);
}

}  // namespace tovu::storage::db::configuration

namespace tovu::storage::db {

using domain::model::jobs::Source;

boost::asio::awaitable<Result<Source>> Database::save_source(
    Source source, std::optional<std::string> token) const {
  using namespace configuration;
  if (auto options = domain::notification_policy::validate_config(source); !options) {
    co_return fail(std::move(options.error()));
  }
  // The operation and the expected revision are read here and travel with the work as plain
  // values. This has to happen before `source` is moved, because its id is the key of the lookup.
  std::optional<std::string> operation = context::operation_id();
  const std::optional<std::uint64_t> expected =
      context::expected_configuration("source", source.id);
  // Whatever sensitivity the caller sent, "normal" is what gets stored.
  source.sensitivity = "normal";
  const config_file::SharedConfigFiles& files = config_files();
  if (!files) {
    if (auto variables = config::check_source_variables(source); !variables) {
      co_return fail(std::move(variables.error()));
    }
    // The work receives only the hash; the token itself is not passed on to the database-only
    // save.
    std::optional<std::string> hash = token ? std::optional<std::string>(token_hash(*token))
                                            : std::nullopt;
    auto work = [source = std::move(source), hash = std::move(hash), expected,
                 operation = std::move(operation)](Connection& connection) mutable {
      return sources::save_database_only(connection, std::move(source), hash, expected, operation);
    };
    co_return co_await call(std::move(work));
  }

  // Normalizes the single source as a list of one. It comes before the variable check and
  // is_referenced, so that both judge the form that is going to be written.
  config_file::normalize_sources(std::span<Source>(&source, 1));
  if (auto variables = config::check_source_variables(source); !variables) {
    co_return fail(std::move(variables.error()));
  }
  const bool referenced = is_referenced(source);
  if (token) {
    const std::optional<std::string> variable = token_env(source);
    if (referenced) {
      if (!variable) co_return fail(std::string(kReferenceMissing));
      // A referenced token can only be confirmed, not set: the given text must equal the
      // variable's current value. An unset variable compares unequal and is refused too.
      if (files->env()->get(*variable) != token) co_return fail(std::string(kReferenceMismatch));
    } else {
      // Writing `.env` would not change a value that comes from the process environment, so the
      // save is refused before any write.
      if (variable && files->env()->origin(*variable) == env_file::kProcessEnv) {
        co_return fail(std::string(kTokenFromProcess));
      }
      if (source.config.is_null()) source.config = json::Value::object();
      // A config that cannot hold the variable is refused before anything is written.
      if (!source.config.is_object()) co_return fail(std::string(config_file::kSourceInvalid));
      // The managed variable takes the place of whatever `token_env` named before. If the stored
      // source named another one, decide sees the difference as a reference change.
      source.config["token_env"] = config_file::token_variable(source.id);
    }
  }
  // The braces fill FileSave by position, so this list has to follow the order of its fields.
  FileSave work{std::move(source), std::move(token), std::move(operation), expected, files,
                referenced};
  co_return co_await call(std::move(work));
}

boost::asio::awaitable<Result<void>> Database::delete_source(std::string id) const {
  const std::optional<std::uint64_t> expected = context::expected_configuration("source", id);
  if (const config_file::SharedConfigFiles& files = config_files()) {
    configuration::FileDelete work{std::move(id), expected, files};
    co_return co_await call(std::move(work));
  }
  // Without files there is no credential refresh to keep, so a plain Result is enough: a revision
  // conflict rolls the transaction back and is the answer.
  auto work = [id = std::move(id), expected](Connection& connection) -> Result<void> {
    return transaction(connection, [&]() -> Result<void> {
      auto current = revisions::check(connection, "source", id, expected);
      if (!current) return fail(std::move(current.error()));
      auto next = revisions::bump(connection, "source", id, *current);
      if (!next) return fail(std::move(next.error()));
      return configuration::remove_source(connection, id);
    });
  };
  co_return co_await call(std::move(work));
}

boost::asio::awaitable<Result<void>> configuration::cancel_retired_source_jobs(const Database& db, std::string id) {
  auto work = [id = std::move(id)](Connection& connection) -> Result<void> {
    return transaction(connection, [&]() -> Result<void> {
      auto data = query_text(connection, "SELECT data FROM sources WHERE id=?1", {id});
      if (!data) return fail(std::move(data.error()));
      // Holds unless a row is found below: a missing row means that the source is gone. A row that
      // cannot be parsed fails the call and cancels nothing.
      std::string_view reason = configuration::kSourceDeleted;
      if (*data) {
        auto source = Source::from_text(**data);
        if (!source) return fail(std::move(source.error()));
        // Enabled again meanwhile: its jobs stay.
        if (source->enabled) return {};
        reason = configuration::kSourceDisabled;
      }
      return configuration::cancel_open_jobs(connection, id, reason);
    });
  };
  co_return co_await db.call(std::move(work));
}

boost::asio::awaitable<Result<void>> Database::open_configuration(std::filesystem::path data_dir,
                                                                std::shared_ptr<env_file::EnvStore> env) {
  // The order of the steps matters: the seed is collected in full before ConfigFiles::open takes
  // it, and the files are attached before sync_sources, which does nothing while none are
  // attached.
  config_file::ConfigFiles::Seed seed;
  auto settings = co_await load_settings();
  if (!settings) co_return fail(std::move(settings.error()));
  seed.settings = std::move(*settings);
  auto all = co_await sources();
  if (!all) co_return fail(std::move(all.error()));
  seed.sources = std::move(*all);
  auto hash = co_await meta_value(std::string(kHistoryPasswordHashKey));
  if (!hash) co_return fail(std::move(hash.error()));
  seed.history_password_hash = std::move(*hash);
  auto hashes = co_await source_token_hashes();
  if (!hashes) co_return fail(std::move(hashes.error()));
  seed.source_token_hashes = std::move(*hashes);
  auto files = config_file::ConfigFiles::open(data_dir, std::move(seed), std::move(env));
  if (!files) co_return fail(std::move(files.error()));
  attach_config_files(std::move(*files));
  co_return co_await sync_sources();
}

boost::asio::awaitable<Result<void>> Database::sync_sources() const {
  auto work = [files = config_files()](Connection& connection) -> Result<void> {
    if (!files) return {};
    // Serves here as the source of the parsed document; this call does not restore from it.
    auto checkpoint = files->checkpoint();
    if (!checkpoint) return fail(std::move(checkpoint.error()));
    auto hashes = files->token_hashes();
    if (!hashes) return fail(std::move(hashes.error()));
    // A source of the file may not newly bind a provider key or a setting as
    // its token or password, even when the file was edited by hand. A source
    // the index already holds with the same variable is left as it is, so an
    // installation from before this check still starts.
    for (const Source& source : checkpoint->document.sources) {
      auto stored = sources::stored(connection, source.id);
      if (!stored) return fail(std::move(stored.error()));
      if (*stored && config::same_source_variable(**stored, source)) continue;
      if (auto variables = config::check_source_variables(source); !variables) return variables;
    }
    // By now the variables of all configured sources have been checked, so a refused one ends the
    // call before the table is touched.
    return transaction(connection, [&]() -> Result<void> {
      return configuration::reconcile_sources(connection, *files,
                                              std::move(checkpoint->document.sources), *hashes);
    });
  };
  co_return co_await call(std::move(work));
}

}  // namespace tovu::storage::db
