// The message-count cache of a database handle: created empty when the
// handle is opened and shared by the handle and its requests; the
// message-count query of the query store fills and reuses it on the database
// thread, checking the connection's change count and data version and the
// earliest expiry of the counted jobs.
#ifndef TOVU_STORAGE_DB_QUERIES_COUNTS_CACHE_H_
#define TOVU_STORAGE_DB_QUERIES_COUNTS_CACHE_H_

#include <cstdint>
#include <optional>

#include "base/json/value.h"
#include "base/sync/guarded.h"

namespace tovu::storage::db::queries {

struct CountsEntry {
  std::int64_t total_changes = 0;
  std::int64_t data_version = 0;
  std::optional<std::int64_t> next_expiry;
  json::Value counts;  // the cached message counts in their answered form
};

struct CountsCache {
  sync::Guarded<std::optional<CountsEntry>> entry;
};

}  // namespace tovu::storage::db::queries

#endif  // TOVU_STORAGE_DB_QUERIES_COUNTS_CACHE_H_
