// The decisions of the live mail handling about single messages
// (live_mail_decisions: key, state and times).
#ifndef TOVU_STORAGE_DB_LIVE_MAIL_H_
#define TOVU_STORAGE_DB_LIVE_MAIL_H_

#include "base/error.h"

namespace tovu::storage::db {
class Connection;
}  // namespace tovu::storage::db

namespace tovu::storage::db::live_mail {

// Schema step: creates live_mail_decisions when missing.
Result<void> migrate(Connection& connection);

}  // namespace tovu::storage::db::live_mail

#endif  // TOVU_STORAGE_DB_LIVE_MAIL_H_
