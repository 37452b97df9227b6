// The claims of text messages that the live SMS handling took in
// (sms_claims: key, state, creation time).
#ifndef TOVU_STORAGE_DB_SMS_H_
#define TOVU_STORAGE_DB_SMS_H_

#include "base/error.h"

namespace tovu::storage::db {
class Connection;
}  // namespace tovu::storage::db

namespace tovu::storage::db::sms {

// Schema step: creates sms_claims when missing.
Result<void> migrate(Connection& connection);

}  // namespace tovu::storage::db::sms

#endif  // TOVU_STORAGE_DB_SMS_H_
