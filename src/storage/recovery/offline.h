// Offline preparation and legacy migration of a stopped data directory.
//
// `prepare` brings the data directory to the state the installed package
// will find, under its instance lock and the legacy hold: the offline
// checks of the database and its fence, a backup, the receipt "preparing",
// the database thread of the service (schema, upgrades), the configuration
// files, the stores' start-up recoveries, the proof that no recovery-ledger
// row was lost, a fresh replay fence, the confirmed end of the thread and
// the receipt "ready". It never starts workers. A failure leaves what was
// written so far (a "preparing" receipt keeps the service away).
//
// `migrate` copies a stopped legacy dataset, through a snapshot taken
// inside its own backups, into a hidden staging directory beside the new
// target, prepares it, records where it came from and publishes it with an
// exclusive rename; the legacy data stays as it was, and a failure before
// publication leaves no staging directory.
#ifndef TOVU_STORAGE_RECOVERY_OFFLINE_H_
#define TOVU_STORAGE_RECOVERY_OFFLINE_H_

#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json/value.h"

namespace tovu::storage::recovery {

inline constexpr std::string_view kMigrationMarker = "{\"layout\":1,\"legacy_preserved\":true}\n";
inline constexpr std::string_view kStagingPrefix = ".tovu-service-migration-";

// The report of a completed preparation.
struct Preparation {
  std::string phase;
  std::string database_id;
  std::filesystem::path backup;
  std::uint64_t preserved_rows = 0;
  std::uint64_t durable_revision = 0;
  bool workers_started = false;

  // Fails with `failure` when the backup path is not valid UTF-8.
  Result<json::Value> to_json_value(std::string_view failure) const;
};

boost::asio::awaitable<Result<Preparation>> prepare(std::filesystem::path data_dir);

boost::asio::awaitable<Result<Preparation>> migrate(std::filesystem::path legacy_dir,
                                                    std::filesystem::path target);

}  // namespace tovu::storage::recovery

#endif  // TOVU_STORAGE_RECOVERY_OFFLINE_H_
