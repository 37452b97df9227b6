// The job store: the read-modify-write of one stored job (Database::
// update_job, database.h) with the edits it applies, and the reads that the
// intake shares with the engine's row readers. The intake itself
// (`ingest_in`) comes with the job store.
#ifndef TOVU_STORAGE_DB_JOBS_STORE_H_
#define TOVU_STORAGE_DB_JOBS_STORE_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace tovu::domain::model::jobs {
struct Job;
}  // namespace tovu::domain::model::jobs

namespace tovu::storage::db {
class Connection;
}  // namespace tovu::storage::db

namespace tovu::storage::db::jobs_store {

// A change of one job as read inside the transaction, given the call's
// "now"; a refusal answers its text and nothing is written.
using JobEdit = std::move_only_function<Result<void>(domain::model::jobs::Job& job, std::int64_t now)>;

// The notification job a mail was announced with and its snapshot.
struct MailNotification {
  std::string job_id;
  std::string snapshot;
};

// The ledger key's notification, or no value when it has none.
Result<std::optional<MailNotification>> query_mail_ledger_notification(Connection& connection,
                                                                       std::string_view key);

}  // namespace tovu::storage::db::jobs_store

#endif  // TOVU_STORAGE_DB_JOBS_STORE_H_
