// The decisions of the live mail handling about single messages
// (live_mail_decisions: key, state and times). Each new mail gets one
// decision: the claim (Database::begin_live_mail_decision) writes it once,
// "processing" while the mail still waits for its classification, and the
// finish (Database::finish_live_mail_decision) settles a "processing" one.
#ifndef TOVU_STORAGE_DB_LIVE_MAIL_H_
#define TOVU_STORAGE_DB_LIVE_MAIL_H_

#include <string>

#include "base/error.h"

namespace tovu::storage::db {
class Connection;
}  // namespace tovu::storage::db

namespace tovu::storage::db::live_mail {

// What a claim answers: the decision's state, and whether this claim made
// it "processing" (the caller classifies the mail now).
struct Claim {
  std::string state;
  bool claimed = false;

  bool operator==(const Claim&) const = default;
};

// Schema step: creates live_mail_decisions when missing.
Result<void> migrate(Connection& connection);

}  // namespace tovu::storage::db::live_mail

#endif  // TOVU_STORAGE_DB_LIVE_MAIL_H_
