// Offline preparation, recovery status and legacy migration of real data
// directories made by the engine (or by an older release's schema).
#include "storage/recovery/offline.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <string>

#include "base/runtime/runtime.h"
#include "domain/model/clock.h"
#include "storage/db/job_rows.h"
#include "storage/db_fixture.h"
#include "storage/recovery/ledger_rows.h"
#include "storage/recovery/ledgers.h"
#include "storage/recovery/recovery.h"
#include "storage/replay_fence/fence.h"

namespace {

namespace fs = std::filesystem;
namespace recovery = tovu::storage::recovery;
using recovery::Preparation;
using recovery::Receipt;
using tovu::testing::close_database;
using tovu::testing::exec_file;
using tovu::testing::HeldLock;
using tovu::testing::open_database;
using tovu::testing::outcome;
using tovu::testing::read_file;
using tovu::testing::scalar;
using tovu::testing::TempDir;
using tovu::testing::write_file;
using tovu::testing::write_old_database;

// Three keys that all count as ledger rows, hence the 3 preserved rows expected of old databases
// below. There is no closing semicolon; the caller adds it before appending more SQL.
constexpr const char* kCursorKeys =
    "INSERT INTO meta VALUES('mail_cursor:acct','12'),('sms-watermark:chat','3'),('notification_cursor','9')";

// An older release's database with cursor keys. The fixture's source rows
// carry only what the schema upgrade looks at, not a whole source record,
// so they go: the preparation reads every source.
void write_old_legacy(const fs::path& dir) {
  write_old_database(dir / "tovu.sqlite", "3");
  exec_file(dir / "tovu.sqlite", std::string(kCursorKeys) + ";DELETE FROM sources");
}

// The preparation is asynchronous; block_on runs it to its end, so that the tests can look at the
// directory as soon as this returns.
tovu::Result<Preparation> prepare(const fs::path& data_dir) {
  return tovu::runtime::block_on(recovery::prepare(data_dir));
}

tovu::Result<Preparation> migrate(const fs::path& legacy, const fs::path& target) {
  return tovu::runtime::block_on(recovery::migrate(legacy, target));
}

// The first dereference unwraps the result and the second the optional receipt, so this may be
// called only where a readable receipt must exist.
Receipt stored_receipt(const fs::path& data_dir) { return **recovery::receipt(data_dir); }

// Regular files under `dir` (but not under `skipped`) with their bytes.
std::map<std::string, std::string> contents(const fs::path& dir, const std::string& skipped = "") {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    const std::string name = entry.path().lexically_relative(dir).generic_string();
    // The match is on the start of the relative path as text, so "backups" skips the whole tree
    // below that directory, and would skip any other top-level name that begins the same way.
    if (!skipped.empty() && name.starts_with(skipped)) continue;
    if (entry.is_regular_file()) files[name] = read_file(entry.path());
  }
  return files;
}

std::vector<std::string> names_starting(const fs::path& dir, const std::string& prefix) {
  std::vector<std::string> names;
  // Looks at the directory's own entries and does not descend. The iteration order is unspecified,
  // so callers only count the names or check that there are none.
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename();
    if (name.starts_with(prefix)) names.push_back(name);
  }
  return names;
}

void write_job(const fs::path& data_dir, const tovu::domain::model::jobs::Job& job) {
  auto database = open_database(data_dir / "tovu.sqlite");
  // The job is captured by value, so the work handed to the database does not depend on a
  // reference into this call.
  auto written = database.call_blocking(
      [job](tovu::storage::db::Connection& c) { return tovu::storage::db::write_job(c, job); });
  // Closed before the result is looked at, so a failed write does not leave the database open
  // behind the exception.
  close_database(database);
  if (!written) throw std::runtime_error(written.error().message);
}

