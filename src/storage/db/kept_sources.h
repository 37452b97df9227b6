// The sources as the database thread last read them, for the callers that
// must answer at once whatever the thread is busy with (the service's
// status). They are kept in the handle's cache of readings (counts_cache.h)
// and forgotten as the thread's connection writes any row of the sources
// table, so that a read after a write sees it; a read that finds nothing
// kept reads the table on the thread and keeps what it read.
//
//   auto sources = co_await db::kept_sources(database);
#ifndef TOVU_STORAGE_DB_KEPT_SOURCES_H_
#define TOVU_STORAGE_DB_KEPT_SOURCES_H_

#include <boost/asio/awaitable.hpp>

#include <vector>

#include "base/error.h"
#include "domain/model/jobs/source.h"

namespace tovu::storage::db {

class Connection;
class Database;

// Every source, by id, read from the table (Database::sources).
Result<std::vector<domain::model::jobs::Source>> stored_sources(Connection& connection);

// The same, as kept.
boost::asio::awaitable<Result<std::vector<domain::model::jobs::Source>>> kept_sources(const Database& database);

}  // namespace tovu::storage::db

#endif  // TOVU_STORAGE_DB_KEPT_SOURCES_H_
