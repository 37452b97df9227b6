#include "storage/db/notification_startup.h"

#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/notification_policy.h"

namespace tovu::storage::db::notification_policy {

boost::asio::awaitable<Result<bool>> job_allowed(const Database& db, domain::model::jobs::Job job) {
  auto work = [job = std::move(job)](Connection& connection) { return allowed(connection, job); };
  co_return co_await db.read(std::move(work));
}

boost::asio::awaitable<Result<void>> consolidate_notifications(const Database& db) {
  co_return co_await db.call([](Connection&) -> Result<void> { return {}; });
}

}  // namespace tovu::storage::db::notification_policy
