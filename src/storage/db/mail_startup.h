// The mail store's calls of the service start: settling mail analyses and
// reviews a stop interrupted, delivering review results that were computed
// but not yet spoken, and adopting the mail drafts of an older layout as
// setup attempts.
//
// adopt_legacy_mail_drafts gives every draft without a setup id an
// "interrupted" attempt of its own (one transaction; a draft whose source
// does not read fails the start with nothing adopted).
// recover_mail_reviews marks the review runs a stop cut short
// "interrupted"; redeliver_pending_reviews delivers every finished run whose
// result is pending and still reusable (a run whose source is gone stays
// pending).
#ifndef TOVU_STORAGE_DB_MAIL_STARTUP_H_
#define TOVU_STORAGE_DB_MAIL_STARTUP_H_

#include <boost/asio/awaitable.hpp>

#include "base/error.h"

namespace tovu::storage::db {
class Database;
}  // namespace tovu::storage::db

namespace tovu::storage::db::mail_review {

boost::asio::awaitable<Result<void>> recover_mail_reviews(const Database& db);
boost::asio::awaitable<Result<void>> redeliver_pending_reviews(const Database& db);
boost::asio::awaitable<Result<void>> adopt_legacy_mail_drafts(const Database& db);
// The setup attempts a stop left staging or testing end "interrupted"
// (one transaction).
boost::asio::awaitable<Result<void>> settle_setup_attempts(const Database& db);

}  // namespace tovu::storage::db::mail_review

#endif  // TOVU_STORAGE_DB_MAIL_STARTUP_H_
