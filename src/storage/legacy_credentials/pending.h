// Whether a credential still waits for the one-time legacy migration, and
// the note that a new value has made the migration of one moot.
//
// `pending` reads the migration record of the data directory without the
// migration lock (every write replaces the whole file); whenever it cannot
// tell (no data directory, an unreadable record, no environment store) it
// answers true, so that a waiting secret is never reported as missing.
// `mark_migrated` records an item as "file_present" under the migration
// lock; its failures are only logged, because the caller's new value stands
// either way.
#ifndef TOVU_STORAGE_LEGACY_CREDENTIALS_PENDING_H_
#define TOVU_STORAGE_LEGACY_CREDENTIALS_PENDING_H_

#include <filesystem>
#include <string_view>

#include "base/sync/guarded.h"
#include "storage/env_file/store.h"
#include "storage/legacy_credentials/state.h"

namespace tovu::storage::legacy_credentials {

inline constexpr std::string_view kMigrationBusy = "旧凭据迁移正在进行";

// The process-wide lock that serialises the migration, its retry and
// mark_migrated; broken once a holder failed while holding it.
struct MigrationRun {};
sync::Guarded<MigrationRun>& migration_lock();

// The item waits when its status is "pending", "attempting" or "failed" and
// its destination has no value yet: for identity:owner the profile file
// identity/owner.bin, for the others the item's target variable (else the
// item's own variable) in either layer of `store`.
bool item_pending(const std::filesystem::path& data_dir, const env_file::EnvStore& store, const State& record,
                  std::string_view item);

// item_pending for the service data directory, its record and the installed
// store.
bool pending(std::string_view item);

// Sets the item's status to "file_present" in the record.
void mark_migrated(std::string_view item);

}  // namespace tovu::storage::legacy_credentials

#endif  // TOVU_STORAGE_LEGACY_CREDENTIALS_PENDING_H_
