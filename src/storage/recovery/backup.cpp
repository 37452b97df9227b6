/*
 * Turns a data directory into a self-contained copy under backups/: a recursive walk copies the
 * private files, SQLite copies its own database, and the digests gathered along the way become the
 * manifest. backup takes the offline hold and hands over to snapshot_locked, which runs these
 * stages in that order and returns the new directory. A stage stops at its first error and leaves
 * what it has written. Each copied file is protected, flushed and then hashed, so a digest
 * describes the stored copy and not the source.
 */
#include "storage/recovery/backup.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <optional>
#include <thread>
#include <utility>

#include "base/digest.h"
#include "base/json/write.h"
#include "base/text/utf8.h"
#include "base/uuid.h"
#include "domain/model/clock.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/private_files.h"
#include "storage/recovery/recovery.h"

namespace tovu::storage::recovery {

namespace {

namespace fs = std::filesystem;

// The online copy: pages per step and the pause between steps, so that a
// reader beside it is never starved.
constexpr int kPagesPerStep = 128;
constexpr auto kStepPause = std::chrono::milliseconds(10);
constexpr std::size_t kHashChunk = 64 * 1024;

// Matched only directly in the root. "backups" must be listed because the copy is written inside
// it, and the walk would otherwise descend into its own output. The database names are listed
// because copy_database fetches that content through SQLite, including pages still in the WAL.
constexpr std::array<std::string_view, 6> kLeftOutOfDataDir = {
    "logs", "backups", "tovu.sqlite", "tovu.sqlite-wal", "tovu.sqlite-shm", "instance.lock"};

// A descriptor closed when the holder goes.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  // A copy would close the same descriptor a second time, when its number may already belong to
  // another file.
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }

 private:
  int fd_;
};

