// The translation worker's store calls (Database::translation_jobs and
// Database::claim_translation, database.h) and the index behind the
// worker's list: the jobs whose translation is still open, so that the
// list read every second never scans every job.
#ifndef TOVU_STORAGE_DB_TRANSLATION_CLAIMS_H_
#define TOVU_STORAGE_DB_TRANSLATION_CLAIMS_H_

#include "base/error.h"

namespace tovu::storage::db {
class Connection;
}  // namespace tovu::storage::db

namespace tovu::storage::db::translation_claims {

// Schema step: the partial index of open translations, when missing.
Result<void> migrate(Connection& connection);

}  // namespace tovu::storage::db::translation_claims

#endif  // TOVU_STORAGE_DB_TRANSLATION_CLAIMS_H_
