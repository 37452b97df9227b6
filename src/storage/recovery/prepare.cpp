/*
 * Turns a stopped data directory into one whose receipt says "ready", holding its locks
 * throughout. Control runs in two halves: read-only checks on a private connection that also count
 * the recovery ledgers, then the real start-up on the database thread, after which the ledgers are
 * read again and compared with the first reading. The receipt brackets the second half: it is
 * written as "preparing" before the database thread opens and as "ready" only after that thread
 * has shut down. An error in between therefore leaves a receipt that the start gate refuses.
 */
#include <memory>
#include <optional>
#include <utility>

#include "base/runtime/runtime.h"
#include "base/text/utf8.h"
#include "domain/model/clock.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/mail_startup.h"
#include "storage/env_file/store.h"
#include "storage/private_files.h"
#include "storage/recovery/backup.h"
#include "storage/recovery/ledgers.h"
#include "storage/recovery/offline.h"
#include "storage/recovery/recovery.h"
#include "storage/replay_fence/fence.h"

namespace tovu::storage::recovery {

namespace {

namespace fs = std::filesystem;
namespace fence = replay_fence;

// Both phases are stored through here, at the same path, so the second write takes the place of
// the first. Encoding comes first, and a receipt that cannot be encoded leaves the stored one
// untouched.
Result<void> write_receipt(const fs::path& data_dir, const Receipt& receipt) {
  auto text = receipt.encode();
  if (!text) return fail(std::string(kCannotEncodeReceipt));
  return private_files::put(data_dir / kReceiptPath, *text);
}

// The checks of the stopped database, on a connection of their own, and
// the ledgers before any change.
Result<RecoveryLedgers> check_offline(const fs::path& data_dir) {
  // This connection is read-only and local to the function, so the checks cannot alter what the
  // backup will copy.
  auto connection = open(data_dir);
  if (!connection) return fail(std::move(connection.error()));
  if (auto checked = integrity(*connection); !checked) return fail(std::move(checked.error()));
  // A fence that cannot be read is an error, while an absent one is a valid empty result; only a
  // fence that is present is checked against the database.
  auto found = fence::read(data_dir);
  if (!found) return fail(std::move(found.error()));
  // A dataset that never ran a service has no fence yet.
  if (*found) {
    if (auto valid = fence::validate(*connection, data_dir); !valid) return fail(std::move(valid.error()));
  }
  // Read last, from a database that has passed its checks: these ledgers are the "before" side of
  // the comparison in run_database.
  return ledgers(*connection);
}

// The start-up recoveries the service also runs, in the order it runs
// them; only their success counts here.
boost::asio::awaitable<Result<void>> recover(const db::Database& database) {
  // Each step starts only after the previous one succeeded, and the first failure is returned
  // unchanged, which keeps the receipt at "preparing".
  if (auto done = co_await database.recover_interrupted_work(); !done) co_return done;
  if (auto done = co_await database.recover_automation_runs(); !done) co_return done;
  if (auto done = co_await db::mail_review::recover_mail_reviews(database); !done) co_return done;
  if (auto done = co_await database.recover_batches(); !done) co_return done;
  if (auto done = co_await db::mail_review::redeliver_pending_reviews(database); !done) co_return done;
  if (auto done = co_await database.abandon_running(); !done) co_return done;
  if (auto done = co_await db::mail_review::adopt_legacy_mail_drafts(database); !done) co_return done;
  if (auto done = co_await db::mail_review::settle_setup_attempts(database); !done) co_return done;
  // As at the service start, credentials left over are collected at the
  // next start when this clean-up fails.
  (void)co_await database.collect_mail_credentials();
  co_return Result<void>{};
}

// The storage start-up, the proof and the fence; the identity and the
// durable revision with the preserved-row count.
boost::asio::awaitable<Result<Preparation>> run_database(db::Database& database, fs::path data_dir,
                                                         RecoveryLedgers before) {
  // The environment store is opened first because open_configuration takes ownership of it.
  auto env = env_file::EnvStore::open(data_dir, {}, {});
  if (!env) co_return fail(std::move(env.error()));
  if (auto opened = co_await database.open_configuration(data_dir, std::move(*env)); !opened) {
    co_return fail(std::move(opened.error()));
  }
  if (auto recovered = co_await recover(database); !recovered) co_return fail(std::move(recovered.error()));

  // The integrity checks run a second time because the start-up and the recoveries may have
  // changed the database. The schema version must still lie between 1 and 6 here, or the start
  // gate would later refuse the directory.
  auto read_after = [](db::Connection& connection) -> Result<RecoveryLedgers> {
    if (auto checked = integrity(connection); !checked) return fail(std::move(checked.error()));
    return ledgers(connection);
  };
  auto after = co_await database.call(std::move(read_after));
  if (!after) co_return fail(std::move(after.error()));
  // The comparison precedes the fence installation, so a lost ledger row stops the run before a
  // new fence is written.
  auto preserved = conserved(before, *after);
  if (!preserved) co_return fail(std::move(preserved.error()));

  // Installing and reading back happen in one call on the database's connection, so the identity
  // and revision reported are those of the fence just installed.
  auto install = [](db::Connection& connection) -> Result<fence::FenceRecord> {
    if (auto installed = fence::install(connection); !installed) return fail(std::move(installed.error()));
    return fence::state(connection);
  };
  auto state = co_await database.call(std::move(install));
  if (!state) co_return fail(std::move(state.error()));

  // The callable shares ownership of the fence, which therefore lives as long as the call that
  // uses it.
  std::shared_ptr<fence::Fence> fresh = fence::Fence::create(data_dir);
  auto checkpoint = [fresh](db::Connection& connection) { return fresh->checkpoint(connection); };
  if (auto written = co_await database.call(std::move(checkpoint)); !written) {
    co_return fail(std::move(written.error()));
  }

  // The backup path stays empty here, since only prepare knows it, and workers_started keeps its
  // default of false. The identity goes into the receipt, where validate later compares it with
  // the one the fence reports.
  Preparation report;
  report.phase = std::string(kPhaseReady);
  report.database_id = state->database_id;
  report.preserved_rows = *preserved;
  report.durable_revision = state->revision;
  co_return report;
}

}  // namespace

// The path is checked before any value is built because its native bytes go into the JSON
// unchanged, and a file name may hold bytes that are not UTF-8.
Result<json::Value> Preparation::to_json_value(std::string_view failure) const {
  if (!text::is_valid_utf8(backup.native())) return fail(std::string(failure));
  json::Value value = json::Value::object();
  value["phase"] = phase;
  value["database_id"] = database_id;
  value["backup"] = backup.native();
  value["preserved_rows"] = preserved_rows;
  value["durable_revision"] = durable_revision;
  value["workers_started"] = workers_started;
  return value;
}

// The directory is taken by value, so the coroutine owns its copy across every suspension. `held`
// lives in the same frame and keeps both locks until the operation ends.
boost::asio::awaitable<Result<Preparation>> prepare(fs::path data_dir) {
  auto held = hold_offline(data_dir, "Executor is running; stop it before installation preparation");
  if (!held) co_return fail(std::move(held.error()));

  // The checks come before the backup: a database that fails them gets neither a snapshot nor a
  // new receipt.
  auto before = check_offline(data_dir);
  if (!before) co_return fail(std::move(before.error()));
  auto backup = snapshot_locked(data_dir);
  if (!backup) co_return fail(std::move(backup.error()));

  // The receipt lies inside this directory, so it has to exist before the first write.
  if (auto made = private_files::directory(data_dir / "control"); !made) co_return fail(std::move(made.error()));
  Receipt written;
  written.phase = std::string(kPhasePreparing);
  written.backup = *backup;
  written.prepared_at = domain::model::now_ms();
  // The legacy directory comes from the lock actually held, not from the old receipt. When the old
  // receipt named one, hold_offline has already locked that same directory, so the value carries
  // over this way too.
  if (held->legacy) written.legacy_data_dir = held->legacy->directory;
  if (const auto& previous = held->receipt) {
    written.legacy_executable = previous->legacy_executable;
    written.legacy_executable_sha256 = previous->legacy_executable_sha256;
    written.legacy_source_sha256 = previous->legacy_source_sha256;
    written.legacy_credentials_dir = previous->legacy_credentials_dir;
  }
  if (auto stored = write_receipt(data_dir, written); !stored) co_return fail(std::move(stored.error()));

  runtime::Runtime* pool = runtime::Runtime::current();
  if (pool == nullptr) co_return fail("Offline preparation requires the task runtime");
  auto open_database = [data_dir] { return db::Database::open_profile(data_dir); };
  // Opening the database is blocking work, so it is handed to the runtime's pool instead of being
  // done in the coroutine itself.
  auto opened = co_await pool->spawn_blocking(std::move(open_database));
  if (!opened) co_return fail(std::move(opened.error()));
  auto report = co_await run_database(*opened, data_dir, std::move(*before));
  auto closed = co_await db::Database::shutdown(std::move(*opened));
  // After a failure the thread is still given its bound to end, so that
  // nothing writes in the directory once the operation returned (the
  // migration then removes its staging copy); the failure's own text stays.
  if (!report) co_return fail(std::move(report.error()));
  if (!closed) co_return fail(std::move(closed.error()));

  // The same record is written again with the phase and identity filled in, so prepared_at remains
  // the time at which the preparation began.
  written.phase = std::string(kPhaseReady);
  written.database_id = report->database_id;
  if (auto stored = write_receipt(data_dir, written); !stored) co_return fail(std::move(stored.error()));
  report->backup = *backup;
  co_return std::move(*report);
}

}  // namespace tovu::storage::recovery