TEST(OfflinePreparation, LeavesAReadyReceiptAFenceAndABackup) {
  TempDir dir;
  const fs::path data = dir / "data";
  fs::create_directories(data);
  { auto database = open_database(data / "tovu.sqlite"); close_database(database); }
  // Taken before the run, as the lower bound for the time stored in the receipt.
  const std::int64_t began = tovu::domain::model::now_ms();
  auto report = prepare(data);
  ASSERT_EQ(outcome(report), "ok");
  EXPECT_EQ(report->phase, "ready");
  EXPECT_FALSE(report->workers_started);
  // A new database has no row in any ledger, so there was nothing to preserve.
  EXPECT_EQ(report->preserved_rows, 0u);
  // The id is read straight from the file. With the receipt and the fence compared below, all four
  // places must name the same database.
  EXPECT_EQ(report->database_id, scalar(data / "tovu.sqlite", "SELECT value FROM meta WHERE key='service_database_id'"));
  EXPECT_EQ(report->backup.parent_path(), data / "backups");
  EXPECT_TRUE(fs::exists(report->backup / "manifest.json"));

  const Receipt receipt = stored_receipt(data);
  EXPECT_EQ(receipt.phase, "ready");
  EXPECT_EQ(receipt.database_id, report->database_id);
  EXPECT_EQ(receipt.backup, report->backup);
  EXPECT_GE(receipt.prepared_at, began);
  // These optional fields describe a migrated dataset; a first preparation in place must leave all
  // of them unset.
  EXPECT_FALSE(receipt.legacy_data_dir || receipt.legacy_executable || receipt.legacy_executable_sha256 ||
               receipt.legacy_source_sha256 || receipt.legacy_credentials_dir);
  auto fence = tovu::storage::replay_fence::read(data);
  // The first test is for a successful read, the second for a fence being there at all. Both must
  // hold before the double dereference that follows.
  ASSERT_TRUE(fence && *fence);
  EXPECT_EQ((*fence)->database_id, report->database_id);
  // The fence must record the very revision the report gives, not merely some earlier one.
  EXPECT_EQ((*fence)->revision, report->durable_revision);
  // Both gates are asked: this one must admit the directory for a start, and the status check must
  // find its receipt in order.
  EXPECT_EQ(outcome(recovery::validate(data)), "ok");
  EXPECT_EQ(outcome(recovery::status(data)), "ok");

  // The JSON form is checked as well, since its fields are built separately from the members read
  // above.
  auto json = report->to_json_value("x");
  ASSERT_TRUE(json);
  EXPECT_EQ(*json->find("workers_started"), tovu::json::Value(false));
  EXPECT_EQ(*json->find("backup")->as_string(), report->backup.native());
}

TEST(OfflinePreparation, RecoversInterruptedWorkAndKeepsEveryLedgerRow) {
  TempDir dir;
  const fs::path data = dir / "data";
  tovu::testing::make_ledger_directory(data);
  // Added after the ledger rows, as a job that was cut off while playing.
  write_job(data, tovu::testing::ledger_job("playing", "event", "playing"));
  auto report = prepare(data);
  ASSERT_EQ(outcome(report), "ok");
  // All 15 rows count as kept although op-1 goes from running to outcome_unknown just below,
  // because that state is not part of its ledger digest.
  EXPECT_EQ(report->preserved_rows, tovu::testing::kLedgerRows);
  const fs::path file = data / "tovu.sqlite";
  EXPECT_EQ(scalar(file, "SELECT state FROM control_operations WHERE id='op-1'"), "outcome_unknown");
  // Only leaving the playing state is required; which status the recovery picks is not fixed here.
  EXPECT_NE(scalar(file, "SELECT status FROM jobs WHERE id='playing'"), "playing");
}

TEST(OfflinePreparation, UpgradesAnOlderSchemaKeepingItsCursorsAndACopy) {
  TempDir dir;
  const fs::path data = dir / "data";
  write_old_legacy(data);
  auto report = prepare(data);
  ASSERT_EQ(outcome(report), "ok");
  // The three cursor keys are the only ledger rows of the old database, and they must survive the
  // schema change.
  EXPECT_EQ(report->preserved_rows, 3u);
  EXPECT_EQ(scalar(data / "tovu.sqlite", "SELECT value FROM meta WHERE key='schema_version'"), "6");
  EXPECT_EQ(scalar(data / "tovu.sqlite", "SELECT value FROM meta WHERE key='mail_cursor:acct'"), "12");
  // The upgrade leaves its own copy beside the database, apart from the backup directory checked
  // next.
  EXPECT_EQ(names_starting(data, "tovu.sqlite.before-v6-").size(), 1u);
  // The backup holds the database as it was before the upgrade.
  EXPECT_EQ(scalar(report->backup / "tovu.sqlite", "SELECT value FROM meta WHERE key='schema_version'"), "3");
}

