/*
 * Decides whether a data directory may be used, and takes the locks that keep other executables
 * off it. The path walk comes first, since opening the database and locking a legacy directory
 * both rely on it. A service start goes through legacy_lock, which validates receipt, database and
 * fence before locking the legacy directory. Offline commands go through hold_offline, which takes
 * the directory's own lock and accepts a missing or incomplete receipt.
 */
#include "storage/recovery/recovery.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/paths.h"
#include "storage/private_files.h"
#include "storage/replay_fence/fence.h"

namespace tovu::storage::recovery {

namespace {

// Empty and "." parts are dropped, ".." is kept: "/a//./b/" gives "a" and "b". The views point
// into the caller's text, which must outlive them.
std::vector<std::string_view> components(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('/', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view part = text.substr(start, end - start);
    if (!part.empty() && part != ".") parts.push_back(part);
    start = end + 1;
  }
  return parts;
}

}  // namespace

// Comparing whole components keeps "/data2/x" out of "/data", which a plain prefix test would
// accept. Equal paths are not inside each other, hence the size test. The comparison is purely
// textual and resolves neither links nor "..".
bool inside(const std::filesystem::path& inner, const std::filesystem::path& outer) {
  const auto in = components(inner.native());
  const auto out = components(outer.native());
  if (in.size() <= out.size()) return false;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (in[i] != out[i]) return false;
  }
  return true;
}

// For "/srv/data" the walk examines "/", "/srv" and "/srv/data" in turn, so a link in the middle
// of the path is refused as well as one at its end.
Result<void> path(const std::filesystem::path& target, bool must_be_file) {
  const std::string& text = target.native();
  if (text.empty() || text.front() != '/') return fail("Recovery paths must be absolute");
  const auto look = [](const std::string& prefix) -> Result<void> {
    struct stat st {};
    // A null byte would end the C string early, and lstat would then examine a shorter path than
    // the one given.
    if (prefix.find('\0') != std::string::npos || ::lstat(prefix.c_str(), &st) != 0) {
      return fail("Recovery path is missing or inaccessible");
    }
    if (S_ISLNK(st.st_mode)) return fail("Recovery paths cannot follow symbolic links");
    return {};
  };
  std::string prefix = "/";
  if (auto root = look(prefix); !root) return root;
  for (std::string_view part : components(text)) {
    if (part == "..") return fail("Recovery paths cannot contain aliases");
    // The root already ends in a slash, so a separator is added only from the second component on.
    if (prefix.size() > 1) prefix.push_back('/');
    prefix.append(part);
    if (auto seen = look(prefix); !seen) return seen;
  }
  struct stat st {};
  if (::stat(text.c_str(), &st) != 0) return fail("Cannot inspect recovery path");
  // A second hard link would make the same file reachable under another name. Directories are
  // exempt from the count, because theirs commonly exceeds one.
  const bool kind_ok = must_be_file ? (S_ISREG(st.st_mode) && st.st_nlink == 1) : S_ISDIR(st.st_mode);
  if (st.st_uid != ::geteuid() || !kind_ok) {
    return fail("Recovery path has unsafe ownership/type or hard links");
  }
  return {};
}

// The directory is checked before the file in it, and the open mode itself also refuses to follow
// links.
Result<db::Connection> open(const std::filesystem::path& data_dir) {
  if (auto directory = path(data_dir, false); !directory) return fail(std::move(directory.error()));
  const std::filesystem::path file = data_dir / db::kDatabaseFileName;
  if (auto checked = path(file, true); !checked) return fail(std::move(checked.error()));
  auto connection = db::Connection::open(file, db::OpenMode::read_only_no_follow);
  if (!connection) return fail("Cannot open recovery database");
  return connection;
}

// Each statement lives in its own block and is gone before the next query. Separate messages
// distinguish a foreign key query that could not run from one that found broken references.
Result<void> integrity(db::Connection& connection) {
  {
    auto statement = db::Statement::prepare(connection, "PRAGMA quick_check");
    if (!statement) return fail("Database integrity check failed");
    auto row = statement->step();
    // SQLite answers with the single row "ok" or with rows describing problems, so the first row
    // settles it.
    if (!row || !*row) return fail("Database integrity check failed");
    auto verdict = statement->text(0);
    if (!verdict || *verdict != "ok") {
      return fail("Database integrity check failed; execution remains stopped");
    }
  }
  {
    auto statement = db::Statement::prepare(connection, "PRAGMA foreign_key_check");
    if (!statement) return fail("Cannot inspect database references");
    auto row = statement->step();
    if (!row) return fail("Cannot inspect database references");
    if (*row) return fail("Database references require repair; execution remains stopped");
  }
  auto version = db::query_text(connection, "SELECT value FROM meta WHERE key='schema_version'");
  if (!version || !*version) return fail("Supported TOVU database schema is required");
  // The version is stored as text and must parse as a number: "6" passes, "0" and "7" are refused.
  auto number = replay_fence::parse_revision(**version);
  if (!number || *number < 1 || *number > 6) {
    return fail("Unsupported database version; use forward repair");
  }
  return {};
}

