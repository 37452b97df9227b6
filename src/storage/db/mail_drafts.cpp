/*
 * Keeps mail setup attempts, drafts and owned credentials in the attempts table, in `meta` rows
 * under the draft prefix, and in an ownership table. The free functions take a connection and
 * leave transactions to their callers, apart from the clean-up, which opens one per collected row
 * because each removal from .env is paired with its own commit. An ownership row goes from 'owned'
 * to 'collected' or 'external', and remember_active can make it 'owned' again. The Database
 * members at the end pack their arguments into a closure and hand it on to run against the
 * connection.
 */
#include "storage/db/mail_drafts.h"

#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "base/context/context.h"
#include "base/json/value.h"
#include "base/log.h"
#include "base/uuid.h"
#include "domain/model/clock.h"
#include "domain/operation.h"
#include "domain/model/jobs/source.h"
#include "storage/config_file.h"
#include "storage/env_file/store.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/operations.h"
#include "storage/db/queries/counts_cache.h"
#include "storage/db/rows.h"
#include "storage/db/store_stamp.h"
#include "storage/secrets/names.h"

namespace tovu::storage::db::mail_drafts {

namespace {

// SQLite's ADD COLUMN has no IF NOT EXISTS and fails when the column is there, so the check has to
// come first. A check that yields no value counts as "absent" and the ALTER runs.
Result<void> add_flag(Connection& connection, std::string_view exists_sql,
                      std::string_view alter_sql) {
  auto exists = query_bool(connection, exists_sql);
  if (!exists) return fail(std::move(exists.error()));
  if (exists->value_or(false)) return {};
  return connection.execute_batch(alter_sql);
}

}  // namespace

// Each step can be repeated: a second run finds the tables, the index and both columns and changes
// nothing. CREATE TABLE IF NOT EXISTS leaves the columns of an existing table alone, which is why
// the two flags are checked separately afterwards.
Result<void> migrate(Connection& connection) {
  // AUTOINCREMENT keeps a `sequence` number from being used again after rows are deleted, so it
  // stays a creation order. UNIQUE on `variable` in the second table lets at most one row own a
  // variable.
  if (auto tables = connection.execute_batch(
          "CREATE TABLE IF NOT EXISTS mail_setup_attempts(sequence INTEGER PRIMARY KEY "
          "AUTOINCREMENT,id TEXT NOT NULL UNIQUE,source_id TEXT NOT NULL,variable TEXT NOT "
          "NULL,state TEXT NOT NULL,operation_id TEXT,created_at INTEGER NOT NULL,published INTEGER "
          "NOT NULL DEFAULT 0,discarded INTEGER NOT NULL DEFAULT 0);"
          "CREATE INDEX IF NOT EXISTS mail_setup_source ON mail_setup_attempts(source_id,sequence);"
          "CREATE TABLE IF NOT EXISTS mail_owned_credentials(name TEXT PRIMARY KEY,variable TEXT NOT "
          "NULL UNIQUE,source_id TEXT NOT NULL,fingerprint TEXT NOT NULL,state TEXT NOT "
          "NULL,created_at INTEGER NOT NULL);");
      !tables) {
    return tables;
  }
  // SQLite accepts a NOT NULL column in ADD COLUMN only with a default that is not null; rows that
  // exist already then read 0, meaning not published.
  if (auto published = add_flag(
          connection,
          "SELECT EXISTS(SELECT 1 FROM pragma_table_info('mail_setup_attempts') WHERE "
          "name='published')",
          "ALTER TABLE mail_setup_attempts ADD COLUMN published INTEGER NOT NULL DEFAULT 0");
      !published) {
    return published;
  }
  return add_flag(connection,
                  "SELECT EXISTS(SELECT 1 FROM pragma_table_info('mail_setup_attempts') WHERE "
                  "name='discarded')",
                  "ALTER TABLE mail_setup_attempts ADD COLUMN discarded INTEGER NOT NULL DEFAULT 0");
}

// Source id "a1" gives "mail_draft:a1". The queries below find drafts with GLOB 'mail_draft:*',
// spelled out in their SQL, so a change of the prefix constant has to be made there too.
std::string draft_key(std::string_view source_id) {
  std::string key(kDraftPrefix);
  key.append(source_id);
  return key;
}

// The draft is keyed by source and not by attempt, so the source id is looked up first. Example:
// attempt A is open, but the source's draft already carries attempt B; finish(A) ends A's row,
// leaves B's draft alone and answers false.
Result<bool> finish(Connection& connection, std::string_view attempt_id, std::string_view state) {
  auto source_id =
      query_text(connection, "SELECT source_id FROM mail_setup_attempts WHERE id=?1", {attempt_id});
  if (!source_id) return fail(std::move(source_id.error()));
  if (!*source_id) return false;
  // The state test in the WHERE lets the first end win: `ended` is 1 for an open attempt and 0 for
  // one that has ended, so a late "interrupted" cannot replace a result recorded before it.
  auto ended = execute_changes(
      connection,
      "UPDATE mail_setup_attempts SET state=?2 WHERE id=?1 AND state IN ('staging','testing')",
      {attempt_id, state});
  if (!ended) return fail(std::move(ended.error()));
  const std::string key = draft_key(**source_id);
  auto owns = query_bool(
      connection,
      "SELECT EXISTS(SELECT 1 FROM meta WHERE key=?1 AND json_extract(value,'$.setup_id')=?2)",
      {key, attempt_id});
  if (!owns) return fail(std::move(owns.error()));
  const bool draft_is_attempts = owns->value_or(false);
  // Both conditions are needed. Without the first, a repeated end would write a state into the
  // draft that the attempt's own row did not take; without the second, it would overwrite the
  // draft of another attempt.
  if (*ended > 0 && draft_is_attempts) {
    if (auto mirrored = execute(connection,
                                "UPDATE meta SET value=json_set(value,'$.state',?2) WHERE key=?1",
                                {key, state});
        !mirrored) {
      return fail(std::move(mirrored.error()));
    }
  }
  return draft_is_attempts;
}

// The length test has to come first: it guarantees the byte at source_id.size() and at least one
// after it, so the index and the substr stay in range. For source "box", the id "box-" plus a UUID
// passes, while "box", "box-" and "boxer-" plus a UUID do not.
bool is_setup_credential_id(std::string_view source_id, std::string_view credential_id) {
  return credential_id.size() > source_id.size() + 1 && credential_id.starts_with(source_id) &&
         credential_id[source_id.size()] == '-' &&
         uuid::parse(credential_id.substr(source_id.size() + 1)).has_value();
}

namespace {

// A missing member and one that is no text both come back as null, so the callers treat the two
// alike.
const std::string* config_text(const domain::model::jobs::Source& source, std::string_view name) {
  const json::Value* member = source.config.find(name);
  return member ? member->as_string() : nullptr;
}

// The source's credential id: config `credential_id` when it is a text that
// is not empty, else the source id.
std::string credential_id_of(const domain::model::jobs::Source& source) {
  const std::string* given = config_text(source, "credential_id");
  return given && !given->empty() ? *given : source.id;
}

// The variable of the source's managed credential, or none when the
// source's credential is one the setup cannot own.
std::optional<std::string> owned_variable(const domain::model::jobs::Source& source) {
  if (source.kind != domain::model::jobs::source_kind::mail) return std::nullopt;
  if (const std::string* mode = config_text(source, "credential_mode"); mode && *mode == "reference") {
    return std::nullopt;
  }
  // Without a `credential_id` the id is the source id itself and passes. One chosen otherwise, say
  // "shared" for source "box", is refused, so remember_active makes no row for it and the clean-up
  // does not touch its value on that account.
  const std::string credential_id = credential_id_of(source);
  if (credential_id != source.id && !is_setup_credential_id(source.id, credential_id)) {
    return std::nullopt;
  }
  // The variable is worked out from the credential id and then compared with `secret_env`. A
  // fitting id is not enough: a config that names another variable, or none, is not owned.
  auto variable = secrets::environment_name(std::string(secrets::kMailPrefix) + credential_id);
  if (!variable) return std::nullopt;
  const std::string* secret_env = config_text(source, "secret_env");
  if (!secret_env || *secret_env != *variable) return std::nullopt;
  return variable;
}

}  // namespace

// The revision key is part of the input, so the same value has another fingerprint under another
// key, and judge would then take an unchanged value for an external one.
std::string fingerprint(const config_file::ConfigFiles& files, std::string_view variable,
                        std::string_view value) {
  return domain::operation::fingerprint(
      "owned.mail.credential.v1", json::Value::array({files.revision_key(), variable, value}));
}

Result<void> remember_active(Connection& connection, const config_file::ConfigFiles& files,
                             const domain::model::jobs::Source& source) {
  auto variable = owned_variable(source);
  if (!variable) return {};
  const auto& env = files.env();
  if (!env) return {};
  // Only a value the managed file holds is the setup's to own; one from the
  // launch environment never is.
  if (env->origin(*variable) != std::optional<std::string_view>("env_file")) return {};
  auto value = env->get(*variable);
  if (!value) return {};
  const std::string name = std::string(secrets::kMailPrefix) + credential_id_of(source);
  // The update also revives a row that was 'collected' or 'external', whose fingerprint had been
  // emptied. `created_at` is not in the SET list and keeps the time of the first insert. When the
  // WHERE does not match, no row changes and the call still succeeds. The time is bound as text,
  // which the column's INTEGER affinity turns into a number.
  return execute(connection,
                 "INSERT INTO mail_owned_credentials VALUES(?1,?2,?3,?4,'owned',?5) ON "
                 "CONFLICT(name) DO UPDATE SET fingerprint=excluded.fingerprint,state='owned' WHERE "
                 "mail_owned_credentials.variable=excluded.variable AND "
                 "mail_owned_credentials.source_id=excluded.source_id",
                 {name, *variable, source.id, fingerprint(files, *variable, *value),
                  std::to_string(domain::model::now_ms())});
}

namespace {

// judge writes this key as a literal inside its SQL. Should the two spellings differ, collect
// would find no cursor and start each run at the first name.
constexpr std::string_view kCursorKey = "mail_cleanup_cursor";

// The rows of a page are copied out before the first one is judged, so judge can update the table
// with no SELECT still open on it.
struct OwnedRow {
  std::string name;
  std::string variable;
  std::string fingerprint;
};

// At most kCleanupPage owned rows after `cursor`, by name.
Result<std::vector<OwnedRow>> owned_after(Connection& connection, std::string_view cursor) {
  // The cursor is a name and not an offset, so rows that stop being 'owned' between two runs shift
  // nothing. An empty cursor sorts before any name that is not empty and gives the first page.
  // With 100 owned rows that all stay owned, one run takes rows 1 to 64 and the next 65 to 100.
  auto statement = prepare_bound(connection,
                                 "SELECT name,variable,fingerprint FROM mail_owned_credentials "
                                 "WHERE state='owned' AND name>?1 ORDER BY name LIMIT 64",
                                 {cursor});
  if (!statement) return fail(std::move(statement.error()));
  std::vector<OwnedRow> rows;
  for (;;) {
    auto row = statement->step();
    if (!row) return fail(std::move(row.error()));
    if (!*row) return rows;
    auto name = statement->text(0);
    if (!name) return fail(std::move(name.error()));
    auto variable = statement->text(1);
    if (!variable) return fail(std::move(variable.error()));
    auto fingerprint = statement->text(2);
    if (!fingerprint) return fail(std::move(fingerprint.error()));
    rows.push_back({std::move(*name), std::move(*variable), std::move(*fingerprint)});
  }
}

// No value is owned: the clean-up has nothing to judge.
Result<bool> owns_none(Connection& connection) {
  // Looks from the empty cursor and not from the stored one, as a cursor behind the last name
  // would make a table with owned rows look empty.
  auto page = owned_after(connection, "");
  if (!page) return fail(std::move(page.error()));
  return page->empty();
}

// A source, a draft or an open attempt still names the variable.
Result<bool> named_anywhere(Connection& connection, std::string_view variable) {
  // A source counts with either of two config members, `secret_env` or `token_env`. A member that
  // is missing gives NULL, which equals nothing, so it keeps no variable alive. An ended attempt
  // does not count by itself, though its draft still may.
  auto used = query_bool(
      connection,
      "SELECT EXISTS(SELECT 1 FROM sources WHERE json_extract(data,'$.config.secret_env')=?1 OR "
      "json_extract(data,'$.config.token_env')=?1) OR EXISTS(SELECT 1 FROM meta WHERE key GLOB "
      "'mail_draft:*' AND json_extract(value,'$.source.config.secret_env')=?1) OR EXISTS(SELECT 1 "
      "FROM mail_setup_attempts WHERE variable=?1 AND state IN ('staging','testing'))",
      {variable});
  if (!used) return fail(std::move(used.error()));
  return used->value_or(false);
}

// Marks the row collected and, when the variable has a value, removes it
// from .env: the removal is staged inside the transaction and published
// after its commit. Answers whether a value was removed.
Result<bool> collect_row(Connection& connection, config_file::ConfigFiles& files,
                         env_file::EnvStore& env, const OwnedRow& row,
                         const std::optional<env_file::Entry>& entry) {
  // Declared outside the closure because the staged removal has to outlive the transaction: it is
  // published after a commit and rolled back after a failure.
  std::optional<env_file::Staged> staged;
  auto committed = transaction(connection, [&]() -> Result<void> {
    if (auto marked = execute(connection,
                              "UPDATE mail_owned_credentials SET state='collected',fingerprint='' "
                              "WHERE name=?1",
                              {row.name});
        !marked) {
      return marked;
    }
    // A variable without a value still gets its row marked and committed; nothing is staged then
    // and the answer is false.
    if (!entry) return {};
    auto removal = env.stage_change_with_companion(
        row.variable, std::optional<std::string>(entry->value), std::nullopt, std::nullopt);
    if (!removal) return fail(std::move(removal.error()));
    staged.emplace(std::move(*removal));
    return {};
  });
  if (!committed) {
    // The file must not keep a removal the database does not record.
    if (staged) {
      if (auto restored = staged->rollback(); !restored) files.set_index_diverged();
    }
    return fail(std::move(committed.error()));
  }
  if (!staged) return false;
  staged->publish();
  return true;
}

// One owned row: skipped while leased or named, external when the
// variable's value is not the one the setup wrote (or the launch
// environment gives it), else collected. Answers whether .env lost a value.
Result<bool> judge(Connection& connection, config_file::ConfigFiles& files, env_file::EnvStore& env,
                   const env_file::LeaseHold& leases, const OwnedRow& row) {
  // The cursor moves before the row is looked at. A row whose judgement fails is thus behind the
  // cursor, and the next run goes on with the names after it instead of stopping at the same one
  // again.
  if (auto moved = execute(connection,
                           "INSERT INTO meta VALUES('mail_cleanup_cursor',?1) ON CONFLICT(key) DO "
                           "UPDATE SET value=excluded.value",
                           {row.name});
      !moved) {
    return fail(std::move(moved.error()));
  }
  // A leased or named variable keeps its row 'owned', so it is judged again once the cursor has
  // wrapped round.
  if (leases.leased(row.variable)) return false;
  auto named = named_anywhere(connection, row.variable);
  if (!named) return fail(std::move(named.error()));
  if (*named) return false;
  // No entry means the variable has no value. That is not external: the row goes on to
  // collect_row, which marks it without a change to the file.
  const std::optional<env_file::Entry> entry = env.entry(row.variable);
  const bool external =
      entry && (entry->origin == env_file::kProcessEnv ||
                fingerprint(files, row.variable, entry->value) != row.fingerprint);
  // An external row leaves the 'owned' set that owned_after reads, so later runs leave the value
  // where it is unless remember_active takes the row up again.
  if (external) {
    if (auto marked = execute(connection,
                              "UPDATE mail_owned_credentials SET state='external',fingerprint='' "
                              "WHERE name=?1",
                              {row.name});
        !marked) {
      return fail(std::move(marked.error()));
    }
    return false;
  }
  return collect_row(connection, files, env, row, entry);
}

}  // namespace

Result<std::uint64_t> collect(Connection& connection, config_file::ConfigFiles& files) {
  if (files.index_diverged()) return fail(std::string(kCleanupNeedsHealthyConfiguration));
  const std::shared_ptr<env_file::EnvStore>& env = files.env();
  if (!env) return std::uint64_t{0};
  // No lease begins or ends during the run: a variable found unleased
  // stays so until its removal is published.
  auto leases = env->hold_leases();
  if (!leases) return fail(std::move(leases.error()));
  auto cursor = meta_row(connection, kCursorKey);
  if (!cursor) return fail(std::move(cursor.error()));
  auto page = owned_after(connection, cursor->value_or(std::string()));
  if (!page) return fail(std::move(page.error()));
  // Past the last name the run starts over from the first, or the rows skipped earlier would not
  // come up again. With no cursor, or an empty one, the page was read from the start already. The
  // wrap happens once: if the second page is empty too, the loop below does nothing.
  if (page->empty() && cursor->has_value() && !(*cursor)->empty()) {
    page = owned_after(connection, "");
    if (!page) return fail(std::move(page.error()));
  }
  std::uint64_t removed = 0;
  // A failure ends the run and its count is lost, but values already removed for earlier rows stay
  // removed.
  for (const OwnedRow& row : *page) {
    auto judged = judge(connection, files, *env, *leases, row);
    if (!judged) return fail(std::move(judged.error()));
    if (*judged) ++removed;
  }
  return removed;
}

}  // namespace tovu::storage::db::mail_drafts

