/*
 * Brings a database up to the layout the stores expect, by running SQL batches and then a fixed
 * table of migration functions on one connection. apply_schema drives it all: each stage builds on
 * tables the earlier ones made, and the first error is returned at once. It opens no transaction
 * and undoes nothing itself, so a later open goes through the whole sequence again over whatever
 * was already applied. That is why each stage must accept a database it has already changed.
 */
#include "storage/db/schema.h"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

#include "storage/db/automation.h"
#include "storage/db/briefing_delivery.h"
#include "storage/db/connection.h"
#include "storage/db/content.h"
#include "storage/db/external_batches.h"
#include "storage/db/interrupted_work.h"
#include "storage/db/live_mail.h"
#include "storage/db/mail_drafts.h"
#include "storage/db/mail_review.h"
#include "storage/db/mail_visibility.h"
#include "storage/db/migrations.h"
#include "storage/db/notification_batches.h"
#include "storage/db/operations.h"
#include "storage/db/playback.h"
#include "storage/db/queries/counts.h"
#include "storage/db/reading.h"
#include "storage/db/receipts.h"
#include "storage/db/reminders.h"
#include "storage/db/retention.h"
#include "storage/db/review_delivery.h"
#include "storage/db/review_member_states.h"
#include "storage/db/revisions.h"
#include "storage/db/search.h"
#include "storage/db/settings_seed.h"
#include "storage/db/sms.h"
#include "storage/db/summary.h"
#include "storage/db/summary_pass.h"
#include "storage/db/usage.h"
#include "storage/db/withheld_codes.h"

