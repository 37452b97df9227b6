// The summary bookkeeping of the job store: the mail messages re-read for a
// job's summary (mail_summary_inputs, one row per job and event, gone with
// either), the failure rule that decides after a failed summary attempt
// whether and when to try again, the expiry of stopped jobs, and the summary
// part of the start-up recovery.
#ifndef TOVU_STORAGE_DB_SUMMARY_H_
#define TOVU_STORAGE_DB_SUMMARY_H_

#include <cstdint>

#include "base/error.h"

namespace tovu::domain::model::jobs {
struct Job;
}  // namespace tovu::domain::model::jobs
namespace tovu::domain::summary_retry {
struct SummaryFailure;
}  // namespace tovu::domain::summary_retry

namespace tovu::storage::db {
class Connection;
}  // namespace tovu::storage::db

namespace tovu::storage::db::summary {

// Schema step: creates mail_summary_inputs when missing.
Result<void> migrate(Connection& connection);

// The failure rule, applied to the job in place: the attempt ends, the
// failure's kind and message are recorded, and the job waits for a retry
// ("pending_summary" / "summary_retry_scheduled", due after 30 s, 120 s
// after the second attempt, or the service's retry-after hint up to 300 s)
// while the kind is worth retrying and at most two attempts were made;
// otherwise it is "failed" / "summary_retry_exhausted" (retriable kinds) or
// "summary_needs_attention" (the others).
void record_failure(domain::model::jobs::Job& job,
                    const domain::summary_retry::SummaryFailure& failure, std::int64_t now);

// A stopped ("interrupted" or "failed") job that is neither handled nor
// deleted and whose expiry has come becomes "expired" without a wait
// reason; true when it changed the job. Neither updated_at nor storage is
// touched.
bool expire_stopped(domain::model::jobs::Job& job, std::int64_t now);

// The summary part of the start-up recovery (interrupted_work.h): among the
// jobs in "pending_summary" or "failed", a re-read of a mail left running
// fails as "mail_read", a summary attempt left running fails as a timeout,
// and an older version's failure left in "pending_summary" becomes a
// "legacy_failure". Each write commits by itself; the first failure ends it.
Result<void> recover_summary_jobs(Connection& connection);

}  // namespace tovu::storage::db::summary

#endif  // TOVU_STORAGE_DB_SUMMARY_H_
