// How a whole Job is stored in its row of `jobs` and read back: the only way
// the storage calls write or read a whole job.
//
// `write_job` upserts the row (an existing row keeps its source_id and
// created_at columns and takes the new status, ready_at and JSON), stamps
// the first reminder time of the mails a completed job announced (or that
// the jobs it gathered announced) and the completion of the onboarding
// sample, then refreshes the job's full-text entry (from a row worked out
// ahead, when one is given). `write_job_edit` does the same for a job
// edited from `before`, its state as read in the same storage call,
// refreshing the entry only when what it is made of changed (search.h
// index_edit). `job_from` answers kJobMissing without a row. Nothing here
// opens a transaction.
#ifndef TOVU_STORAGE_DB_JOB_ROWS_H_
#define TOVU_STORAGE_DB_JOB_ROWS_H_

#include <string_view>

#include "base/error.h"
#include "domain/model/jobs/job.h"

namespace tovu::storage::db {

class Connection;
namespace search {
struct IndexRow;
}  // namespace search

inline constexpr std::string_view kJobMissing = "任务不存在";

Result<void> write_job(Connection& connection, const domain::model::jobs::Job& job);
// write_job with the job's index row worked out ahead (search.h
// index_row_of), taken when the job's row is still made of the same.
Result<void> write_job(Connection& connection, const domain::model::jobs::Job& job, const search::IndexRow& ahead);
Result<void> write_job_edit(Connection& connection, const domain::model::jobs::Job& before,
                            const domain::model::jobs::Job& job);
Result<domain::model::jobs::Job> job_from(Connection& connection, std::string_view id);
// The job of a JSON text; a failure answers the reader's message.
Result<domain::model::jobs::Job> parse_job(std::string_view text);

}  // namespace tovu::storage::db

#endif  // TOVU_STORAGE_DB_JOB_ROWS_H_
