// The delivery of mail review results: which summary job a run made
// (mail_review_delivery) or took over (mail_review_delivery_alias), which
// job speaks for a review scope across runs with its latest result and
// replay (mail_review_scope_delivery), which runs still wait for their
// result (mail_review_result_pending) and which replay job was made for
// which request (mail_review_replays).
#ifndef TOVU_STORAGE_DB_REVIEW_DELIVERY_H_
#define TOVU_STORAGE_DB_REVIEW_DELIVERY_H_

#include "base/error.h"

namespace tovu::storage::db {
class Connection;
}  // namespace tovu::storage::db

namespace tovu::storage::db::review_delivery {

// Schema step: the five tables; the scope table's result_version,
// summary_text, detail_text and last_replay_job added when missing; output
// language "zh" for mail jobs without one; the scope rows of Chinese runs
// carried from their legacy key (without the language) to the current one.
// A stored run that does not read fails the step.
Result<void> migrate(Connection& connection);

// Schema step after `migrate`: each replay job recorded for a scope that is
// still a plain copy of the scope's job (neither deleted, no replay_of, the
// same text and original text) becomes a local spoken replay of it.
Result<void> migrate_replay_jobs(Connection& connection);

}  // namespace tovu::storage::db::review_delivery

#endif  // TOVU_STORAGE_DB_REVIEW_DELIVERY_H_
