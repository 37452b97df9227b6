#include "storage/db/mail_startup.h"

#include "storage/db/connection.h"
#include "storage/db/database.h"

namespace tovu::storage::db::mail_review {

namespace {

boost::asio::awaitable<Result<void>> nothing_yet(const Database& db) {
  co_return co_await db.call([](Connection&) -> Result<void> { return {}; });
}

}  // namespace

boost::asio::awaitable<Result<void>> recover_mail_reviews(const Database& db) { return nothing_yet(db); }
boost::asio::awaitable<Result<void>> redeliver_pending_reviews(const Database& db) { return nothing_yet(db); }
boost::asio::awaitable<Result<void>> adopt_legacy_mail_drafts(const Database& db) { return nothing_yet(db); }

}  // namespace tovu::storage::db::mail_review
