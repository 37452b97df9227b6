/*
 * Gives up the given database handle, then waits up to `limit` on a blocking pool thread for the
 * worker's exit, so the coroutine's own thread is not held.
 */
#include <exception>
#include <memory>
#include <utility>

#include "base/runtime/runtime.h"
#include "storage/db/database.h"

namespace tovu::storage::db {

namespace {

constexpr const char* kCannotConfirm = "Cannot confirm database shutdown";

}  // namespace

boost::asio::awaitable<Result<void>> Database::shutdown(Database database, std::chrono::milliseconds limit) {
  // Copied before the handle is moved away and destroyed; the wait below needs the exit record
  // afterwards.
  std::shared_ptr<WorkerExit> exit = database.exit_;
  { Database dropped = std::move(database); }
  runtime::Runtime* pool = runtime::Runtime::current();
  if (pool == nullptr) co_return fail(kCannotConfirm);
  auto wait = [exit, limit] { return await_worker_exit(*exit, limit); };
  std::optional<Result<void>> waited;
  try {
    waited = co_await pool->spawn_blocking(std::move(wait));
  } catch (const std::exception&) {
    // The wait failed or was cancelled: nothing says the thread ended.
  }
  if (!waited) co_return fail(kCannotConfirm);
  co_return std::move(*waited);
}

}  // namespace tovu::storage::db
