// Configuration revisions: an unsigned counter per configuration kind
// ("source", "automation_rule", "credential") and item id, 0 when never
// written (configuration_revisions), and the fingerprints the stores compare
// to notice a change (configuration_fingerprints).
#ifndef TOVU_STORAGE_DB_REVISIONS_H_
#define TOVU_STORAGE_DB_REVISIONS_H_

#include "base/error.h"

namespace tovu::storage::db {
class Connection;
}  // namespace tovu::storage::db

namespace tovu::storage::db::revisions {

// Schema step: creates both tables when missing and gives every source and
// every automation rule without a revision row one, holding the revision of
// its stored record (0 without one). Existing rows never change.
Result<void> migrate(Connection& connection);

}  // namespace tovu::storage::db::revisions

#endif  // TOVU_STORAGE_DB_REVISIONS_H_