TEST(OfflinePreparation, ASecondRunCarriesTheLegacyFieldsWithANewBackup) {
  TempDir dir;
  const fs::path data = dir / "data";
  const fs::path legacy = dir / "legacy";
  // The legacy directory is created for real, while the executable and credentials paths set below
  // are only text in the receipt.
  fs::create_directories(legacy);
  tovu::testing::make_ledger_directory(data);
  auto first = prepare(data);
  ASSERT_EQ(outcome(first), "ok");
  // Starts from the receipt the first run wrote, so that it stays valid for this database and
  // differs only in the legacy fields.
  Receipt carried = stored_receipt(data);
  carried.legacy_data_dir = legacy;
  carried.legacy_executable = "/old/tovu";
  carried.legacy_executable_sha256 = std::string(64, 'a');
  carried.legacy_source_sha256 = std::string(64, 'b');
  carried.legacy_credentials_dir = "/old/credentials";
  // Overwrites the stored receipt, which makes the second run believe that this directory once
  // came from a migration.
  write_file(data / "control/installation.json", *carried.encode());

  auto second = prepare(data);
  ASSERT_EQ(outcome(second), "ok");
  // A later run must not reuse the earlier backup, since the data may have changed in between.
  EXPECT_NE(second->backup, first->backup);
  // Preparing again must not give the database a new identity.
  EXPECT_EQ(second->database_id, first->database_id);
  EXPECT_EQ(second->preserved_rows, tovu::testing::kLedgerRows);
  const Receipt receipt = stored_receipt(data);
  EXPECT_EQ(receipt.backup, second->backup);
  // Greater or equal, because two quick runs can fall within the same millisecond.
  EXPECT_GE(receipt.prepared_at, carried.prepared_at);
  EXPECT_EQ(receipt.legacy_data_dir, legacy);
  EXPECT_EQ(receipt.legacy_executable, carried.legacy_executable);
  EXPECT_EQ(receipt.legacy_executable_sha256, carried.legacy_executable_sha256);
  EXPECT_EQ(receipt.legacy_source_sha256, carried.legacy_source_sha256);
  EXPECT_EQ(receipt.legacy_credentials_dir, carried.legacy_credentials_dir);
  // The second run's backup holds the first run's receipt.
  EXPECT_TRUE(fs::exists(second->backup / "control/installation.json"));
}

TEST(OfflinePreparation, AFailedRunStaysPreparingUntilALaterRunCompletes) {
  TempDir dir;
  const fs::path data = dir / "data";
  tovu::testing::make_ledger_directory(data);
  // The REPLACE makes this work whether or not the engine has already stored a settings row.
  exec_file(data / "tovu.sqlite", "INSERT OR REPLACE INTO meta VALUES('settings','not a settings document')");
  // Any refusal will do; what matters is the state the failed run leaves behind.
  EXPECT_NE(outcome(prepare(data)), "ok");
  const Receipt left = stored_receipt(data);
  // The receipt is written before the work is finished, so that a run that breaks off is noticed
  // later. At this point it already names the backup, but its database id is still empty.
  EXPECT_EQ(left.phase, "preparing");
  EXPECT_EQ(left.database_id, "");
  // The backup was complete before the failure, so the data can be restored from it.
  EXPECT_TRUE(fs::exists(left.backup / "manifest.json"));
  EXPECT_EQ(outcome(recovery::validate(data)), "Recovery required: installation preparation is incomplete");
  EXPECT_EQ(outcome(recovery::status(data)), "Recovery required: installation preparation is incomplete");

  // Removing the bad row is the whole repair. The receipt still says preparing, and the next run
  // must accept that and finish the job.
  exec_file(data / "tovu.sqlite", "DELETE FROM meta WHERE key='settings'");
  ASSERT_EQ(outcome(prepare(data)), "ok");
  EXPECT_EQ(stored_receipt(data).phase, "ready");
  EXPECT_EQ(outcome(recovery::validate(data)), "ok");
}

TEST(OfflinePreparation, ARunningExecutorIsRefusedAndNothingChanges) {
  TempDir dir;
  const fs::path data = dir / "data";
  tovu::testing::make_ledger_directory(data);
  // Held until the end of the test, so both calls meet the lock. They refuse with different
  // messages, because status points to the live check instead.
  HeldLock held(data);
  EXPECT_EQ(outcome(prepare(data)), "Executor is running; stop it before installation preparation");
  EXPECT_EQ(outcome(recovery::status(data)), "Executor is running; use service status for live health");
  // The refusal must come before the first write: neither a backup nor a receipt may appear.
  EXPECT_FALSE(fs::exists(data / "backups"));
  EXPECT_FALSE(fs::exists(data / "control/installation.json"));
}

