// A data directory whose database, made by the engine, holds one row in
// every recovery ledger (four cursor keys in `meta`), a meta key outside
// the ledgers and two jobs the ledger rows point at.
#ifndef TOVU_TESTS_STORAGE_RECOVERY_LEDGER_ROWS_H_
#define TOVU_TESTS_STORAGE_RECOVERY_LEDGER_ROWS_H_

#include <filesystem>
#include <stdexcept>
#include <string>

#include "domain/model/jobs/job.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/job_rows.h"
#include "storage/db_fixture.h"

namespace tovu::testing {

// The rows of the twelve ledgers below.
inline constexpr std::uint64_t kLedgerRows = 15;

inline constexpr const char* kLedgerInserts =
    "INSERT INTO mail_setup_attempts(id,source_id,variable,state,operation_id,created_at)"
    " VALUES('attempt-1','mail-1','TOVU_MAIL_ONE','interrupted',NULL,5);"
    "INSERT INTO mail_owned_credentials VALUES('cred-1','TOVU_MAIL_CRED','mail-1','fp','external',5);"
    "INSERT INTO receipts VALUES('hook','key-1','fp','done',5);"
    "INSERT INTO receipt_tombstones VALUES('removed','hook',5,'deleted');"
    "INSERT INTO mail_ledger(key,account,mailbox,uid_validity,uid) VALUES('mail-key','acct','INBOX',7,42);"
    "INSERT INTO sms_claims VALUES('sms-1','claimed',5);"
    "INSERT INTO briefing_members VALUES('brief','done','episode',0);"
    "INSERT INTO playback_runs VALUES('run-1','done','executor','text',5,6,7);"
    "INSERT INTO control_operations VALUES('op-1','owner','request-1','jobs.delete','fp','running',5,5);"
    "INSERT INTO automation_dispatches VALUES('dispatch-1','event','rule','1',NULL,NULL);"
    "INSERT INTO mail_review_scope_delivery(scope_key,job_id) VALUES('scope','done');"
    "INSERT INTO meta VALUES('mail_cursor:acct','12'),('sms-watermark:chat','3'),"
    "('notification_cursor','9'),('notification_seen:app','1'),('other_setting','x');";

inline domain::model::jobs::Job ledger_job(const std::string& id, const std::string& kind,
                                           const std::string& status) {
  domain::model::jobs::Job job;
  job.id = id;
  job.source_id = "hook";
  job.kind = kind;
  job.status = status;
  job.title = "Title";
  job.text = "Text";
  job.original_text = "Text";
  job.priority = "normal";
  job.sensitivity = "normal";
  return job;
}

// The jobs `done` (completed) and `brief` (a completed briefing), then
// `extra` SQL, then the ledger rows, through the engine's own thread.
inline void fill_ledgers(storage::db::Database& database, const std::string& extra = "") {
  auto done = database.call_blocking([extra](storage::db::Connection& c) -> Result<void> {
    for (const auto& job : {ledger_job("done", "event", "completed"), ledger_job("brief", "briefing", "completed")}) {
      if (auto written = storage::db::write_job(c, job); !written) return written;
    }
    if (!extra.empty()) {
      if (auto ran = c.execute_batch(extra); !ran) return ran;
    }
    return c.execute_batch(kLedgerInserts);
  });
  if (!done) throw std::runtime_error(done.error().message);
}

// A new data directory `dir` whose engine-made database holds the rows.
inline void make_ledger_directory(const std::filesystem::path& dir, const std::string& extra = "") {
  std::filesystem::create_directories(dir);
  auto database = open_database(dir / "tovu.sqlite");
  fill_ledgers(database, extra);
  close_database(database);
}

}  // namespace tovu::testing

#endif  // TOVU_TESTS_STORAGE_RECOVERY_LEDGER_ROWS_H_
