// The application side of an installation: which TOVU.app targets are
// acceptable (`target_path`), the per-target installation lock
// (.tovu-install.lock beside the target, held until the handle closes),
// the copy of a package into the stage (`Copier`, by default cp -a under a
// 120-second deadline), the exclusive publication of a bundle at a new
// path, and the proof that a bundle is the package a binding names.
#ifndef TOVU_PLATFORM_INSTALL_APP_TARGET_H_
#define TOVU_PLATFORM_INSTALL_APP_TARGET_H_

#include <chrono>
#include <filesystem>
#include <string_view>

#include "base/error.h"
#include "platform/deployment/binding.h"

namespace tovu::platform::install {

inline constexpr std::string_view kAppName = "TOVU.app";
inline constexpr std::string_view kLockName = ".tovu-install.lock";

inline constexpr std::string_view kParentMissing = "Installation parent missing";
inline constexpr std::string_view kTargetNotCanonical = "Installation target must be a canonical TOVU.app path";
inline constexpr std::string_view kPathsOverlap = "Application and business data paths must not overlap";
inline constexpr std::string_view kTargetAlias = "Installation target is an unsafe alias";
inline constexpr std::string_view kLockParentMissing = "Installation target parent missing";
inline constexpr std::string_view kCannotAcquireLock = "Cannot acquire application installation lock";
inline constexpr std::string_view kCannotInspectLock = "Cannot inspect installation lock";
inline constexpr std::string_view kLockHeld = "Another installer owns this application or the lock is unsafe";
inline constexpr std::string_view kCannotCopy = "Cannot copy Service application";
inline constexpr std::string_view kCopyStatusUnavailable = "Application copy status unavailable";
inline constexpr std::string_view kCopyTimedOut = "Application copy timed out; keep execution stopped";
inline constexpr std::string_view kCopyFailed = "Application copy failed; existing package was not replaced";
inline constexpr std::string_view kInvalidPath = "Invalid installation path";
inline constexpr std::string_view kNotExclusive =
    "Installation path changed or could not be published exclusively; keep execution stopped";
inline constexpr std::string_view kCannotSyncPublication = "Cannot sync application publication";
inline constexpr std::string_view kApplicationChanged = "Application changed since installation preparation";

// True when `inner` is `outer` or lies below it, component by component.
bool inside(const std::filesystem::path& inner, const std::filesystem::path& outer);

Result<void> target_path(const std::filesystem::path& target, const std::filesystem::path& data_dir,
                         const std::filesystem::path& package);

// The held installation lock of one target; closing it releases the lock.
class AppLock {
 public:
  explicit AppLock(int fd) : fd_(fd) {}
  AppLock(AppLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  AppLock& operator=(AppLock&&) = delete;
  ~AppLock();

 private:
  int fd_;
};

Result<AppLock> app_lock(const std::filesystem::path& target);

// Copies a bundle to a path that must not exist yet: runs `program` with
// "-a --no-target-directory -- SOURCE DESTINATION" in the cleaned
// environment, streams discarded, polling every 20 ms until `deadline`.
class Copier {
 public:
  Copier() : Copier("/bin/cp", std::chrono::seconds(120)) {}
  Copier(std::filesystem::path program, std::chrono::milliseconds deadline)
      : program_(std::move(program)), deadline_(deadline) {}

  Result<void> copy_app(const std::filesystem::path& source, const std::filesystem::path& destination) const;

 private:
  std::filesystem::path program_;
  std::chrono::milliseconds deadline_;
};

// Renames `from` to `to` only when `to` does not exist, then flushes the
// directory of `to`.
Result<void> publish_exclusive(const std::filesystem::path& from, const std::filesystem::path& to);

// The bundle is the package the binding names: build, version and signer.
Result<void> same_package(const std::filesystem::path& bundle, const deployment::Binding& binding);

}  // namespace tovu::platform::install

#endif  // TOVU_PLATFORM_INSTALL_APP_TARGET_H_