TEST(RecoveryStatus, ADirectoryWithoutAReceiptNeedsPreparation) {
  TempDir dir;
  tovu::testing::make_ledger_directory(dir / "data");
  // The database itself is sound and the directory is not locked, so the missing receipt is what
  // the answer is about.
  EXPECT_EQ(outcome(recovery::status(dir / "data")), "Installation preparation required");
}

// A legacy dataset as an older release left it, with the files a
// migration carries and those it leaves behind.
struct LegacyFiles {
  // The member dir_ is built before this body runs, so legacy() can already be used here. The
  // logs, launch.json and the lock file are the ones that must not reach a target.
  LegacyFiles() {
    write_old_legacy(legacy());
    write_file(legacy() / ".env", "TOVU_LEGACY_KEY=kept\n");
    write_file(legacy() / "identity/owner.bin", std::string("\x01\x02\x03", 3));
    write_file(legacy() / "control/owner.token", "legacy-owner-token-0123456789abcdef0123");
    write_file(legacy() / "control/launch.json", "{\"pid\":1}");
    write_file(legacy() / "logs/service.log", "old log");
    write_file(legacy() / "instance.lock", "");
  }
  fs::path legacy() const { return dir_ / "legacy"; }
  fs::path target() const { return dir_ / "target"; }

  TempDir dir_;
};

// The files live in a plain base struct so that the refusal test can also build a fresh dataset
// for each case, outside the fixture.
class LegacyDataset : public ::testing::Test, public LegacyFiles {};

TEST_F(LegacyDataset, MigratesIntoAPreparedTargetLeavingTheLegacyDataAsItWas) {
  // The bytes of the whole legacy tree, taken before the migration and compared again at the end.
  const auto before = contents(legacy());
  auto report = migrate(legacy(), target());
  ASSERT_EQ(outcome(report), "ok");
  // The staging directory is made next to the target under this prefix, and none may remain after
  // success.
  EXPECT_TRUE(names_starting(dir_.path(), ".tovu-service-migration-").empty());
  EXPECT_EQ(read_file(target() / "migration.json"), "{\"layout\":1,\"legacy_preserved\":true}\n");
  // 36 characters and the line end make 37 bytes.
  EXPECT_EQ(read_file(target() / "migration.json").size(), 37u);
  // The snapshot of the legacy data carries a manifest, and a backup also copies launch.json.
  // Neither may end up in the target.
  EXPECT_FALSE(fs::exists(target() / "manifest.json"));
  EXPECT_FALSE(fs::exists(target() / "control/launch.json"));
  EXPECT_FALSE(fs::exists(target() / "logs"));
  EXPECT_EQ(read_file(target() / "control/owner.token"), "legacy-owner-token-0123456789abcdef0123");
  EXPECT_EQ(read_file(target() / "identity/owner.bin"), std::string("\x01\x02\x03", 3));
  // Searches for the line instead of comparing the whole file, so the target's .env may hold other
  // lines too.
  EXPECT_NE(read_file(target() / ".env").find("TOVU_LEGACY_KEY=kept"), std::string::npos);
  const fs::path file = target() / "tovu.sqlite";
  EXPECT_EQ(scalar(file, "SELECT value FROM meta WHERE key='schema_version'"), "6");
  // The inner query sorts the ids, as group_concat alone promises no order. All three old jobs
  // must have come across.
  EXPECT_EQ(scalar(file, "SELECT group_concat(id) FROM (SELECT id FROM jobs ORDER BY id)"), "done,gone,wait");
  EXPECT_EQ(scalar(file, "SELECT value FROM meta WHERE key='sms-watermark:chat'"), "3");

  // The backup reported is the snapshot kept with the legacy data, not the one the preparation
  // makes for the target.
  EXPECT_EQ(report->backup.parent_path(), legacy() / "backups");
  EXPECT_EQ(report->preserved_rows, 3u);
  const Receipt receipt = stored_receipt(target());
  EXPECT_EQ(receipt.legacy_data_dir, legacy());
  EXPECT_EQ(receipt.backup, report->backup);
  EXPECT_EQ(receipt.database_id, report->database_id);
  EXPECT_EQ(outcome(recovery::validate(target())), "ok");
  // The target's own backup, of the staging copy, stays under its backups.
  EXPECT_EQ(names_starting(target() / "backups", "before-service-").size(), 1u);

  // The backups directory is left out because the snapshot is the one thing a migration adds to
  // the legacy tree. All other files must have the same names and bytes as before.
  EXPECT_EQ(contents(legacy(), "backups"), before);
  EXPECT_EQ(names_starting(legacy() / "backups", "before-service-").size(), 1u);
}

