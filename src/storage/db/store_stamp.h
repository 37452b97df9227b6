// What a periodic pass compares to know whether the store changed since it
// last read it: the one connection's change count (every row it inserted,
// updated or deleted, triggers and rolled-back work included, the search
// index's merges left out: Connection::total_changes) and
// `PRAGMA data_version` (moved by every commit of another connection).
// Equal stamps mean no row was written in between; unequal stamps mean
// something may have been.
//
//   auto stamp = db::store_stamp(connection);      // on the database thread
//   auto now = co_await db::store_stamp(database);  // from a task
//   db::QuietRead quiet{*stamp, now, due};         // a read that found nothing to do
//   if (quiet.holds(*db::store_stamp(connection), later)) ...  // and still finds nothing
#ifndef TOVU_STORAGE_DB_STORE_STAMP_H_
#define TOVU_STORAGE_DB_STORE_STAMP_H_

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "base/error.h"
#include "base/sync/guarded.h"

namespace tovu::storage::db {

class Connection;
class Database;

struct StoreStamp {
  std::int64_t changes = 0;
  std::int64_t data_version = 0;
  bool operator==(const StoreStamp&) const = default;
};

Result<StoreStamp> store_stamp(Connection& connection);
// The same as a storage call of `database`.
boost::asio::awaitable<Result<StoreStamp>> store_stamp(const Database& database);

// A storage step that found nothing to do at `at` (ms) over the store as
// `stamp`; it finds nothing again until the store changes or the clock
// reaches `due` (the earliest time any of its answers would change).
struct QuietRead {
  StoreStamp stamp;
  std::int64_t at = 0;
  std::int64_t due = std::numeric_limits<std::int64_t>::max();

  bool holds(const StoreStamp& now_stamp, std::int64_t now) const {
    return now_stamp == stamp && now >= at && now < due;
  }
};

// The quiet marks of the storage steps the workers run every pass, kept by
// the database handle (with its count cache) and used only on its thread (the lock keeps that
// honest). Each step clears its own mark when it writes.
struct QuietReads {
  sync::Guarded<std::optional<QuietRead>> recover_jobs;
  sync::Guarded<std::optional<QuietRead>> mail_reloads;
  sync::Guarded<std::optional<QuietRead>> automation_claims;
  sync::Guarded<std::optional<QuietRead>> reminders;
  sync::Guarded<std::optional<QuietRead>> history_sweep;
  sync::Guarded<std::optional<QuietRead>> mail_credentials;
  // The timeline preparations that left their briefing unchanged, by
  // briefing and language; all over one store.
  sync::Guarded<std::map<std::string, QuietRead>> timelines;
};

}  // namespace tovu::storage::db

#endif  // TOVU_STORAGE_DB_STORE_STAMP_H_
