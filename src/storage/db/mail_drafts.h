// Mail setup attempts and the mail credentials the service owns: one row per
// attempt to set up a mail source (mail_setup_attempts, in creation order)
// and one per managed credential variable (mail_owned_credentials).
#ifndef TOVU_STORAGE_DB_MAIL_DRAFTS_H_
#define TOVU_STORAGE_DB_MAIL_DRAFTS_H_

#include "base/error.h"

namespace tovu::storage::db {
class Connection;
}  // namespace tovu::storage::db

namespace tovu::storage::db::mail_drafts {

// Schema step: creates both tables and the source index when missing and
// adds `published` and `discarded` to an older attempts table.
Result<void> migrate(Connection& connection);

}  // namespace tovu::storage::db::mail_drafts

#endif  // TOVU_STORAGE_DB_MAIL_DRAFTS_H_
