#include "storage/legacy_credentials/pending.h"

#include <cstdio>
#include <optional>
#include <string>

#include "base/log.h"
#include "storage/legacy_credentials/record_file.h"
#include "storage/paths.h"
#include "storage/private_files.h"

namespace tovu::storage::legacy_credentials {
namespace {

Result<void> record_file_present(std::string_view item) {
  auto run = migration_lock().lock(std::string(kMigrationBusy));
  if (!run) return fail(std::move(run.error()));
  auto data_dir = paths::mac_data_dir();
  if (!data_dir) return fail(std::move(data_dir.error()));
  auto record = read_record(*data_dir);
  if (!record) return fail(std::move(record.error()));
  record->items.insert_or_assign(std::string(item), std::string(kFilePresent));
  return write_record(*data_dir, *record);
}

}  // namespace

sync::Guarded<MigrationRun>& migration_lock() {
  static sync::Guarded<MigrationRun> lock;
  return lock;
}

bool item_pending(const std::filesystem::path& data_dir, const env_file::EnvStore& store, const State& record,
                  std::string_view item) {
  const auto status = record.items.find(std::string(item));
  if (status == record.items.end()) return false;
  if (!waits(status->second)) return false;
  if (item == kIdentityItem) {
    auto profile = private_files::read(profile_path(data_dir), kProfileLimit);
    return !profile || !*profile;
  }
  const std::optional<std::string> destination = destination_variable(record, item);
  if (!destination) return true;
  return !store.origin(*destination).has_value();
}

bool pending(std::string_view item) {
  auto data_dir = paths::mac_data_dir();
  if (!data_dir) return true;
  auto record = read_record(*data_dir);
  if (!record) return true;
  auto store = env_file::global();
  if (!store) return true;
  return item_pending(*data_dir, **store, *record, item);
}

void mark_migrated(std::string_view item) {
  if (!record_file_present(item)) {
    log::warn("LEGACY_MIGRATION_MARK_FAILED; file value remains authoritative");
  }
}

}  // namespace tovu::storage::legacy_credentials
