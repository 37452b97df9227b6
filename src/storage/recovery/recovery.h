// The start-up gate of a data directory that the installer prepared.
//
// Preparation leaves the installation receipt control/installation.json.
// When it exists, the service starts only if the receipt says the
// preparation is complete, tovu.sqlite is a safe regular file (owned by the
// effective user, one link, reached without symbolic links or "..") that
// passes SQLite's integrity checks with a schema version of 1 to 6, the
// replay fence accepts the database and the database identity is the
// receipt's. The service then holds the instance lock of the legacy data
// directory for its whole life, so that an older executable cannot run on
// the migrated storage. Nothing here repairs anything; every failure leaves
// files and database as they were.
#ifndef TOVU_STORAGE_RECOVERY_RECOVERY_H_
#define TOVU_STORAGE_RECOVERY_RECOVERY_H_

#include <filesystem>
#include <optional>
#include <string_view>

#include "base/error.h"
#include "instance.h"
#include "storage/recovery/receipt.h"

namespace tovu::storage::db {
class Connection;
}  // namespace tovu::storage::db

namespace tovu::storage::recovery {

// The legacy data directory and its held instance lock.
struct LegacyLock {
  std::filesystem::path directory;
  instance::Lock lock;
};

// The receipt of the data directory, or no value when there is none.
Result<std::optional<Receipt>> receipt(const std::filesystem::path& data_dir);

// The receipt, once the receipt, the database and the fence pass.
Result<Receipt> validate(const std::filesystem::path& data_dir);

// `validate`, then `hold_legacy`.
Result<std::optional<LegacyLock>> legacy_lock(const std::filesystem::path& data_dir);

// Locks the receipt's legacy data directory, or the default legacy release
// directory when the data directory is the default one; no value when there
// is nothing to lock.
Result<std::optional<LegacyLock>> hold_legacy(const std::filesystem::path& data_dir,
                                              const Receipt& receipt);
// The same with the account's home given (the default data directory is
// ".tovu" in it, the default legacy release directory "Library/Application
// Support/com.vantorq.tovu.release").
Result<std::optional<LegacyLock>> hold_legacy(const std::filesystem::path& data_dir,
                                              const Receipt& receipt,
                                              const std::filesystem::path& home);

// What an offline command holds while it works on a stopped data
// directory: its instance lock, its receipt (none without one) and the
// legacy hold; released in the opposite order.
struct OfflineHold {
  instance::Lock lock;
  std::optional<Receipt> receipt;
  std::optional<LegacyLock> legacy;
};

// Checks the data directory (`path`), takes its instance lock (`busy`
// whatever kept it), reads the receipt and holds the legacy directory.
Result<OfflineHold> hold_offline(const std::filesystem::path& data_dir, std::string_view busy);

// A read-only connection to the data directory's database, separate from
// the database thread's.
Result<db::Connection> open(const std::filesystem::path& data_dir);

// An absolute path walked from the root without following a symbolic link
// at any component, owned by the effective user: a directory, or a regular
// file with exactly one link.
Result<void> path(const std::filesystem::path& target, bool must_be_file);

// Whether `inner` lies strictly inside `outer`, component by component.
bool inside(const std::filesystem::path& inner, const std::filesystem::path& outer);

// Quick check, foreign keys and a schema version of 1 to 6.
Result<void> integrity(db::Connection& connection);

}  // namespace tovu::storage::recovery

#endif  // TOVU_STORAGE_RECOVERY_RECOVERY_H_