// Negative on failure, with errno left by open. An interrupting signal only repeats the call; mode
// counts only when flags include O_CREAT.
int open_retrying(const char* path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(path, flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// No Fd holder here, because sync_close already closes the descriptor on every path.
bool sync_path(const fs::path& target, int flags) {
  const int fd = open_retrying(target.c_str(), flags);
  return fd >= 0 && private_files::sync_close(fd).has_value();
}

// The parent directory of a copied file or directory: its new entry.
bool sync_parent(const fs::path& target) {
  const fs::path parent = target.parent_path();
  return parent.empty() || sync_path(parent, O_RDONLY | O_DIRECTORY);
}

// With root /d, /d/logs is left out but /d/media/logs is copied. The comparison is by spelling,
// which works because copy_tree builds every deeper source from root itself.
bool left_out(const fs::path& source, const fs::path& root, const std::string& name) {
  if (source == root) {
    for (std::string_view skipped : kLeftOutOfDataDir) {
      if (name == skipped) return true;
    }
  }
  return source == root / "control" && name == "owner.sock";
}

bool copy_bytes(int from, int to) {
  std::array<char, kHashChunk> buffer;
  for (;;) {
    const ssize_t n = ::read(from, buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return true;
    // write may take less than it is given: if 40000 of 65536 bytes go out, the loop comes round
    // with the remaining 25536.
    std::string_view rest(buffer.data(), static_cast<std::size_t>(n));
    while (!rest.empty()) {
      const ssize_t written = ::write(to, rest.data(), rest.size());
      if (written < 0 && errno == EINTR) continue;
      // Zero counts as failure too; otherwise a descriptor that accepts nothing would keep this
      // loop spinning.
      if (written <= 0) return false;
      rest.remove_prefix(static_cast<std::size_t>(written));
    }
  }
}

// The online backup of `source` into a new database file.
Result<void> copy_database(db::Connection& source, const fs::path& file) {
  auto destination = db::Connection::open(file, db::OpenMode::read_write_create);
  if (!destination) return fail("Cannot create database backup");
  sqlite3_backup* copy = sqlite3_backup_init(destination->raw(), "main", source.raw(), "main");
  if (copy == nullptr) return fail("Cannot initialize WAL-aware backup");
  int rc = SQLITE_OK;
  for (;;) {
    // SQLITE_OK means pages remain, so 300 pages take steps of 128, 128 and 44 with two pauses,
    // and the last step answers SQLITE_DONE. Any other code, a busy database included, ends the
    // loop and fails the backup.
    rc = sqlite3_backup_step(copy, kPagesPerStep);
    if (rc != SQLITE_OK) break;
    std::this_thread::sleep_for(kStepPause);
  }
  // Must run whatever the steps answered, since it frees the backup handle; it can also report an
  // error of its own.
  const int finished = sqlite3_backup_finish(copy);
  if (rc != SQLITE_DONE || finished != SQLITE_OK) return fail("Cannot finish database backup");
  if (auto checked = integrity(*destination); !checked) return checked;
  // Closed before the caller protects, flushes and hashes the file, so that SQLite no longer has
  // it open by then.
  destination->close();
  return {};
}

// The map iterates in name order, so the same set of files is listed in the same order each time.
std::string manifest_text(const FileMap& files) {
  std::string text = "{\"schema\":1,\"created_at\":";
  text += std::to_string(domain::model::now_ms());
  text += ",\"files\":{";
  bool first = true;
  for (const auto& [name, digest] : files) {
    if (!first) text += ',';
    first = false;
    json::append_string(text, name);
    text += ':';
    json::append_string(text, digest);
  }
  text += "}}";
  return json::reformat_pretty(text);
}

}  // namespace

Result<void> protect_copy(const fs::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return fail("Cannot inspect backup file");
  // Group and other bits go, and owner execute survives: 0644 becomes 0600, 0755 becomes 0700.
  const mode_t mode = S_IRUSR | S_IWUSR | (st.st_mode & S_IXUSR);
  int rc;
  do {
    rc = ::chmod(file.c_str(), mode);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) return fail("Cannot protect backup file");
  return {};
}

Result<void> full_sync(const fs::path& target, std::string_view failure) {
  // The content goes first: the directory is flushed only once the target itself is on stable
  // storage. O_RDONLY alone lets the target be a file or a directory.
  if (!sync_path(target, O_RDONLY) || !sync_parent(target)) return fail(std::string(failure));
  return {};
}

Result<void> sync_copy(const fs::path& file) { return full_sync(file, "Cannot sync copied file"); }

Result<void> copy_file(const fs::path& from, const fs::path& to, std::string_view failure) {
  const Fd source(open_retrying(from.c_str(), O_RDONLY | O_NOFOLLOW));
  struct stat st {};
  if (!source.ok() || ::fstat(source.get(), &st) != 0) return fail(std::string(failure));
  // The owner's bits of the source, at most: protect_copy settles them.
  const mode_t mode = (st.st_mode & S_IRWXU) | S_IRUSR | S_IWUSR;
  // O_EXCL makes an existing target an error, so nothing is overwritten. A failure after this
  // point leaves a partial target for the caller to deal with.
  const Fd target(open_retrying(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, mode));
  if (!target.ok() || !copy_bytes(source.get(), target.get())) return fail(std::string(failure));
  return {};
}


Result<std::string> hash_file(const fs::path& file) {
  const Fd fd(open_retrying(file.c_str(), O_RDONLY));
  if (!fd.ok()) return fail("Cannot read backup file");
  digest::Sha256Stream stream;
  std::array<char, kHashChunk> buffer;
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail("Cannot hash backup file");
    }
    if (n == 0) break;
    stream.update(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
  }
  return digest::hex_lower(stream.finish());
}

// The recursion changes source and destination together but passes root and files through
// unchanged, so names from every depth land in one map, relative to the same root.
Result<void> copy_tree(const fs::path& source, const fs::path& destination, const fs::path& root,
                       FileMap& files) {
  if (auto made = private_files::directory(destination); !made) return made;
  std::error_code error;
  fs::directory_iterator listing(source, error);
  if (error) return fail("Cannot enumerate backup files");
  for (; listing != fs::directory_iterator(); listing.increment(error)) {
    if (error) return fail("Cannot inspect backup entry");
    const fs::path entry = listing->path();
    const std::string name = entry.filename().native();
    // Must come before the type checks: control/owner.sock would otherwise be refused as a special
    // file.
    if (left_out(source, root, name)) continue;
    struct stat st {};
    // lstat describes a symbolic link itself, not what it points to, so a link is neither a
    // directory nor a regular file below.
    if (::lstat(entry.c_str(), &st) != 0) return fail("Cannot inspect backup file");
    const bool regular = S_ISREG(st.st_mode);
    if (auto checked = path(entry, regular); !checked) return checked;
    if (S_ISDIR(st.st_mode)) {
      if (auto copied = copy_tree(entry, destination / name, root, files); !copied) return copied;
      continue;
    }
    if (!regular) return fail("Backup refuses special files or hard links");
    const fs::path copy = destination / name;
    if (auto copied = copy_file(entry, copy, "Cannot copy private backup file"); !copied) return copied;
    if (auto protectd = protect_copy(copy); !protectd) return protectd;
    if (auto synced = sync_copy(copy); !synced) return synced;
    const fs::path relative = entry.lexically_relative(root);
    // /d/a/b under root /d gives a/b; a leading ".." would mean the entry lies outside root.
    if (relative.empty() || *relative.begin() == "..") return fail("Invalid backup path");
    auto digest = hash_file(copy);
    if (!digest) return fail(std::move(digest.error()));
    files[text::to_valid_utf8(relative.generic_string())] = std::move(*digest);
  }
  // A failed increment turns the iterator into the end iterator and leaves the loop, so without
  // this check a listing cut short would pass for a complete one.
  if (error) return fail("Cannot inspect backup entry");
  return full_sync(destination, "Cannot sync recovery directory");
}

Result<fs::path> snapshot_locked(const fs::path& data_dir) {
  auto source = open(data_dir);
  if (!source) return fail(std::move(source.error()));
  // Checked before anything is created, so a damaged database leaves no backup directory behind.
  if (auto checked = integrity(*source); !checked) return fail(std::move(checked.error()));
  const fs::path backups = data_dir / kBackupsDir;
  if (auto made = private_files::directory(backups); !made) return fail(std::move(made.error()));
  if (auto synced = full_sync(backups, "Cannot sync recovery directory"); !synced) {
    return fail(std::move(synced.error()));
  }
  auto id = uuid::generate_v4_hyphenated();
  if (!id) return fail(std::move(id.error()));
  const fs::path target = backups / (std::string(kBackupPrefix) + *id);
  if (auto made = private_files::directory(target); !made) return fail(std::move(made.error()));
  FileMap files;
  if (auto copied = copy_tree(data_dir, target, data_dir, files); !copied) return fail(std::move(copied.error()));
  const fs::path database = target / db::kDatabaseFileName;
  if (auto copied = copy_database(*source, database); !copied) return fail(std::move(copied.error()));
  if (auto protectd = protect_copy(database); !protectd) return fail(std::move(protectd.error()));
  if (auto synced = sync_copy(database); !synced) return fail(std::move(synced.error()));
  auto digest = hash_file(database);
  if (!digest) return fail(std::move(digest.error()));
  // Added by hand, because copy_tree skips the database by name and never records it.
  files[std::string(db::kDatabaseFileName)] = std::move(*digest);
  const std::string manifest = manifest_text(files);
  if (!text::is_valid_utf8(manifest)) return fail("Cannot encode backup manifest");
  // nullopt means the manifest must not exist yet. Writing it after all other steps makes its
  // presence the sign of a finished backup.
  if (auto written = private_files::write(target / kManifestName, manifest, std::nullopt); !written) {
    return fail(std::move(written.error()));
  }
  return target;
}

Result<fs::path> backup(const fs::path& data_dir) {
  // held stays alive until the return, so the hold covers the whole snapshot.
  auto held = hold_offline(data_dir, "Executor is running; stop it before taking an offline backup");
  if (!held) return fail(std::move(held.error()));
  return snapshot_locked(data_dir);
}

}  // namespace tovu::storage::recovery
