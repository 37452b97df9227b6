// Mail setup attempts and the mail credentials the service owns: one row per
// attempt to set up a mail source (mail_setup_attempts, in creation order)
// and one per managed credential variable (mail_owned_credentials).
#ifndef TOVU_STORAGE_DB_MAIL_DRAFTS_H_
#define TOVU_STORAGE_DB_MAIL_DRAFTS_H_

#include "base/error.h"

namespace tovu::domain::model::jobs {
struct Source;
}  // namespace tovu::domain::model::jobs

namespace tovu::storage::config_file {
class ConfigFiles;
}  // namespace tovu::storage::config_file

namespace tovu::storage::db {
class Connection;
}  // namespace tovu::storage::db

namespace tovu::storage::db::mail_drafts {

// Schema step: creates both tables and the source index when missing and
// adds `published` and `discarded` to an older attempts table.
Result<void> migrate(Connection& connection);

// Before a mail source is deleted: records its managed password variable
// in `.env` as owned (mail_owned_credentials), so that it can be cleaned up
// later; nothing for any other source.
// Completed by the mail store work.
Result<void> remember_active(Connection& connection, const config_file::ConfigFiles& files,
                             const domain::model::jobs::Source& source);

}  // namespace tovu::storage::db::mail_drafts

#endif  // TOVU_STORAGE_DB_MAIL_DRAFTS_H_
