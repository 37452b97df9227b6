/*
 * Loads, stores, empties and counts the samples of one profile file, with a process-wide cache in
 * front of it. Readers fill the cache on first use and never migrate; the explicit unlock replaces
 * the cached result and may migrate. Operations that change the cached state here take the
 * identity lock first and the cache lock second, and keep both until they return. Storing only
 * touches the file, so its caller must refresh the cache itself.
 */
#include "platform/face/identity.h"

#include <algorithm>
#include <filesystem>

#include "storage/legacy_credentials/migration.h"
#include "storage/legacy_credentials/pending.h"
#include "storage/legacy_credentials/state.h"
#include "storage/paths.h"
#include "storage/private_files.h"

namespace tovu::platform::face {
namespace {

namespace legacy = storage::legacy_credentials;

constexpr std::string_view kServiceUnavailable = "身份服务暂时不可用，请重试";
constexpr std::string_view kOperationRunning = "身份操作正在进行";

Result<std::filesystem::path> profile_file() {
  auto data_dir = storage::paths::mac_data_dir();
  if (!data_dir) return fail(std::move(data_dir.error()));
  return storage::face::profile_path(*data_dir);
}

// The file's bytes, zeroed before they are released.
struct Wiped {
  // None means the read found no file, while an empty string means a file of 0 bytes; load_profile
  // depends on the difference.
  std::optional<std::string> bytes;
  ~Wiped() {
    if (bytes) std::fill(bytes->begin(), bytes->end(), '\0');
  }
};

Result<void> read_into(const std::filesystem::path& path, Wiped& read) {
  auto bytes = storage::private_files::read(path, storage::face::kProfileFileLimit);
  if (!bytes) return fail(std::move(bytes.error()));
  read.bytes = std::move(*bytes);
  return {};
}

std::uint64_t count(const Profile& profile) { return profile ? profile->size() : 0; }

}  // namespace

BreakableLock<ProfileCache>& profile_cache() {
  // Allocated once and never deleted, so no destructor runs at exit while another thread may still
  // use the lock.
  static auto* made = new BreakableLock<ProfileCache>();  // lives until exit
  return *made;
}

BreakableLock<IdentityRun>& identity_lock() {
  static auto* made = new BreakableLock<IdentityRun>();
  return *made;
}

Result<Profile> load_profile(bool allow_migration) {
  auto path = profile_file();
  if (!path) return fail(std::move(path.error()));
  {
    // This inner scope wipes the first copy before the second read. Only an absent file leads to
    // migration: the 0-byte file that forget_identity leaves has a value here, so a forgotten
    // profile does not come back from the old item.
    Wiped first;
    if (auto read = read_into(*path, first); !read) return fail(std::move(read.error()));
    if (!first.bytes && legacy::pending(legacy::kIdentityItem)) {
      if (!allow_migration) return fail(std::string(kNotMigrated));
      auto migrated = legacy::retry_with_reference(legacy::kIdentityItem, std::nullopt, {});
      if (!migrated) return fail(std::move(migrated.error()));
    }
  }
  // Reads again because a migration may just have written the file; without one this simply
  // repeats the first read.
  Wiped read;
  if (auto again = read_into(*path, read); !again) return fail(std::move(again.error()));
  if (!read.bytes || read.bytes->empty()) return Profile();
  auto samples = storage::face::decode_profile(*read.bytes);
  if (!samples) return fail(std::move(samples.error()));
  return Profile(std::move(*samples));
}

Result<Profile> cached_profile() {
  auto cache = profile_cache().lock(std::string(kProfileUnreadable));
  if (!cache) return fail(std::move(cache.error()));
  // A failed load is cached as well, so later readers get the same error until an unlock, a
  // refresh or a new profile replaces it.
  if (!(*cache)->loaded) (*cache)->loaded = load_profile(false);
  return *(*cache)->loaded;
}

Result<void> store_profile(std::string_view bytes) {
  // Decoding serves only as a check, so bytes that load_profile could not decode never replace a
  // good file.
  if (auto decoded = storage::face::decode_profile(bytes); !decoded) return fail(std::move(decoded.error()));
  auto path = profile_file();
  if (!path) return fail(std::move(path.error()));
  if (auto put = storage::private_files::put(*path, bytes); !put) return fail(std::move(put.error()));
  legacy::mark_migrated(legacy::kIdentityItem);
  return {};
}

Result<void> forget_identity() {
  auto run = identity_lock().lock(std::string(kServiceUnavailable));
  if (!run) return fail(std::move(run.error()));
  auto path = profile_file();
  if (!path) return fail(std::move(path.error()));
  // The order matters: the old item is marked as migrated only after the empty file is written, so
  // a failed write leaves both the mark and the cache as they were.
  if (auto put = storage::private_files::put(*path, ""); !put) return fail(std::move(put.error()));
  legacy::mark_migrated(legacy::kIdentityItem);
  auto cache = profile_cache().lock(std::string(kProfileUnreadable));
  if (!cache) return fail(std::move(cache.error()));
  (*cache)->loaded = Result<Profile>(Profile());
  return {};
}

Result<std::uint64_t> unlock_identity() {
  auto run = identity_lock().lock(std::string(kOperationRunning));
  if (!run) return fail(std::move(run.error()));
  auto cache = profile_cache().lock(std::string(kProfileUnreadable));
  if (!cache) return fail(std::move(cache.error()));
  (*cache)->loaded = load_profile(true);
  const Result<Profile>& loaded = *(*cache)->loaded;
  if (!loaded) return fail(loaded.error());
  return count(*loaded);
}

Result<void> refresh_file_identity() {
  auto run = identity_lock().lock(std::string(kOperationRunning));
  if (!run) return fail(std::move(run.error()));
  auto cache = profile_cache().lock(std::string(kProfileUnreadable));
  if (!cache) return fail(std::move(cache.error()));
  (*cache)->loaded.reset();
  return {};
}

Result<std::uint64_t> identity_profile_status() {
  auto profile = cached_profile();
  if (!profile) return fail(std::move(profile.error()));
  return count(*profile);
}

}  // namespace tovu::platform::face
