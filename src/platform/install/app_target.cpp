/*
 * Provides the steps an installation uses on the application's side, each reporting failure as a
 * fixed text, in some cases with errno. Targets are checked by their path components and by what
 * is on disk, and a lock file beside the target keeps installers apart. A bundle is copied by a
 * child process, and a rename that refuses an existing destination publishes it. The functions
 * keep no shared state, and none of them takes the lock itself, so the caller must hold the
 * AppLock across the steps it protects.
 */
#include "platform/install/app_target.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>
#include <vector>

#include "base/process/process.h"
#include "platform/launch/launch.h"
#include "platform/package/package.h"
#include "storage/paths.h"

namespace tovu::platform::install {
namespace {

using storage::paths::same_path;

// The components of a path; separators that repeat or end it do not count.
std::vector<std::string> components(const std::filesystem::path& path) {
  std::vector<std::string> out;
  // A trailing separator gives an empty last part, which is skipped: "/a//b/" becomes "/", "a",
  // "b".
  for (const auto& part : path)
    if (!part.empty()) out.push_back(part.native());
  return out;
}

bool has_parent(const std::filesystem::path& path) {
  // False for a bare "TOVU.app", whose parent is empty, and for "/Applications/", which has no
  // file name.
  return path.has_filename() && !path.parent_path().empty();
}

}  // namespace

bool inside(const std::filesystem::path& inner, const std::filesystem::path& outer) {
  const auto a = components(inner);
  const auto b = components(outer);
  // Whole components are compared, so "/a/bc" is not inside "/a/b" although the text begins the
  // same. Equal paths count as inside.
  if (b.size() > a.size()) return false;
  for (std::size_t i = 0; i < b.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

Result<void> target_path(const std::filesystem::path& target, const std::filesystem::path& data_dir,
                         const std::filesystem::path& package) {
  if (!has_parent(target)) return fail(std::string(kParentMissing));
  const std::filesystem::path parent = target.parent_path();
  if (auto checked = package::check_path(parent, true); !checked) return checked;
  if (!target.is_absolute() || target.filename() != kAppName || !same_path(parent / kAppName, target))
    return fail(std::string(kTargetNotCanonical));
  // Data must not share a tree with the target or the package, in either direction. The target's
  // parent may not lie in the package, but a package standing beside the target is accepted.
  if (inside(target, data_dir) || inside(data_dir, target) || inside(package, data_dir) ||
      inside(data_dir, package) || inside(parent, package))
    return fail(std::string(kPathsOverlap));
  std::error_code error;
  (void)std::filesystem::canonical(target, error);
  // When the target resolves, it exists and must pass the same check as its parent.
  if (!error) return package::check_path(target, true);
  struct stat info {};
  // Something is there although it did not resolve, such as a dangling symbolic link. Only when
  // lstat fails too does the path count as free.
  if (::lstat(target.c_str(), &info) == 0) return fail(std::string(kTargetAlias));
  return {};
}

AppLock::~AppLock() {
  // A moved-from lock holds -1, so the descriptor is closed once, by the last owner.
  if (fd_ >= 0) ::close(fd_);
}

Result<AppLock> app_lock(const std::filesystem::path& target) {
  if (!has_parent(target)) return fail(std::string(kLockParentMissing));
  const std::filesystem::path parent = target.parent_path();
  if (auto checked = package::check_path(parent, true); !checked) return fail(checked.error());
  const std::filesystem::path file = parent / kLockName;
  // O_NOFOLLOW refuses a symbolic link in place of the lock file, and O_CLOEXEC keeps programs
  // started later, such as the copy, from holding the lock open.
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return fail(std::string(kCannotAcquireLock), errno);
  // Takes ownership before the checks, so each failure below closes the descriptor.
  AppLock lock(fd);
  struct stat info {};
  if (::fstat(fd, &info) != 0) return fail(std::string(kCannotInspectLock), errno);
  // The file must be regular, have one link, belong to this user and give others no access: mode
  // 0644 leaves 044 and is refused. flock comes last and does not wait, so a held lock is reported
  // at once.
  if (!S_ISREG(info.st_mode) || info.st_nlink != 1 || (info.st_mode & 077) != 0 || info.st_uid != ::geteuid() ||
      ::flock(fd, LOCK_EX | LOCK_NB) != 0)
    return fail(std::string(kLockHeld));
  return lock;
}

Result<void> Copier::copy_app(const std::filesystem::path& source, const std::filesystem::path& destination) const {
  process::Command command;
  command.program = program_;
  // Without --no-target-directory, an existing destination directory would receive the bundle
  // inside it; "--" keeps a path that starts with "-" from being read as an option.
  command.arguments = {"-a", "--no-target-directory", "--", source.string(), destination.string()};
  launch::clean_environment(command);
  auto child = process::spawn(command);
  if (!child) return fail(std::string(kCannotCopy));
  const auto deadline = process::Clock::now() + deadline_;
  for (;;) {
    // Asked before the deadline is checked, so a copy that ended during the last sleep still
    // counts by its exit status.
    auto ended = child->try_wait();
    if (!ended) {
      child->kill();
      return fail(std::string(kCopyStatusUnavailable));
    }
    if (*ended) {
      if ((*ended)->success()) return {};
      return fail(std::string(kCopyFailed));
    }
    if (process::Clock::now() >= deadline) {
      child->kill();
      return fail(std::string(kCopyTimedOut));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

Result<void> publish_exclusive(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (from.native().find('\0') != std::string::npos || to.native().find('\0') != std::string::npos)
    return fail(std::string(kInvalidPath));
  // The kernel checks and renames in one step, so nothing can appear at the destination in
  // between. A rename does not cross file systems, so both paths must be on the same one.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0)
    return fail(std::string(kNotExclusive), errno);
  if (!has_parent(to)) return fail(std::string(kParentMissing));
  // The new name is an entry in the parent directory, so that directory must be flushed for it to
  // survive a crash. A failure from here on comes after the rename: the bundle is already at its
  // new path.
  const int fd = ::open(to.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return fail(std::string(kCannotSyncPublication), errno);
  int synced;
  do {
    synced = ::fsync(fd);
  } while (synced != 0 && errno == EINTR);
  // Saved first, because close may overwrite errno.
  const int sync_error = errno;
  ::close(fd);
  if (synced != 0) return fail(std::string(kCannotSyncPublication), sync_error);
  return {};
}

Result<void> same_package(const std::filesystem::path& bundle, const deployment::Binding& binding) {
  auto manifest = package::inspect(bundle, binding.development);
  if (!manifest) return fail(manifest.error());
  auto identity = package::identity(bundle);
  if (!identity) return fail(identity.error());
  // All four values must agree: a rebuilt bundle with the same version and team still fails on its
  // build id or code hash.
  if (manifest->build_id != binding.build_id || manifest->version != binding.version ||
      identity->team_id != binding.team_id || identity->code_hash != binding.code_hash)
    return fail(std::string(kApplicationChanged));
  return {};
}

}  // namespace tovu::platform::install