// A missing file is a success without a value, but an unreadable or malformed one is an error.
// Because of this, prepare stops at a damaged receipt instead of replacing it.
Result<std::optional<Receipt>> receipt(const std::filesystem::path& data_dir) {
  auto bytes = private_files::read(data_dir / kReceiptPath, kReceiptLimit);
  if (!bytes) return fail(std::move(bytes.error()));
  if (!*bytes) return std::optional<Receipt>();
  auto decoded = Receipt::decode(**bytes);
  if (!decoded) return fail(std::string(kInvalidReceipt));
  return std::optional<Receipt>(std::move(*decoded));
}

// The receipt is judged first, so an unprepared directory is reported as such without its database
// being opened.
Result<Receipt> validate(const std::filesystem::path& data_dir) {
  auto found = receipt(data_dir);
  if (!found) return fail(std::move(found.error()));
  if (!*found) return fail(std::string(kPreparationRequired));
  if (!(*found)->complete()) return fail(std::string(kPreparationIncomplete));
  auto connection = open(data_dir);
  if (!connection) return fail(std::move(connection.error()));
  if (auto checked = integrity(*connection); !checked) return fail(std::move(checked.error()));
  auto fence = replay_fence::validate(*connection, data_dir);
  if (!fence) return fail(std::move(fence.error()));
  // A valid database with its own matching fence still fails here if it is not the one that was
  // prepared.
  if (fence->database_id != (*found)->database_id) {
    return fail(std::string(kDatabaseIdentityChanged));
  }
  connection->close();
  return std::move(**found);
}

Result<std::optional<LegacyLock>> hold_legacy(const std::filesystem::path& data_dir,
                                              const Receipt& receipt) {
  // The home directory matters only when the receipt names no legacy directory, so an empty one is
  // passed and the account is not looked up.
  if (receipt.legacy_data_dir) {
    return hold_legacy(data_dir, receipt, std::filesystem::path());
  }
  auto home = paths::account_home();
  if (!home) return fail(std::move(home.error()));
  return hold_legacy(data_dir, receipt, *home);
}

Result<std::optional<LegacyLock>> hold_legacy(const std::filesystem::path& data_dir,
                                              const Receipt& receipt,
                                              const std::filesystem::path& home) {
  std::filesystem::path legacy;
  if (receipt.legacy_data_dir) {
    legacy = *receipt.legacy_data_dir;
  } else {
    // Recovery paths may spell "." components and doubled separators: they
    // are compared in their lexical normal forms.
    if (!paths::same_path(data_dir.lexically_normal(), (home / ".tovu").lexically_normal())) {
      return std::optional<LegacyLock>();
    }
    legacy = home / "Library/Application Support/com.vantorq.tovu.release";
    struct stat st {};
    // Because lstat does not follow links, a dangling link counts as present and is then refused
    // by the path check. Only ENOENT means there is nothing to lock; any other error fails, since
    // a legacy directory might exist.
    if (::lstat(legacy.c_str(), &st) != 0) {
      if (errno == ENOENT) return std::optional<LegacyLock>();
      return fail("Cannot inspect the existing legacy release directory");
    }
  }
  // A legacy directory named by the receipt must still exist: if it is gone, this check fails
  // rather than returning no value.
  if (auto checked = path(legacy, false); !checked) return fail(std::move(checked.error()));
  // The two directories must be separate trees, so equality and nesting in either direction are
  // refused, for example legacy "/a/b/old" with data "/a/b".
  if (paths::same_path(legacy.lexically_normal(), data_dir.lexically_normal()) || inside(legacy, data_dir) ||
      inside(data_dir, legacy)) {
    return fail("Recovery required: invalid legacy executor path");
  }
  auto lock = instance::acquire_lock(legacy);
  if (!lock) return fail("Legacy executor owns migrated storage; keep the Service stopped");
  return std::optional<LegacyLock>(LegacyLock{std::move(legacy), std::move(*lock)});
}

// The receipt is read only once the lock is held, so it is what the previous holder left behind.
Result<OfflineHold> hold_offline(const std::filesystem::path& data_dir, std::string_view busy) {
  if (auto checked = path(data_dir, false); !checked) return fail(std::move(checked.error()));
  OfflineHold held;
  auto lock = instance::acquire_lock(data_dir);
  if (!lock) return fail(std::string(busy));
  held.lock = std::move(*lock);
  auto found = receipt(data_dir);
  if (!found) return fail(std::move(found.error()));
  held.receipt = std::move(*found);
  // Without a receipt, a default one stands in; it names no legacy directory, so the rule for the
  // default locations applies.
  auto legacy = hold_legacy(data_dir, held.receipt.value_or(Receipt{}));
  if (!legacy) return fail(std::move(legacy.error()));
  held.legacy = std::move(*legacy);
  return held;
}

// The legacy lock is attempted only for a directory that passed validation, and it belongs to the
// caller, who must keep the returned value for as long as the protection is needed.
Result<std::optional<LegacyLock>> legacy_lock(const std::filesystem::path& data_dir) {
  auto validated = validate(data_dir);
  if (!validated) return fail(std::move(validated.error()));
  return hold_legacy(data_dir, *validated);
}

}  // namespace tovu::storage::recovery
