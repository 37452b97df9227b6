// A small tmpfs mounted on a fresh directory for one test, where this
// process may mount one (root with the rights to; a test without them
// skips its case):
//
//   SmallFileSystem disk(4 << 20);
//   if (!disk.mounted()) GTEST_SKIP() << "no rights to mount a file system";
//   disk.fill();   ... every write that needs space fails with ENOSPC ...
//   disk.fill(4096);  ... only a write that fits in one more page succeeds ...
//   disk.free();
//
// The directory is unmounted and removed when the guard goes.
#ifndef TOVU_TESTS_SUPPORT_SMALL_FILE_SYSTEM_H_
#define TOVU_TESTS_SUPPORT_SMALL_FILE_SYSTEM_H_

#include <fcntl.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace tovu::testing {

class SmallFileSystem {
 public:
  explicit SmallFileSystem(std::size_t bytes) {
    char name[] = "/tmp/tv-disk-XXXXXX";
    if (::mkdtemp(name) == nullptr) return;
    path_ = name;
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
    mounted_ = ::mount("tmpfs", name, "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
  }
  ~SmallFileSystem() {
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;

  bool mounted() const { return mounted_; }
  const std::filesystem::path& path() const { return path_; }

  // Takes every free byte with a file of its own, then gives `left` bytes
  // back (whole pages: 4096 leaves room for one page).
  void fill(std::size_t left = 0) {
    const int fd = ::open(filler().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    const std::vector<char> block(64 * 1024, 'x');
    for (std::size_t size = block.size(); size > 0; size /= 2) {
      while (::write(fd, block.data(), size) == static_cast<ssize_t>(size)) {
      }
    }
    const off_t size = ::lseek(fd, 0, SEEK_END);
    if (left > 0 && size >= static_cast<off_t>(left)) (void)::ftruncate(fd, size - static_cast<off_t>(left));
    ::close(fd);
  }
  // Gives that space back.
  void free() { ::unlink(filler().c_str()); }

 private:
  std::filesystem::path filler() const { return path_ / ".filler"; }

  std::filesystem::path path_;
  bool mounted_ = false;
};

}  // namespace tovu::testing

#endif  // TOVU_TESTS_SUPPORT_SMALL_FILE_SYSTEM_H_
