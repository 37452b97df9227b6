// The mail ledger and the mail review tables: one ledger row per mail
// message identity (mail_ledger, unique on account, mailbox, UID validity
// and UID), one row per review run (mail_reviews) with its members
// (mail_review_members) and the time its analysis began
// (mail_review_started), translated analyses (mail_language_cache), and the
// view mail_review_localized that shows every run its members with the
// analysis in the run's own output language.
#ifndef TOVU_STORAGE_DB_MAIL_REVIEW_H_
#define TOVU_STORAGE_DB_MAIL_REVIEW_H_

#include "base/error.h"

namespace tovu::storage::db {
class Connection;
}  // namespace tovu::storage::db

namespace tovu::storage::db::mail_review {

// Schema step, in order: the ledger, its identity index and the review
// tables; the header columns (header_json, body_state, body_error) added
// when the ledger lacks them; headers derived from stored messages
// (body_state "loaded"); expired analyses without a message marked
// body_state "expired"; the language cache; the view dropped and created
// afresh.
Result<void> migrate(Connection& connection);

}  // namespace tovu::storage::db::mail_review

#endif  // TOVU_STORAGE_DB_MAIL_REVIEW_H_
