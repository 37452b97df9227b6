// The briefing store's follow-up of a job edit: briefings stay consistent
// with the jobs they gather.
#ifndef TOVU_STORAGE_DB_BRIEFINGS_H_
#define TOVU_STORAGE_DB_BRIEFINGS_H_

#include "base/error.h"

namespace tovu::domain::model::jobs {
struct Job;
}  // namespace tovu::domain::model::jobs

namespace tovu::storage::db {
class Connection;
}  // namespace tovu::storage::db

namespace tovu::storage::db::briefings {

// Runs inside the caller's transaction with the job just written: a
// briefing whose status became final takes its members along, and a
// briefing that is not finished and gathers the job is sent back for a new
// preparation ("原消息已改变，简报需要重新整理"). A failure aborts the
// caller's transaction.
Result<void> after_job_edit(Connection& connection, const domain::model::jobs::Job& job);

}  // namespace tovu::storage::db::briefings

#endif  // TOVU_STORAGE_DB_BRIEFINGS_H_