TEST_F(LegacyDataset, RefusesTargetsAndDatasetsItMustNotTouch) {
  struct Case {
    const char* name;
    std::function<fs::path(LegacyFiles&)> arrange;  // the target
    const char* answer;
  };
  // The cases fall into three groups: a target that already exists, a path that is not a plain
  // absolute one outside the legacy data, and a legacy dataset that is already managed. For the
  // last group a receipt or a fence alone is enough.
  const Case cases[] = {
      {"an existing target",
       [](LegacyFiles& l) {
         fs::create_directory(l.target());
         return l.target();
       },
       "Migration target exists; it will not be merged or replaced"},
      {"a broken link as target",
       [](LegacyFiles& l) {
         // The link points at nothing, so a check that followed it would find no target. The link
         // itself must count as existing.
         fs::create_symlink(l.dir_ / "nowhere", l.target());
         return l.target();
       },
       "Migration target exists; it will not be merged or replaced"},
      {"the root", [](LegacyFiles&) { return fs::path("/"); }, "Migration target must be an absolute new directory"},
      {"a relative target", [](LegacyFiles&) { return fs::path("target"); },
       "Migration target must be an absolute new directory"},
      {"a dotted target", [](LegacyFiles& l) { return l.dir_ / "./target"; },
       "Migration target cannot contain aliases"},
      {"a parent through ..", [](LegacyFiles& l) { return l.dir_ / "legacy/../target"; },
       "Recovery paths cannot contain aliases"},
      {"inside the legacy dataset", [](LegacyFiles& l) { return l.legacy() / "new"; },
       "Migration target must be outside the legacy dataset"},
      {"a legacy dataset with a receipt",
       [](LegacyFiles& l) {
         // A receipt with nothing but its phase set is enough to mark the dataset as managed.
         Receipt receipt;
         receipt.phase = "ready";
         write_file(l.legacy() / "control/installation.json", *receipt.encode());
         return l.target();
       },
       "Managed datasets must be upgraded in place, never cloned as another executor"},
      {"a legacy dataset with a fence",
       [](LegacyFiles& l) {
         tovu::storage::replay_fence::FenceRecord fence;
         fence.database_id = "id";
         write_file(l.legacy() / "control/replay-fence.json", *fence.encode());
         return l.target();
       },
       "Managed datasets must be upgraded in place, never cloned as another executor"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for each case, since several of them put files into the legacy tree or create the
    // target.
    LegacyFiles dataset;
    const fs::path target = c.arrange(dataset);
    EXPECT_EQ(outcome(migrate(dataset.legacy(), target)), c.answer);
    // A refusal must come before the snapshot, so a rejected call leaves no backup in the legacy
    // tree and no staging beside it.
    EXPECT_FALSE(fs::exists(dataset.legacy() / "backups"));
    EXPECT_TRUE(names_starting(dataset.dir_.path(), ".tovu-service-migration-").empty());
  }
}

TEST_F(LegacyDataset, ARunningLegacyExecutorIsRefused) {
  // The lock is on the legacy directory, not on the target, which does not exist yet.
  HeldLock held(legacy());
  EXPECT_EQ(outcome(migrate(legacy(), target())), "Legacy executor is running; stop it before migration");
  EXPECT_FALSE(fs::exists(target()));
  EXPECT_FALSE(fs::exists(legacy() / "backups"));
}

TEST_F(LegacyDataset, AFailingPreparationLeavesNoStagingAndNoTarget) {
  // An UPDATE without a matching row changes nothing, so this relies on the old database having a
  // settings row.
  exec_file(legacy() / "tovu.sqlite", "UPDATE meta SET value='not a settings document' WHERE key='settings'");
  const std::string failed = outcome(migrate(legacy(), target()));
  EXPECT_NE(failed, "ok");
  // symlink_status also notices a broken link, so no entry of any kind may be left at the target
  // path.
  EXPECT_FALSE(fs::exists(fs::symlink_status(target())));
  EXPECT_TRUE(names_starting(dir_.path(), ".tovu-service-migration-").empty());
  // The snapshot of the legacy dataset stays.
  EXPECT_EQ(names_starting(legacy() / "backups", "before-service-").size(), 1u);
}

}  // namespace
