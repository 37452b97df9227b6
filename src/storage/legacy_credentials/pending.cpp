#include "storage/legacy_credentials/pending.h"

#include <cstdio>
#include <optional>
#include <string>

#include "storage/paths.h"
#include "storage/private_files.h"
#include "storage/secrets/names.h"

namespace tovu::storage::legacy_credentials {
namespace {

constexpr std::size_t kProfileLimit = 8192;

Result<State> read_record(const std::filesystem::path& data_dir) {
  auto bytes = private_files::read(data_dir / kStateFileName, kStateLimit);
  if (!bytes) return fail(std::move(bytes.error()));
  if (!*bytes) return State{};
  return State::decode(**bytes);
}

Result<void> record_file_present(std::string_view item) {
  auto run = migration_lock().lock(std::string(kMigrationBusy));
  if (!run) return fail(std::move(run.error()));
  auto data_dir = paths::mac_data_dir();
  if (!data_dir) return fail(std::move(data_dir.error()));
  auto record = read_record(*data_dir);
  if (!record) return fail(std::move(record.error()));
  record->items.insert_or_assign(std::string(item), std::string(kFilePresent));
  auto text = record->encode();
  if (!text) return fail(std::move(text.error()));
  return private_files::put(*data_dir / kStateFileName, *text);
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
  if (status->second != kFailed && status->second != kAttempting && status->second != kPending) return false;
  if (item == kIdentityItem) {
    auto profile = private_files::read(data_dir / "identity" / "owner.bin", kProfileLimit);
    return !profile || !*profile;
  }
  std::optional<std::string> destination;
  if (const auto target = record.targets.find(std::string(item)); target != record.targets.end()) {
    destination = target->second;
  } else {
    destination = secrets::environment_name(item);
  }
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
    std::fputs("LEGACY_MIGRATION_MARK_FAILED; file value remains authoritative\n", stderr);
  }
}

}  // namespace tovu::storage::legacy_credentials
