// The AI recovery queries of the job store: whether a queued job still
// holds a mail whose AI classification is outstanding.
#ifndef TOVU_STORAGE_DB_AI_RECOVERY_H_
#define TOVU_STORAGE_DB_AI_RECOVERY_H_

#include "base/error.h"

namespace tovu::domain::model::jobs {
struct Job;
}  // namespace tovu::domain::model::jobs

namespace tovu::storage::db {
class Connection;
}  // namespace tovu::storage::db

namespace tovu::storage::db::ai_recovery {

// True when one of the job's live mail items is still being classified.
// Completed by the content work: until then it answers what it answers
// while no mail waits for its classification, false.
Result<bool> unclassified(Connection& connection, const domain::model::jobs::Job& job);

}  // namespace tovu::storage::db::ai_recovery

#endif  // TOVU_STORAGE_DB_AI_RECOVERY_H_
