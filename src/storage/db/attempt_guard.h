// Holds one mail setup save from its staging on: when dropped (a result, a
// failure, or the save itself abandoned) it queues, without waiting, the
// attempt's end as "interrupted" while it is still staging or testing and
// then the owned-credential clean-up (Database::spawn_mail_setup_recovery).
#ifndef TOVU_STORAGE_DB_ATTEMPT_GUARD_H_
#define TOVU_STORAGE_DB_ATTEMPT_GUARD_H_

#include <string>
#include <utility>

#include "storage/db/database.h"

namespace tovu::storage::db::mail_drafts {

class AttemptGuard {
 public:
  AttemptGuard(const Database& db, std::string setup_id) : db_(&db), setup_id_(std::move(setup_id)) {}
  AttemptGuard(const AttemptGuard&) = delete;
  AttemptGuard& operator=(const AttemptGuard&) = delete;
  ~AttemptGuard() { db_->spawn_mail_setup_recovery(setup_id_); }

 private:
  const Database* db_;
  std::string setup_id_;
};

}  // namespace tovu::storage::db::mail_drafts

#endif  // TOVU_STORAGE_DB_ATTEMPT_GUARD_H_