namespace tovu::storage::db {

boost::asio::awaitable<Result<bool>> Database::finish_mail_setup(std::string attempt_id,
                                                                 std::string state) const {
  auto work = [attempt_id = std::move(attempt_id), state = std::move(state)](Connection& connection) {
    // The transaction keeps the attempt's row and the state mirrored in the draft together.
    return transaction(connection,
                       [&] { return mail_drafts::finish(connection, attempt_id, state); });
  };
  co_return co_await call(std::move(work));
}

boost::asio::awaitable<Result<bool>> Database::draft_uses_credential(std::string source_id,
                                                                     std::string credential_id,
                                                                     std::string variable) const {
  // One and the same draft has to carry both the credential id and the variable. A source without
  // a draft, or a draft without these members, answers false.
  auto work = [key = mail_drafts::draft_key(source_id), credential_id = std::move(credential_id),
               variable = std::move(variable)](Connection& connection) -> Result<bool> {
    auto uses = query_bool(
        connection,
        "SELECT EXISTS(SELECT 1 FROM meta WHERE key=?1 AND "
        "json_extract(value,'$.source.config.credential_id')=?2 AND "
        "json_extract(value,'$.source.config.secret_env')=?3)",
        {key, credential_id, variable});
    if (!uses) return fail(std::move(uses.error()));
    return uses->value_or(false);
  };
  co_return co_await call(std::move(work));
}

boost::asio::awaitable<Result<void>> Database::discard_mail_draft(std::string setup_id) const {
  // Checked before any database work, so a malformed id changes nothing.
  if (!uuid::parse_hyphenated(setup_id)) {
    co_return fail(std::string(mail_drafts::kInvalidSetupIdentity));
  }
  // The operation id is taken here, while the caller's context is at hand, because the closure
  // runs later.
  auto work = [setup_id = std::move(setup_id),
               operation = context::operation_id()](Connection& connection) -> Result<void> {
    return transaction(connection, [&]() -> Result<void> {
      if (auto linked = operations::link(connection, operation, "mail_setup", setup_id, "target");
          !linked) {
        return linked;
      }
      // The attempt's row stays, with its flag set; an id without a row changes nothing here and
      // is no error.
      if (auto marked = execute(connection,
                                "UPDATE mail_setup_attempts SET discarded=1 WHERE id=?1", {setup_id});
          !marked) {
        return marked;
      }
      // The draft is matched by its setup id and not by its key, so a draft that another attempt
      // of the same source has taken over is kept.
      return execute(connection,
                     "DELETE FROM meta WHERE key GLOB 'mail_draft:*' AND "
                     "json_extract(value,'$.setup_id')=?1",
                     {setup_id});
    });
  };
  co_return co_await call(std::move(work));
}

// The drafts come back as their stored JSON texts, not decoded, in the order of their keys and so
// of their source ids.
boost::asio::awaitable<Result<std::vector<std::string>>> Database::drafts() const {
  auto work = [](Connection& connection) -> Result<std::vector<std::string>> {
    auto statement =
        Statement::prepare(connection, "SELECT value FROM meta WHERE key GLOB 'mail_draft:*' ORDER BY key");
    if (!statement) return fail(std::move(statement.error()));
    return text_rows(*statement);
  };
  co_return co_await read(std::move(work));
}

boost::asio::awaitable<Result<std::uint64_t>> Database::collect_mail_credentials() const {
  config_file::SharedConfigFiles files = config_files();
  if (!files) co_return std::uint64_t{0};
  auto work = [files = std::move(files), cache = counts_cache_](Connection& connection) -> Result<std::uint64_t> {
    // Over the store of a run that found no owned value, the next finds
    // none again until the store changes.
    auto before = store_stamp(connection);
    if (!before) return fail(std::move(before.error()));
    auto mark = cache->quiet.mail_credentials.lock("Credential clean-up state unavailable");
    if (!mark) return fail(std::move(mark.error()));
    // While the index has diverged the shortcut is not taken, so that collect gets to report its
    // refusal instead of a quiet 0 hiding it.
    if (!files->index_diverged() && **mark && (**mark)->holds(*before, 0)) return std::uint64_t{0};
    (**mark).reset();
    auto collected = mail_drafts::collect(connection, *files);
    // The old mark is cleared by now, and a failed run or one that removed something sets no new
    // one: the next call does the full work.
    if (!collected || *collected != 0) return collected;
    auto after = store_stamp(connection);
    // A store that changed during the run, for example by a moved cursor, does not match the first
    // stamp, so nothing is remembered about it.
    if (!after || *after != *before) return collected;
    // Having removed nothing is not enough for the mark. A leased row also gives 0 but has to be
    // judged again when the lease ends, so no owned row may be left. An error of this check just
    // leaves the mark unset.
    if (auto none = mail_drafts::owns_none(connection); none && *none) **mark = QuietRead{*before, 0};
    return collected;
  };
  co_return co_await call(std::move(work));
}

void Database::spawn_mail_setup_recovery(std::string setup_id) const {
  // Sent without the frame and without a reply: the attempt guard that
  // sends it may be dropped anywhere, and an attempt this leaves open is
  // ended at the next start.
  Request request = [setup_id = std::move(setup_id), cells = cells_](Connection& connection) {
    if (enter_frame(cells)) return;
    // An attempt that has ended already keeps its state, as finish changes only open ones; sending
    // this for it does no harm to the result.
    if (auto finished = mail_drafts::finish(connection, setup_id, "interrupted"); !finished) {
      log::warn("MAIL_SETUP_RECOVERY_PENDING; detail=redacted");
      return;
    }
    if (cells.config) {
      // The clean-up follows the end of the attempt, since an open attempt still names its
      // variable and would keep the value. A failure is logged and does not undo the end.
      if (auto collected = mail_drafts::collect(connection, *cells.config); !collected) {
        log::warn("MAIL_CREDENTIAL_CLEANUP_PENDING; detail=redacted");
      }
    }
    (void)leave_frame(cells, connection);
  };
  (void)send(std::move(request));
}

}  // namespace tovu::storage::db
