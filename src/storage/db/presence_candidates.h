// The statement behind Database::presence_candidate_jobs (database.h): the
// jobs whose state can make a camera check of the owner worthwhile. No
// parameters, read-only, column 0 the job's stored document.
#ifndef TOVU_STORAGE_DB_PRESENCE_CANDIDATES_H_
#define TOVU_STORAGE_DB_PRESENCE_CANDIDATES_H_

#include <string_view>

namespace tovu::storage::db {

extern const std::string_view kPresenceCandidates;

}  // namespace tovu::storage::db

#endif  // TOVU_STORAGE_DB_PRESENCE_CANDIDATES_H_