namespace tovu::storage::db {

namespace {

// auto_vacuum comes first because SQLite adopts it directly only while the database has no tables.
// The WAL mode is kept in the file, but foreign_keys and mmap_size (67108864 bytes, 64 MiB) belong
// to the connection and must be set at each open. The batch must run outside a transaction, where
// foreign_keys would have no effect. OR IGNORE keeps the schema_version of a file that already has
// one.
constexpr std::string_view kBaseBatch =
    "PRAGMA auto_vacuum=INCREMENTAL;"
    "PRAGMA journal_mode=WAL;"
    "PRAGMA foreign_keys=ON;"
    "PRAGMA mmap_size=67108864;"
    "CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY,value TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS sources(id TEXT PRIMARY KEY,token_hash TEXT UNIQUE,data TEXT NOT "
    "NULL);"
    "CREATE TABLE IF NOT EXISTS events(id TEXT PRIMARY KEY,source_id TEXT NOT NULL,created_at "
    "INTEGER NOT NULL,data TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS jobs(id TEXT PRIMARY KEY,source_id TEXT NOT NULL,status TEXT NOT "
    "NULL,created_at INTEGER NOT NULL,ready_at INTEGER NOT NULL,data TEXT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS jobs_status_ready ON jobs(status,ready_at);"
    "CREATE INDEX IF NOT EXISTS jobs_created_id ON jobs(created_at DESC,id DESC);"
    "CREATE TABLE IF NOT EXISTS receipts(source_id TEXT NOT NULL,key TEXT NOT NULL,fingerprint "
    "TEXT NOT NULL,job_id TEXT NOT NULL,created_at INTEGER NOT NULL,PRIMARY KEY(source_id,key));"
    "CREATE TABLE IF NOT EXISTS automations(id TEXT PRIMARY KEY,data TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS automation_runs(id TEXT PRIMARY KEY,created_at INTEGER NOT "
    "NULL,data TEXT NOT NULL);"
    "INSERT OR IGNORE INTO meta(key,value) VALUES('schema_version','1');";

// Deleting a job deletes its activity rows through the cascade, which works only with foreign_keys
// on; rows with a NULL job_id are not tied to any job. The agent_checks index is keyed by an
// expression: kind 'test' gives 'test', any other kind except 'report' gives the client. A query
// must repeat that same CASE for SQLite to use the index, and data must be valid JSON or
// json_extract fails the write.
constexpr std::string_view kAgentActivityBatch =
    "CREATE TABLE IF NOT EXISTS agent_activity (\n"
    "id TEXT PRIMARY KEY, session TEXT NOT NULL, turn TEXT, occurred_at INTEGER NOT NULL,\n"
    "pending INTEGER NOT NULL, closed INTEGER NOT NULL, dismissed INTEGER NOT NULL DEFAULT 0,\n"
    "job_id TEXT REFERENCES jobs(id) ON DELETE CASCADE, data TEXT NOT NULL,\n"
    "fingerprint TEXT NOT NULL\n"
    ");\n"
    "CREATE INDEX IF NOT EXISTS agent_session ON agent_activity(session,occurred_at DESC);\n"
    "CREATE INDEX IF NOT EXISTS agent_recent ON agent_activity(pending DESC,occurred_at DESC);\n"
    "CREATE INDEX IF NOT EXISTS agent_job ON agent_activity(job_id);\n"
    "CREATE INDEX IF NOT EXISTS agent_checks ON agent_activity(\n"
    "CASE WHEN json_extract(data,'$.kind') IN ('test','report') THEN json_extract(data,'$.kind') "
    "ELSE json_extract(data,'$.client') END, occurred_at\n"
    ");";

}  // namespace

Result<void> run_base_batch(Connection& connection) { return connection.execute_batch(kBaseBatch); }

Result<void> run_agent_activity_batch(Connection& connection) {
  return connection.execute_batch(kAgentActivityBatch);
}

Result<void> seed_settings(Connection& connection, const std::filesystem::path& file,
                           const LanguageProbe& probe) {
  // For a database at dir/tovu.sqlite this is dir/config.toml. Its mere presence prevents the
  // seed; it is not read here.
  const std::filesystem::path config = file.parent_path() / "config.toml";
  struct stat st {};
  if (::stat(config.c_str(), &st) == 0) return {};
  // Only a missing file, or a parent that is no directory, counts as absent. Any other failure,
  // such as denied access, leaves the question open and is reported instead of seeding.
  if (errno != ENOENT && errno != ENOTDIR) {
    // Saved first, since building the message may itself change errno.
    const int err = errno;
    return fail(std::system_category().message(err), err);
  }
  // An empty std::function throws when called, so without a probe no settings row is written.
  if (!probe) return {};
  // OR IGNORE leaves a settings row that is already there untouched.
  return execute(connection, "INSERT OR IGNORE INTO meta(key,value) VALUES('settings',?1)",
                 {settings_seed_text(probe())});
}

// The steps run from top to bottom, so a new one goes after those whose tables it reads. The count
// 33 stands here, on the array and in the header, and must grow with the list: too many entries do
// not compile, while too few leave a null run pointer that apply_schema would call.
const std::array<SchemaStep, 33>& schema_steps() {
  static const std::array<SchemaStep, 33> steps = {{
      {"mail_review::migrate", &mail_review::migrate},
      // Before any step that writes a job: indexing a job reads its codes.
      {"withheld_codes::migrate", &withheld_codes::migrate},
      {"summary::migrate", &summary::migrate},
      {"content::migrate", &content::migrate},
      {"playback::migrate", &playback::migrate},
      {"reading::migrate", &reading::migrate},
      {"operations::migrate", &operations::migrate},
      {"revisions::migrate", &revisions::migrate},
      {"automation::migrate", &automation::migrate},
      {"review_delivery::migrate", &review_delivery::migrate},
      {"review_delivery::migrate_replay_jobs", &review_delivery::migrate_replay_jobs},
      {"external_batches::migrate", &external_batches::migrate},
      {"receipts::migrate", &receipts::migrate},
      {"retention::migrate", &retention::migrate},
      {"receipts::retire_missing", &receipts::retire_missing},
      {"live_mail::migrate", &live_mail::migrate},
      {"sms::migrate", &sms::migrate},
      {"reminders::migrate", &reminders::migrate},
      {"mail_visibility::migrate", &mail_visibility::migrate},
      {"mail_visibility::migrate_identities", &mail_visibility::migrate_identities},
      {"mail_drafts::migrate", &mail_drafts::migrate},
      {"search::migrate", &search::migrate},
      {"usage::migrate", &usage::migrate},
      {"queries::migrate_counts", &queries::migrate_counts},
      {"review_member_states::migrate", &review_member_states::migrate},
      {"notification_batches::migrate", &notification_batches::migrate},
      {"summary_pass::migrate", &summary_pass::migrate},
      {"queries::migrate_count_fields", &queries::migrate_count_fields},
      {"briefings::migrate_backlog", &briefings::migrate_backlog},
      {"review_member_states::migrate_runs", &review_member_states::migrate_runs},
      {"mail_visibility::migrate_listed_events", &mail_visibility::migrate_listed_events},
      {"queries::migrate_count_states", &queries::migrate_count_states},
      {"interrupted_work::migrate", &interrupted_work::migrate},
  }};
  return steps;
}

// The caller must work out existed before this call, because the base batch creates tables even in
// a new file. Success does not mean the search index is complete: search::migrate may leave its
// rebuild for later steps.
Result<void> apply_schema(Connection& connection, const std::filesystem::path& file, bool existed,
                          const LanguageProbe& probe) {
  if (auto base = run_base_batch(connection); !base) return base;
  if (auto upgraded = upgrade_schema(connection, file, existed); !upgraded) return upgraded;
  if (!existed) {
    if (auto seeded = seed_settings(connection, file, probe); !seeded) return seeded;
  }
  // Comes after the base batch because agent_activity refers to jobs, and before the steps so that
  // they find its table in place.
  if (auto agents = run_agent_activity_batch(connection); !agents) return agents;
  for (const SchemaStep& step : schema_steps()) {
    if (auto done = step.run(connection); !done) return done;
  }
  return {};
}

}  // namespace tovu::storage::db
