// Receipts of the job intake and their tombstones: a receipt says that an
// item with that idempotency key of that source became that job; a
// tombstone (receipt_tombstones, one per job id, the first writer wins)
// keeps a repeated request answerable after the job is gone.
#ifndef TOVU_STORAGE_DB_RECEIPTS_H_
#define TOVU_STORAGE_DB_RECEIPTS_H_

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

namespace tovu::storage::db::receipts {

// Schema step: creates receipt_tombstones when missing.
Result<void> migrate(Connection& connection);

// Schema step (and after each retention purge): every job id that receipts
// point at and that is neither a job nor an external batch any more gets an
// "expired" tombstone with the source of one of its receipts and the
// earliest receipt time. The receipts stay. The ids are those of
// gone_jobs (retention::migrate), which the caller empties after.
Result<void> retire_missing(Connection& connection);

struct Receipt {
  std::string fingerprint;
  std::string job_id;
};

// The receipt of (source, key), or no value (row reader).
Result<std::optional<Receipt>> query_receipt(Connection& connection, std::string_view source_id,
                                             std::string_view key);

// The job a repeated request answers after its job is gone: a placeholder
// of kind "receipt" with the tombstone's source, state (as status) and time
// (created and updated), handled and deleted, normal priority and
// sensitivity, everything else empty. No tombstone fails with the no-row
// text.
Result<domain::model::jobs::Job> tombstone_for_job(Connection& connection, std::string_view job_id);

}  // namespace tovu::storage::db::receipts

#endif  // TOVU_STORAGE_DB_RECEIPTS_H_
