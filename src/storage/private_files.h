// Private files of the data directory.
//
// Every file that holds configuration, credentials, control data or identity
// is read and written here: directories are 0700, new files 0600, symbolic
// links are never followed, each read is bounded by the caller's limit, a
// file is replaced only by renaming a flushed temporary file
// (".tovu-write-<uuid>") over it, and a replacement or deletion is refused
// when the file on disk is not what the caller expects. Failures carry fixed
// Chinese messages; the errno of a failed system call rides along in the
// error's os_error (0 when no system call failed), never in the message.
//
// A hard-linked file is an ordinary regular file to this module: it is read
// like any other, and a replacement gives the path a new file, so the other
// names keep the old content.
#ifndef TOVU_STORAGE_PRIVATE_FILES_H_
#define TOVU_STORAGE_PRIVATE_FILES_H_

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace tovu::storage::private_files {

// The limit of the content checks inside write_atomic, put and remove.
inline constexpr std::size_t kCheckLimit = 8 * 1024 * 1024;

// The file's bytes, or no value when the file does not exist.
Result<std::optional<std::string>> read(const std::filesystem::path& path, std::size_t limit);

// Creates the directory and its missing ancestors (mode 0700) unless it
// exists, then sets its mode to exactly 0700.
Result<void> directory(const std::filesystem::path& path);

// Makes everything below the directory private: every directory 0700 and
// every regular file 0600, without following symbolic links (links,
// sockets and other entries are left as they are). Answers how many
// entries could not be read or changed; the rest are changed all the same.
std::size_t tighten_below(const std::filesystem::path& path);

// Makes the parent directory private (see `directory`), then write_atomic.
// `expected` is the content the file must hold now; no value: it must not
// exist.
Result<void> write(const std::filesystem::path& path, std::string_view data,
                   const std::optional<std::string>& expected);

// Replaces or creates the file through a flushed temporary file in the
// existing parent directory, refusing when the file is not `expected`.
Result<void> write_atomic(const std::filesystem::path& path, std::string_view data,
                          const std::optional<std::string>& expected);

// Creates or replaces the file whatever it holds now.
Result<void> put(const std::filesystem::path& path, std::string_view data);

// Deletes the file when it holds exactly `expected`.
Result<void> remove(const std::filesystem::path& path, std::string_view expected);

// Flushes the descriptor to stable storage and closes it (the descriptor is
// closed on every path). The error carries the operating-system errno.
Result<void> sync_close(int fd);

}  // namespace tovu::storage::private_files

#endif  // TOVU_STORAGE_PRIVATE_FILES_H_
