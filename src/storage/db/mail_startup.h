// The mail store's calls of the service start: settling mail analyses and
// reviews a stop interrupted, delivering review results that were computed
// but not yet spoken, and adopting the mail drafts of an older layout as
// setup attempts.
//
// adopt_legacy_mail_drafts is completed by the mail setup work: until then
// it does what it does on empty mail tables, nothing.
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

}  // namespace tovu::storage::db::mail_review

#endif  // TOVU_STORAGE_DB_MAIL_STARTUP_H_
