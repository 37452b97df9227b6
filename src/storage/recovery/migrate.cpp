/*
 * Clones a stopped legacy dataset into a new directory and leaves the original in place. migrate
 * checks the target, locks the legacy directory, refuses a managed one, takes a snapshot there and
 * builds the clone from it in a staging directory beside the target. prepare and record_origin
 * then work on that staging copy, and publish renames it into place as the last change. Until the
 * rename, a failure makes the Staging holder delete the clone, while the snapshot stays in the
 * legacy backups.
 */
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <optional>
#include <utility>

#include "base/uuid.h"
#include "instance.h"
#include "storage/db/database.h"
#include "storage/paths.h"
#include "storage/private_files.h"
#include "storage/recovery/backup.h"
#include "storage/recovery/offline.h"
#include "storage/recovery/recovery.h"
#include "storage/replay_fence/fence.h"

namespace tovu::storage::recovery {

namespace {

namespace fs = std::filesystem;

constexpr const char* kManagedDataset = "Managed datasets must be upgraded in place, never cloned as another executor";

// Removes the staging directory, with everything in it, unless it was
// published.
class Staging {
 public:
  explicit Staging(fs::path path) : path_(std::move(path)) {}
  // An empty path means published, and nothing is removed. Otherwise up to 50 attempts with 20 ms
  // between them give a busy directory about a second before the cleanup gives up silently.
  ~Staging() {
    if (path_.empty()) return;
    // A database thread that failed to open may still be closing its
    // files: an entry that vanished under the walk makes it start again.
    for (int attempt = 0; attempt < 50; ++attempt) {
      std::error_code error;
      fs::remove_all(path_, error);
      if (!error || !fs::exists(fs::symlink_status(path_))) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  Staging(const Staging&) = delete;
  Staging& operator=(const Staging&) = delete;

  const fs::path& path() const { return path_; }
  // Also empties what path() returns, so callers must finish using the path first.
  void published() { path_.clear(); }

 private:
  fs::path path_;
};

bool has_alias(const fs::path& target) {
  for (const auto& part : target) {
    if (part == "." || part == "..") return true;
  }
  return false;
}

// Checks 1 to 6: nothing is written until they pass. The target's parent.
Result<fs::path> check_target(const fs::path& legacy_dir, const fs::path& target) {
  if (auto checked = path(legacy_dir, false); !checked) return fail(std::move(checked.error()));
  const std::string& text = target.native();
  const fs::path name = target.filename();
  // Refuses "data/new" as relative and "/srv/new/" because the trailing slash leaves an empty file
  // name.
  if (text.empty() || text.front() != '/' || name.empty() || name == "." || name == "..") {
    return fail("Migration target must be an absolute new directory");
  }
  const fs::path parent = target.parent_path();
  if (parent.empty()) return fail("Migration target parent is missing");
  if (auto checked = path(parent, false); !checked) return fail(std::move(checked.error()));
  // The two tests catch different spellings: "/srv//new" is rebuilt as "/srv/new" and no longer
  // equals the text, while "/srv/./new" survives rebuilding and is caught by has_alias.
  if ((parent / name).native() != text || has_alias(target)) {
    return fail("Migration target cannot contain aliases");
  }
  struct stat st {};
  // lstat, so that even a symbolic link pointing nowhere counts as an existing target.
  if (::lstat(target.c_str(), &st) == 0) return fail("Migration target exists; it will not be merged or replaced");
  // With legacy /srv/old, the target /srv/new passes, but /srv/old/new is refused because its
  // parent is the legacy directory itself.
  if (paths::same_path(parent.lexically_normal(), legacy_dir.lexically_normal()) || inside(parent, legacy_dir)) {
    return fail("Migration target must be outside the legacy dataset");
  }
  return parent;
}

Result<void> remove_file(const fs::path& file, std::string_view failure) {
  if (::unlink(file.c_str()) != 0) return fail(std::string(failure));
  return {};
}

// Steps 12 to 17: the snapshot's files, its consistent database, without
// its manifest or the legacy launch metadata.
Result<void> fill_staging(const fs::path& snapshot, const fs::path& staging) {
  // copy_tree insists on a map, but the digests are not needed here.
  FileMap ignored;
  if (auto copied = copy_tree(snapshot, staging, snapshot, ignored); !copied) return copied;
  // With the snapshot as root, copy_tree leaves out the database by name, so it has to be copied
  // separately.
  const fs::path database = staging / db::kDatabaseFileName;
  if (auto copied = copy_file(snapshot / db::kDatabaseFileName, database, "Cannot copy consistent migration database");
      !copied) {
    return copied;
  }
  int rc;
  do {
    rc = ::chmod(database.c_str(), 0600);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) return fail("Cannot protect migration database");
  if (auto synced = full_sync(database, "Cannot sync migration database"); !synced) return synced;
  // The manifest describes the snapshot, not the clone, which is about to change. Only the staging
  // copy is deleted; the snapshot keeps its own.
  if (auto removed = remove_file(staging / kManifestName, "Cannot finalize migration copy"); !removed) return removed;
  const fs::path launch = staging / "control/launch.json";
  struct stat st {};
  // The launch file is optional: when it is absent there is nothing to reset.
  if (::lstat(launch.c_str(), &st) == 0) {
    if (auto removed = remove_file(launch, "Cannot reset migrated launch metadata"); !removed) return removed;
  }
  return {};
}

// Steps 19 to 21: the receipt names the legacy dataset and its snapshot.
Result<void> record_origin(const fs::path& staging, const fs::path& legacy_dir, const fs::path& snapshot) {
  // Validation comes first, so a staging directory that is refused gets neither a rewritten
  // receipt nor a marker.
  auto validated = validate(staging);
  if (!validated) return fail(std::move(validated.error()));
  validated->legacy_data_dir = legacy_dir;
  validated->backup = snapshot;
  auto text = validated->encode();
  if (!text) return fail("Cannot encode migration receipt");
  // put, not write_atomic, because the receipt replaces whatever the file holds now.
  if (auto written = private_files::put(staging / kReceiptPath, *text); !written) return written;
  return private_files::put(staging / "migration.json", kMigrationMarker);
}

Result<void> publish(const fs::path& staging, const fs::path& target, const fs::path& parent) {
  // c_str() ends at the first NUL, so a path containing one would make the rename act on a
  // shorter, different path.
  if (staging.native().find('\0') != std::string::npos) return fail("Invalid migration path");
  if (target.native().find('\0') != std::string::npos) return fail("Invalid migration target");
  // Never a plain rename: a target that appeared meanwhile stays as it is.
  if (::renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
    return fail("Migration target appeared or could not be published; it was not replaced");
  }
  // Makes the rename itself durable. A failure here comes after the target is already in place, so
  // an error from publish does not prove that nothing was published.
  return full_sync(parent, "Cannot sync migration publication; keep execution stopped");
}

}  // namespace

// Both paths are taken by value, so they live in the coroutine frame and stay valid across the
// co_await.
boost::asio::awaitable<Result<Preparation>> migrate(fs::path legacy_dir, fs::path target) {
  auto parent = check_target(legacy_dir, target);
  if (!parent) co_return fail(std::move(parent.error()));
  // Held in the coroutine frame until migrate ends, so the legacy executor stays locked out during
  // prepare as well.
  auto lock = instance::acquire_lock(legacy_dir);
  if (!lock) co_return fail("Legacy executor is running; stop it before migration");
  auto managed = receipt(legacy_dir);
  if (!managed) co_return fail(std::move(managed.error()));
  // Either sign is enough to refuse: a receipt here, or a replay fence below.
  if (*managed) co_return fail(kManagedDataset);
  auto fenced = replay_fence::read(legacy_dir);
  if (!fenced) co_return fail(std::move(fenced.error()));
  if (*fenced) co_return fail(kManagedDataset);

  auto snapshot = snapshot_locked(legacy_dir);
  if (!snapshot) co_return fail(std::move(snapshot.error()));
  auto id = uuid::generate_v4_hyphenated();
  if (!id) co_return fail(std::move(id.error()));
  // Placed in the target's parent because a rename cannot cross file systems.
  const fs::path staging_path = *parent / (std::string(kStagingPrefix) + *id);
  if (auto made = private_files::directory(staging_path); !made) co_return fail(std::move(made.error()));
  // Created only once the directory exists; from here on, each early return removes it.
  Staging staging(staging_path);

  if (auto filled = fill_staging(*snapshot, staging.path()); !filled) co_return fail(std::move(filled.error()));
  // Gets the staging path, so whatever preparation changes happens in the clone and not in the
  // legacy dataset.
  auto prepared = co_await prepare(staging.path());
  if (!prepared) co_return fail(std::move(prepared.error()));
  if (auto recorded = record_origin(staging.path(), legacy_dir, *snapshot); !recorded) {
    co_return fail(std::move(recorded.error()));
  }
  auto published = publish(staging.path(), target, *parent);
  // Once renamed, the staging path no longer exists: nothing to remove.
  if (published || ::access(staging.path().c_str(), F_OK) != 0) staging.published();
  if (!published) co_return fail(std::move(published.error()));
  // Points the caller to the snapshot inside the legacy directory, the same path record_origin
  // wrote to the receipt.
  prepared->backup = *snapshot;
  co_return std::move(*prepared);
}

}  // namespace tovu::storage::recovery
