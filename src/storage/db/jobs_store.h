// The job store's reads that the intake shares with the engine's row
// readers. The intake itself (`ingest_in`) comes with the job store.
#ifndef TOVU_STORAGE_DB_JOBS_STORE_H_
#define TOVU_STORAGE_DB_JOBS_STORE_H_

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

// The notification job a mail was announced with and its snapshot.
struct MailNotification {
  std::string job_id;
  std::string snapshot;
};

// The ledger key's notification, or no value when it has none.
Result<std::optional<MailNotification>> query_mail_ledger_notification(Connection& connection,
                                                                       std::string_view key);

// The wait reason of a job the caption paused.
inline constexpr std::string_view kPausedByHand = "手动暂停";

// The caption's edit for Database::update_job (the caller passes it with the
// job id): a job that is being synthesized or played, and is neither deleted
// nor handled, is paused with kPausedByHand; any other job is left as it is
// (update_job still stamps its updated_at). Never refuses.
Result<void> pause_for_caption(domain::model::jobs::Job& job);

}  // namespace tovu::storage::db::jobs_store

#endif  // TOVU_STORAGE_DB_JOBS_STORE_H_
