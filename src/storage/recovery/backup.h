// Offline backups of a stopped data directory: backups/before-service-<uuid>
// holds a copy of every private file of the data directory (0600, 0700 for
// owner-executable files), a consistent copy of tovu.sqlite made through
// SQLite's online backup, and manifest.json, written last, with the SHA-256
// of every copied file. Left out: logs, backups, the database with its WAL
// and shared-memory files and instance.lock directly in the data
// directory, and control/owner.sock. A symbolic link, a file of another
// owner, a special file or a second hard link anywhere fails the backup.
// Backups are never removed; a failed one lacks its manifest.
//
// `backup` takes the instance lock and the legacy hold around
// `snapshot_locked`, which the other offline operations call under their
// own locks.
#ifndef TOVU_STORAGE_RECOVERY_BACKUP_H_
#define TOVU_STORAGE_RECOVERY_BACKUP_H_

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "base/error.h"

namespace tovu::storage::recovery {

inline constexpr std::string_view kBackupsDir = "backups";
inline constexpr std::string_view kBackupPrefix = "before-service-";
inline constexpr std::string_view kManifestName = "manifest.json";

// Relative path ("/"-joined, invalid UTF-8 replaced) -> lowercase SHA-256.
using FileMap = std::map<std::string, std::string>;

// The backup directory made of the data directory.
Result<std::filesystem::path> backup(const std::filesystem::path& data_dir);
// The same, for a caller that holds the data directory's locks.
Result<std::filesystem::path> snapshot_locked(const std::filesystem::path& data_dir);

// Copies the private tree under `source` into `destination`, adding each
// regular file copied to `files` under its path relative to `root`, where
// the data directory's names are left out.
Result<void> copy_tree(const std::filesystem::path& source, const std::filesystem::path& destination,
                       const std::filesystem::path& root, FileMap& files);

// 0600, plus owner execute when the file had it.
Result<void> protect_copy(const std::filesystem::path& file);
// Flushes the file, then its directory, to stable storage.
Result<void> sync_copy(const std::filesystem::path& file);
// Flushes a file or directory, then the directory holding it, to stable
// storage; `failure` otherwise.
Result<void> full_sync(const std::filesystem::path& target, std::string_view failure);
// Copies a regular file (never through a symbolic link) to a new file
// with the source's owner bits (at least read and write); `failure`
// otherwise.
Result<void> copy_file(const std::filesystem::path& from, const std::filesystem::path& to,
                       std::string_view failure);
// The file's SHA-256 as 64 lowercase hexadecimal characters.
Result<std::string> hash_file(const std::filesystem::path& file);

}  // namespace tovu::storage::recovery

#endif  // TOVU_STORAGE_RECOVERY_BACKUP_H_
