#include "storage/private_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <system_error>

#include "base/uuid.h"

namespace tovu::storage::private_files {

namespace {

// An owned descriptor, closed when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

// A path can reach a system call only without an embedded NUL byte.
bool is_c_path(const std::string& path) { return path.find('\0') == std::string::npos; }

// The path without its last component. A path has a parent only when its
// last component is a name, "." or ".."; "/" has none. Separators at the
// end and "." components after a name do not count as components
// ("/a/b/." and "/a/b/" are "/a/b"). A bare name's parent is the empty path.
std::optional<std::string> parent_of(const std::string& path) {
  std::string s = path;
  for (;;) {
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    if (s.size() >= 2 && s.ends_with("/.")) {
      s.pop_back();
      continue;
    }
    break;
  }
  if (s.empty() || s == "/") return std::nullopt;
  const auto slash = s.rfind('/');
  if (slash == std::string::npos) return std::string();
  std::string parent = s.substr(0, slash);
  while (parent.size() > 1 && parent.back() == '/') parent.pop_back();
  if (parent.empty()) parent = "/";
  return parent;
}

// The empty parent of a bare name is the current directory.
std::string directory_for_calls(const std::string& parent) { return parent.empty() ? "." : parent; }

std::string join(const std::string& parent, const std::string& name) {
  if (parent.empty()) return name;
  if (parent == "/") return "/" + name;
  return parent + "/" + name;
}

int open_retrying(const char* path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(path, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}


// Opens the directory and flushes it, so that a rename or unlink in it is
// on stable storage.
Result<void> sync_directory(const std::string& parent) {
  const std::string dir = directory_for_calls(parent);
  if (!is_c_path(dir)) return fail("无法同步配置目录");
  const int fd = open_retrying(dir.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail("无法同步配置目录", errno);
  if (auto synced = sync_close(fd); !synced) return fail("无法同步配置目录", synced.error().os_error);
  return {};
}

Result<void> create_all(const std::string& path) {
  if (!is_c_path(path)) return fail("无法创建配置目录");
  const auto make = [&]() {
    if (::mkdir(path.c_str(), 0700) == 0) return 0;
    const int err = errno;
    struct stat st {};
    if (err == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return 0;
    return err;
  };
  int err = make();
  if (err == ENOENT) {
    const auto parent = parent_of(path);
    if (!parent || parent->empty()) return fail("无法创建配置目录");
    if (auto made = create_all(*parent); !made) return made;
    err = make();
  }
  if (err != 0) return fail("无法创建配置目录", err);
  return {};
}

// Writes all of the data, retrying interrupted writes: 0, or the errno of
// the failed write (ENOSPC for a write that transfers nothing).
int write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return ENOSPC;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

// 0, or the errno of the failed flush.
int fsync_retrying(int fd) {
  int rc;
  do {
    rc = ::fsync(fd);
  } while (rc != 0 && errno == EINTR);
  return rc == 0 ? 0 : errno;
}

}  // namespace

Result<std::optional<std::string>> read(const std::filesystem::path& path, std::size_t limit) {
  const std::string& file = path.native();
  if (const auto parent = parent_of(file)) {
    const std::string dir = directory_for_calls(*parent);
    struct stat st {};
    if (is_c_path(dir) && ::lstat(dir.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
      return fail("配置目录不能是符号链接");
    }
  }
  if (!is_c_path(file)) return fail("无法读取配置文件；请检查权限和文件类型");
  // O_NONBLOCK keeps the open of a FIFO from waiting for a writer, so that
  // the file-type check below refuses it; it has no effect on regular files.
  const int raw = open_retrying(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (raw < 0) {
    if (errno == ENOENT) return std::optional<std::string>();
    return fail("无法读取配置文件；请检查权限和文件类型", errno);
  }
  const Descriptor fd(raw);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return fail("无法检查配置文件", errno);
  if (!S_ISREG(st.st_mode) || st.st_size < 0 || static_cast<std::uintmax_t>(st.st_size) > limit) {
    return fail("配置文件类型或大小异常");
  }
  // At most the limit plus one byte: one byte more than allowed shows that
  // the file grew after fstat.
  const std::size_t cap = limit == std::numeric_limits<std::size_t>::max() ? limit : limit + 1;
  std::string bytes;
  bytes.resize(std::min(cap, static_cast<std::size_t>(st.st_size) + 1));
  std::size_t used = 0;
  for (;;) {
    if (used == bytes.size()) {
      if (bytes.size() == cap) break;
      bytes.resize(std::min(cap, bytes.size() * 2));
    }
    const ssize_t n = ::read(fd.get(), bytes.data() + used, bytes.size() - used);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail("读取配置文件失败", errno);
    }
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
  }
  if (used > limit) return fail("配置文件超过大小限制");
  bytes.resize(used);
  return std::optional<std::string>(std::move(bytes));
}

Result<void> directory(const std::filesystem::path& path) {
  const std::string& dir = path.native();
  if (!is_c_path(dir)) return fail("无法检查配置目录");
  struct stat st {};
  if (::lstat(dir.c_str(), &st) == 0) {
    if (!S_ISDIR(st.st_mode)) return fail("配置目录类型无效；不会跟随符号链接");
  } else if (errno == ENOENT) {
    if (auto made = create_all(dir); !made) return made;
  } else {
    return fail("无法检查配置目录", errno);
  }
  int rc;
  do {
    rc = ::chmod(dir.c_str(), 0700);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) return fail("无法限制配置目录权限", errno);
  return {};
}

std::size_t tighten_below(const std::filesystem::path& path) {
  namespace fs = std::filesystem;
  std::size_t missed = 0;
  std::error_code error;
  fs::recursive_directory_iterator entries(path, error);
  if (error) return 1;
  for (const fs::recursive_directory_iterator end; !error && entries != end; entries.increment(error)) {
    const std::string& name = entries->path().native();
    struct stat st {};
    if (!is_c_path(name) || ::lstat(name.c_str(), &st) != 0) {
      ++missed;
      continue;
    }
    mode_t wanted;
    if (S_ISDIR(st.st_mode)) {
      wanted = 0700;
    } else if (S_ISREG(st.st_mode)) {
      wanted = 0600;
    } else {
      continue;
    }
    if ((st.st_mode & 07777) == wanted) continue;
    int rc;
    do {
      rc = ::fchmodat(AT_FDCWD, name.c_str(), wanted, AT_SYMLINK_NOFOLLOW);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) ++missed;
  }
  // A folder that could not be read ended the walk.
  if (error) ++missed;
  return missed;
}

Result<void> write(const std::filesystem::path& path, std::string_view data,
                   const std::optional<std::string>& expected) {
  const auto parent = parent_of(path.native());
  if (!parent) return fail("配置目录无效");
  if (auto made = directory(directory_for_calls(*parent)); !made) return made;
  return write_atomic(path, data, expected);
}

Result<void> write_atomic(const std::filesystem::path& path, std::string_view data,
                          const std::optional<std::string>& expected) {
  const std::string& target = path.native();
  const auto parent = parent_of(target);
  if (!parent) return fail("配置目录无效");

  auto current = read(path, kCheckLimit);
  if (!current) return std::unexpected(std::move(current.error()));
  if (*current != expected) return fail("配置文件已被外部修改；未覆盖，请重新载入后保存");

  const auto uuid = uuid::generate_v4();
  if (!uuid) return fail("无法创建配置临时文件");
  const std::string temporary = join(*parent, ".tovu-write-" + uuid::hyphenated(*uuid));
  if (!is_c_path(temporary)) return fail("无法创建配置临时文件");
  // O_EXCL with O_CREAT fails on an existing name and never follows a
  // symbolic link there.
  const Descriptor fd(
      open_retrying(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (fd.get() < 0) return fail("无法创建配置临时文件", errno);

  // From here on the temporary name is ours: every failure before the
  // rename unlinks it (ignoring a failed unlink).
  bool published = false;
  const auto failed = [&](Error error) -> Result<void> {
    if (!published) ::unlink(temporary.c_str());
    return std::unexpected(std::move(error));
  };

  int written = write_all(fd.get(), data);
  if (written == 0) written = fsync_retrying(fd.get());
  if (written != 0) return failed(Error("写入配置文件失败", written));

  if (expected) {
    auto again = read(path, kCheckLimit);
    if (!again) return failed(std::move(again.error()));
    if (!*again || **again != *expected) return failed(Error("配置文件已被外部修改；未覆盖"));
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
      return failed(Error("无法原子替换配置文件", errno));
    }
  } else {
    if (!is_c_path(target)) return failed(Error("配置路径无效"));
    // Only an exclusive rename publishes a new file; where the file system
    // cannot do one (EINVAL), the write fails rather than risk replacing a
    // file that appeared meanwhile.
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
      return failed(Error("配置文件已存在或无法发布；未覆盖", errno));
    }
  }
  published = true;

  if (auto synced = sync_directory(*parent); !synced) return failed(std::move(synced.error()));
  return {};
}

Result<void> put(const std::filesystem::path& path, std::string_view data) {
  auto current = read(path, kCheckLimit);
  if (!current) return std::unexpected(std::move(current.error()));
  return write(path, data, *current);
}

Result<void> remove(const std::filesystem::path& path, std::string_view expected) {
  const std::string& target = path.native();
  auto current = read(path, kCheckLimit);
  if (!current) return std::unexpected(std::move(current.error()));
  if (!*current || **current != expected) return fail("文件已变更；未删除");
  if (::unlink(target.c_str()) != 0) return fail("无法删除受管理文件", errno);
  const auto parent = parent_of(target);
  if (!parent) return fail("配置目录无效");
  return sync_directory(*parent);
}

Result<void> sync_close(int fd) {
  Descriptor owned(fd);
  if (const int err = fsync_retrying(owned.get()); err != 0) return fail(std::system_category().message(err), err);
  return {};
}

}  // namespace tovu::storage::private_files
