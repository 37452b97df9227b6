/*
 * Runs the database's log sync on a blocking thread and awaits its result; the closure borrows the
 * database by pointer, so the core must outlive the call.
 */
#include "app/core/log_sync.h"

#include <utility>

#include "app/core/core.h"

namespace tovu::app::core {

boost::asio::awaitable<Result<void>> sync_log(const Core& core) {
  const storage::db::Database* database = &core.db();
  auto sync = [database] { return database->sync_log(); };
  co_return co_await core.runtime_handle().spawn_blocking(std::move(sync));
}

}  // namespace tovu::app::core
