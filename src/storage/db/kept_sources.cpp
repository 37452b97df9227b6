#include "storage/db/kept_sources.h"

#include <sqlite3.h>

#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/queries/counts_cache.h"
#include "storage/db/rows.h"

namespace tovu::storage::db {

namespace {

using domain::model::jobs::Source;

// The cache whose sources the database thread's connection forgets on a
// write, held by the thread itself: it outlives the connection, which the
// thread closes before it ends, and so the hook never meets a cache gone.
thread_local std::shared_ptr<queries::CountsCache> hearing;

void forget_on_write(void* cache, int, const char*, const char* table, sqlite3_int64) {
  if (std::string_view(table) != "sources") return;
  *static_cast<queries::CountsCache*>(cache)->sources.lock_anyway() = std::nullopt;
}

}  // namespace

Result<std::vector<Source>> stored_sources(Connection& connection) {
  return json_rows(connection, "SELECT data FROM sources ORDER BY id",
                   [](std::string_view text) { return Source::from_text(text); });
}

boost::asio::awaitable<Result<std::vector<Source>>> kept_sources(const Database& database) {
  const std::shared_ptr<queries::CountsCache>& cache = database.counts_cache();
  std::optional<std::vector<Source>> kept;
  {
    auto held = cache->sources.lock_anyway();
    kept = *held;
  }
  if (kept) co_return std::move(*kept);
  // The hook is set and the rows are kept on the thread itself, so that no
  // write comes between the read and the keeping. Nothing was kept before
  // the first read, so the writes before the hook need no hearing.
  auto work = [cache](Connection& connection) -> Result<std::vector<Source>> {
    if (hearing != cache) {
      hearing = cache;
      sqlite3_update_hook(connection.raw(), forget_on_write, cache.get());
    }
    auto rows = stored_sources(connection);
    if (rows) *cache->sources.lock_anyway() = *rows;
    return rows;
  };
  co_return co_await database.read(std::move(work));
}

}  // namespace tovu::storage::db
