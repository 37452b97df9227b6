/*
 * Tests the private file helpers on real files: bounded reads, folders and files closed to other
 * users, and replacement or removal only when the content on disk is the one the caller expected.
 * The fixture gives each test its own temporary directory, and most checks compare the outcome
 * text, then look at content, mode and stray ".tovu-write-" files to see that a refusal changed
 * nothing. Tests that alter process-wide limits, signals or the user id do so through in_child,
 * while umask changes are undone by ScopedUmask.
 */
#include "storage/private_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "child_process.h"
#include "support/record_text.h"

namespace {

namespace fs = std::filesystem;
namespace private_files = tovu::storage::private_files;
using private_files::kCheckLimit;
using tovu::testing::in_child;
using tovu::testing::outcome;

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Uses lstat, so a symbolic link reports its own mode and not that of its target. A failed call
// gives 0, which makes a missing file fail a comparison with 0600 or 0700.
unsigned mode_of(const fs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

// The temporary files a write left behind in `dir`.
int leftovers(const fs::path& dir) {
  int count = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().filename().native().starts_with(".tovu-write-")) ++count;
  }
  return count;
}

// Sets the process umask for one scope and restores the earlier one on exit, including when a
// failed ASSERT returns early. The umask is shared by all threads.
class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : saved_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(saved_); }

 private:
  mode_t saved_;
};

// A fresh temporary directory for each test.
class PrivateFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tovu-private-files-XXXXXX").native();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    // Folders that a test closed are reopened first, since remove_all cannot empty a folder
    // without permission to list and change it. The iterator descends only when it advances, after
    // the loop body, so the chmod comes in time. Links are skipped because chmod would follow them
    // to their target.
    for (const auto& entry : fs::recursive_directory_iterator(dir_, ignored)) {
      if (entry.is_directory(ignored) && !entry.is_symlink(ignored)) {
        ::chmod(entry.path().c_str(), 0700);
      }
    }
    fs::remove_all(dir_, ignored);
  }
  fs::path dir_;
};

// A missing file, or a missing parent folder, is a successful read with no value, which keeps it
// distinct from an empty file. The limit is inclusive: ten bytes pass with 10 and fail with 9.
TEST_F(PrivateFiles, ReadMissingFileAndLimits) {
  EXPECT_EQ(private_files::read(dir_ / "missing", 10).value(), std::nullopt);
  EXPECT_EQ(private_files::read(dir_ / "no-dir" / "missing", 10).value(), std::nullopt);

  write_file(dir_ / "ten", "0123456789");
  EXPECT_EQ(private_files::read(dir_ / "ten", 10).value(), "0123456789");
  EXPECT_EQ(outcome(private_files::read(dir_ / "ten", 9)), "配置文件类型或大小异常");
  write_file(dir_ / "empty", "");
  EXPECT_EQ(private_files::read(dir_ / "empty", 0).value(), "");
  // The explicit length of 4 keeps the bytes after the NUL, which a plain C string would lose.
  write_file(dir_ / "binary", std::string("a\0b\xff", 4));
  EXPECT_EQ(private_files::read(dir_ / "binary", 4).value(), std::string("a\0b\xff", 4));
}

TEST_F(PrivateFiles, ReadRefusesWhatIsNotAPlainFile) {
  write_file(dir_ / "real", "content");
  fs::create_symlink(dir_ / "real", dir_ / "link");
  fs::create_symlink(dir_ / "nowhere", dir_ / "dangling");
  fs::create_directory(dir_ / "real-dir");
  write_file(dir_ / "real-dir" / "file", "content");
  fs::create_directory_symlink(dir_ / "real-dir", dir_ / "dir-link");
  ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);

  struct Case {
    fs::path path;
    std::string message;
  };
  // The messages separate three causes: a last component that cannot be opened, a parent that is a
  // link, and an object of the wrong type. The path with a NUL byte would end at "real" when
  // handed to a C call, and that file exists, so it has to be refused before it is cut short.
  const Case cases[] = {
      {dir_ / "link", "无法读取配置文件；请检查权限和文件类型"},
      {dir_ / "dangling", "无法读取配置文件；请检查权限和文件类型"},
      {dir_ / "dir-link" / "file", "配置目录不能是符号链接"},
      {dir_ / "real-dir", "配置文件类型或大小异常"},
      // A FIFO is refused by its type instead of waiting for a writer.
      {dir_ / "fifo", "配置文件类型或大小异常"},
      {dir_ / "real" / "below-a-file", "无法读取配置文件；请检查权限和文件类型"},
      {fs::path(dir_.native() + std::string("/real\0x", 7)),
       "无法读取配置文件；请检查权限和文件类型"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(outcome(private_files::read(c.path, 1024)), c.message) << c.path;
  }
}

TEST_F(PrivateFiles, HardLinkedFileIsARegularFile) {
  write_file(dir_ / "config", "old");
  fs::create_hard_link(dir_ / "config", dir_ / "other-name");
  EXPECT_EQ(private_files::read(dir_ / "other-name", 100).value(), "old");

  // A replacement gives the path a new file; the other name keeps the old one.
  ASSERT_EQ(outcome(private_files::write(dir_ / "config", "new", "old")), "ok");
  EXPECT_EQ(read_file(dir_ / "config"), "new");
  EXPECT_EQ(read_file(dir_ / "other-name"), "old");
}

TEST_F(PrivateFiles, DirectoryCreatesAncestorsPrivately) {
  // Under 022 a plain mkdir with mode 0777 would give 0755, so 0700 shows that the mode does not
  // depend on the caller's umask. The folder names carry the mask in decimal: 077 is "umask-63"
  // and 022 is "umask-18".
  for (const mode_t mask : {mode_t{077}, mode_t{022}}) {
    const ScopedUmask umask(mask);
    const fs::path top = dir_ / ("umask-" + std::to_string(mask));
    ASSERT_EQ(outcome(private_files::directory(top / "a" / "b")), "ok");
    EXPECT_EQ(mode_of(top), 0700u) << "umask " << mask;
    EXPECT_EQ(mode_of(top / "a"), 0700u);
    EXPECT_EQ(mode_of(top / "a" / "b"), 0700u);
  }
  // A folder that already exists is narrowed as well, here from 0755 to 0700.
  fs::create_directory(dir_ / "open");
  ::chmod((dir_ / "open").c_str(), 0755);
  ASSERT_EQ(outcome(private_files::directory(dir_ / "open")), "ok");
  EXPECT_EQ(mode_of(dir_ / "open"), 0700u);
}

// Everything below the folder becomes private, a folder that was closed
// even to its owner too; a symbolic link is not followed and a FIFO is left
// as it is.
TEST_F(PrivateFiles, TightenBelowMakesFilesAndFoldersPrivate) {
  const fs::path top = dir_ / "data";
  fs::create_directories(top / "logs" / "old");
  fs::create_directories(top / "closed");
  write_file(top / "tovu.sqlite", "db");
  write_file(top / "logs" / "service.log", "log");
  write_file(top / "logs" / "old" / "older.log", "log");
  write_file(top / "closed" / "inside", "x");
  write_file(dir_ / "outside", "not ours");
  fs::create_symlink(dir_ / "outside", top / "link");
  ASSERT_EQ(::mkfifo((top / "fifo").c_str(), 0644), 0);
  struct Loose {
    const char* path;
    mode_t mode;
    unsigned wanted;
  };
  // The modes are applied in this order, so files come before the folders around them: if "closed"
  // got mode 0 first, an ordinary user could no longer reach closed/inside to change it.
  const Loose cases[] = {{"tovu.sqlite", 0644, 0600},     {"logs/service.log", 0666, 0600},
                         {"logs/old/older.log", 0604, 0600}, {"closed/inside", 0640, 0600},
                         {"logs", 0755, 0700},            {"logs/old", 0711, 0700},
                         {"closed", 0, 0700}};
  for (const Loose& c : cases) ::chmod((top / c.path).c_str(), c.mode);
  ::chmod((dir_ / "outside").c_str(), 0644);
  ::chmod((top / "fifo").c_str(), 0644);
  // The folder with mode 0 must be opened to its owner before its content can be reached, so a
  // return of 0 also covers that step. A top folder that does not exist gives 1.
  EXPECT_EQ(private_files::tighten_below(top), 0u);
  for (const Loose& c : cases) EXPECT_EQ(mode_of(top / c.path), c.wanted) << c.path;
  EXPECT_EQ(mode_of(dir_ / "outside"), 0644u);
  EXPECT_EQ(mode_of(top / "fifo"), 0644u);
  EXPECT_EQ(private_files::tighten_below(dir_ / "missing"), 1u);
}

TEST_F(PrivateFiles, DirectoryRefusesWhatIsNotADirectory) {
  fs::create_directory(dir_ / "real-dir");
  ::chmod((dir_ / "real-dir").c_str(), 0755);
  fs::create_directory_symlink(dir_ / "real-dir", dir_ / "dir-link");
  fs::create_symlink(dir_ / "nowhere", dir_ / "dangling");
  write_file(dir_ / "file", "x");
  struct Case {
    fs::path path;
    std::string message;
  };
  // A path below a regular file already fails the check. The one below the dangling link is merely
  // absent at that point and fails at creation. The name with a NUL byte must not be shortened to
  // "d" and created.
  const Case cases[] = {
      {dir_ / "dir-link", "配置目录类型无效；不会跟随符号链接"},
      {dir_ / "file", "配置目录类型无效；不会跟随符号链接"},
      {dir_ / "file" / "sub", "无法检查配置目录"},
      {fs::path(dir_.native() + std::string("/d\0x", 4)), "无法检查配置目录"},
      {dir_ / "dangling" / "sub", "无法创建配置目录"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(outcome(private_files::directory(c.path)), c.message) << c.path;
  }
  EXPECT_EQ(mode_of(dir_ / "real-dir"), 0755u);  // not reached through the link
}

// An expected content of std::nullopt means that the file must not exist yet; the missing parent
// folders are created on the way.
TEST_F(PrivateFiles, WriteCreatesFileAndParentsPrivately) {
  for (const mode_t mask : {mode_t{077}, mode_t{022}}) {
    const ScopedUmask umask(mask);
    const fs::path top = dir_ / ("umask-" + std::to_string(mask));
    const fs::path file = top / "control" / "launch.json";
    ASSERT_EQ(outcome(private_files::write(file, "{}", std::nullopt)), "ok");
    EXPECT_EQ(read_file(file), "{}");
    EXPECT_EQ(mode_of(file), 0600u) << "umask " << mask;
    EXPECT_EQ(mode_of(top), 0700u);
    EXPECT_EQ(mode_of(top / "control"), 0700u);
    EXPECT_EQ(leftovers(top / "control"), 0);
  }
}

TEST_F(PrivateFiles, WriteReplacesOnlyTheExpectedContent) {
  const std::string refused = "配置文件已被外部修改；未覆盖，请重新载入后保存";
  struct Case {
    std::optional<std::string> on_disk;
    std::optional<std::string> expected;
    std::string outcome;
  };
  // An absent file and an empty one are different expectations: "" matches only an existing empty
  // file, and std::nullopt matches only a missing one.
  const Case cases[] = {
      {std::nullopt, std::nullopt, "ok"},
      {"old", "old", "ok"},
      {"", "", "ok"},
      {"old", std::nullopt, refused},
      {std::nullopt, "old", refused},  // deleted since it was read
      {"old", "other", refused},
      {"old", "", refused},
  };
  const fs::path file = dir_ / "config.toml";
  for (const Case& c : cases) {
    fs::remove(file);
    if (c.on_disk) {
      write_file(file, *c.on_disk);
      ::chmod(file.c_str(), 0644);
    }
    EXPECT_EQ(outcome(private_files::write(file, "new", c.expected)), c.outcome)
        << c.on_disk.value_or("(missing)") << " / " << c.expected.value_or("(absent)");
    // The file starts at 0644, so success must show 0600, while a refusal must leave both the
    // content and the 0644 mode as they were.
    if (c.outcome == "ok") {
      EXPECT_EQ(read_file(file), "new");
      EXPECT_EQ(mode_of(file), 0600u);
    } else if (c.on_disk) {
      EXPECT_EQ(read_file(file), *c.on_disk);
      EXPECT_EQ(mode_of(file), 0644u);
    } else {
      EXPECT_FALSE(fs::exists(file));
    }
    EXPECT_EQ(leftovers(dir_), 0);
  }
}

TEST_F(PrivateFiles, WriteNeverFollowsSymbolicLinks) {
  fs::create_directory(dir_ / "real-dir");
  write_file(dir_ / "real-dir" / "target", "kept");
  fs::create_symlink(dir_ / "real-dir" / "target", dir_ / "file-link");
  fs::create_directory_symlink(dir_ / "real-dir", dir_ / "dir-link");

  // The expected content matches the target in these calls, so the link is the only reason left to
  // refuse. For the linked folder, write gives the same message as directory, and write_atomic the
  // same one as read.
  EXPECT_EQ(outcome(private_files::write(dir_ / "file-link", "new", "kept")),
            "无法读取配置文件；请检查权限和文件类型");
  EXPECT_EQ(outcome(private_files::write(dir_ / "dir-link" / "target", "new", "kept")),
            "配置目录类型无效；不会跟随符号链接");
  EXPECT_EQ(outcome(private_files::write_atomic(dir_ / "dir-link" / "target", "new", "kept")),
            "配置目录不能是符号链接");
  EXPECT_EQ(outcome(private_files::put(dir_ / "file-link", "new")),
            "无法读取配置文件；请检查权限和文件类型");
  EXPECT_EQ(read_file(dir_ / "real-dir" / "target"), "kept");
  EXPECT_TRUE(fs::is_symlink(dir_ / "file-link"));
  EXPECT_EQ(leftovers(dir_), 0);
  EXPECT_EQ(leftovers(dir_ / "real-dir"), 0);
}

// Neither "/" nor the empty path names a file inside a folder, so there is no place for a
// temporary file.
TEST_F(PrivateFiles, PathsWithoutParent) {
  EXPECT_EQ(outcome(private_files::write("/", "x", std::nullopt)), "配置目录无效");
  EXPECT_EQ(outcome(private_files::write_atomic("/", "x", std::nullopt)), "配置目录无效");
  EXPECT_EQ(outcome(private_files::write_atomic("", "x", std::nullopt)), "配置目录无效");
}

// Changes the target as soon as the temporary file appears, so that the
// check made just before publishing sees a file that is no longer the one
// read at the start. The change races with the write of a few MiB and its
// flush, so an attempt can miss; the test repeats until one lands.
TEST_F(PrivateFiles, WriteRefusesAChangeMadeWhileWriting) {
  struct Case {
    std::optional<std::string> before;
    std::string message;
  };
  const Case cases[] = {
      {"old", "配置文件已被外部修改；未覆盖"},
      {std::nullopt, "配置文件已存在或无法发布；未覆盖"},
  };
  const fs::path file = dir_ / "config.toml";
  // Four MiB keep the write and flush busy long enough for the other thread to step in between.
  const std::string data(4 * 1024 * 1024, 'n');
  // The name after the prefix has the form of a random version 4 UUID: the third group starts with
  // 4 and the fourth with 8, 9, a or b.
  const std::regex temporary_name(
      R"(\.tovu-write-[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12})");
  for (const Case& c : cases) {
    bool landed = false;
    for (int attempt = 0; attempt < 20 && !landed; ++attempt) {
      fs::remove(file);
      if (c.before) write_file(file, *c.before);
      // The watch is in place before the write starts, because inotify does not report files
      // created earlier. The target is prepared before that, so its own creation does not show up
      // as an event.
      const int watch = ::inotify_init1(IN_CLOEXEC);
      ASSERT_GE(watch, 0);
      ASSERT_GE(::inotify_add_watch(watch, dir_.c_str(), IN_CREATE), 0);
      std::string created;
      std::thread changer([&] {
        alignas(inotify_event) char buffer[4096];
        pollfd ready{watch, POLLIN, 0};
        // The five-second timeout ends the thread when no temporary file appears, so the join
        // below cannot hang.
        while (created.empty() && ::poll(&ready, 1, 5000) == 1) {
          const ssize_t n = ::read(watch, buffer, sizeof buffer);
          // One read may return several events of different sizes. Each is a fixed header followed
          // by len bytes of name, so the offset advances by both.
          for (ssize_t at = 0; n > 0 && at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            const std::string name = event->len > 0 ? event->name : "";
            if (name.starts_with(".tovu-write-")) {
              created = name;
              write_file(file, "changed");
              return;
            }
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
          }
        }
      });
      const auto result = private_files::write_atomic(file, data, c.before);
      // The join comes before the watch is closed and before created is read, since the thread
      // uses both.
      changer.join();
      ::close(watch);
      EXPECT_TRUE(std::regex_match(created, temporary_name)) << created;
      EXPECT_EQ(leftovers(dir_), 0);
      // A successful write means that the change came too late and the attempt proves nothing, so
      // the loop tries again. On a refusal the other writer's content must survive.
      if (!result) {
        EXPECT_EQ(result.error().message, c.message);
        EXPECT_EQ(read_file(file), "changed");
        landed = true;
      }
    }
    EXPECT_TRUE(landed) << c.message;
  }
}

TEST_F(PrivateFiles, FailedWriteLeavesTargetAndNoTemporary) {
  const fs::path file = dir_ / "config.toml";
  write_file(file, "old");
  // A file-size limit makes the write of the temporary file fail; the
  // system's reason rides along for a caller that names it.
  const std::string report = in_child([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    // The data is 4096 bytes and the limit 1024, so the write cannot finish. SIGXFSZ would end the
    // process by default; ignored as above, it lets the call fail with EFBIG instead.
    const rlimit limit{1024, 1024};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    auto written = private_files::write(file, std::string(4096, 'n'), "old");
    return outcome(written) + " errno=" + std::to_string(written ? 0 : written.error().os_error);
  });
  EXPECT_EQ(report, "写入配置文件失败 errno=" + std::to_string(EFBIG));
  EXPECT_EQ(read_file(file), "old");
  EXPECT_EQ(leftovers(dir_), 0);
}

TEST_F(PrivateFiles, UnwritableDirectoryFailsToCreateTheTemporary) {
  // Root ignores directory permissions, so the check runs as "nobody"
  // in a child when the tests run as root.
  ::chmod(dir_.c_str(), 0755);
  // The folder can be searched but not written, and the file is readable by everyone, so the check
  // of the old content passes and creating the temporary file is the step that fails. The
  // temporary directory above was opened to 0755 because mkdtemp makes it 0700, which would stop
  // another user earlier.
  fs::create_directory(dir_ / "locked");
  write_file(dir_ / "locked" / "config.toml", "old");
  ::chmod((dir_ / "locked" / "config.toml").c_str(), 0644);
  ::chmod((dir_ / "locked").c_str(), 0555);
  const std::string report = in_child([&] {
    // The group changes first, since after setuid the process no longer has the right to change
    // it.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
      return std::string("setuid failed");
    }
    return outcome(private_files::write_atomic(dir_ / "locked" / "config.toml", "new", "old"));
  });
  EXPECT_EQ(report, "无法创建配置临时文件");
  EXPECT_EQ(read_file(dir_ / "locked" / "config.toml"), "old");
  EXPECT_EQ(leftovers(dir_ / "locked"), 0);
}

// Unlike write, put takes no expected content: it creates the file, accepts identical content and
// replaces different content.
TEST_F(PrivateFiles, PutCreatesAndReplaces) {
  const ScopedUmask umask(022);
  const fs::path file = dir_ / "control" / "replay-fence.json";
  ASSERT_EQ(outcome(private_files::put(file, "one")), "ok");
  EXPECT_EQ(mode_of(file), 0600u);
  EXPECT_EQ(mode_of(dir_ / "control"), 0700u);
  ASSERT_EQ(outcome(private_files::put(file, "one")), "ok");
  ASSERT_EQ(outcome(private_files::put(file, "two")), "ok");
  EXPECT_EQ(read_file(file), "two");
  EXPECT_EQ(leftovers(dir_ / "control"), 0);
}

TEST_F(PrivateFiles, ChecksRefuseFilesOverTheLimit) {
  const fs::path file = dir_ / ".env";
  write_file(file, std::string(kCheckLimit, 'x'));
  ASSERT_EQ(outcome(private_files::put(file, "small")), "ok");  // exactly the limit is allowed

  const std::string big(kCheckLimit + 1, 'x');
  write_file(file, big);
  // The true content is passed as the expectation, so the size alone causes the refusal, one byte
  // over the limit.
  EXPECT_EQ(outcome(private_files::write(file, "new", big)), "配置文件类型或大小异常");
  EXPECT_EQ(outcome(private_files::write(file, "new", std::nullopt)), "配置文件类型或大小异常");
  EXPECT_EQ(outcome(private_files::put(file, "new")), "配置文件类型或大小异常");
  EXPECT_EQ(outcome(private_files::remove(file, big)), "配置文件类型或大小异常");
  EXPECT_EQ(fs::file_size(file), kCheckLimit + 1);
  EXPECT_EQ(leftovers(dir_), 0);
}

TEST_F(PrivateFiles, RemoveOnlyTheExpectedContent) {
  const fs::path file = dir_ / ".env";
  // A missing file does not match an expected empty content, so removing it is refused and not
  // treated as already done.
  EXPECT_EQ(outcome(private_files::remove(file, "")), "文件已变更；未删除");
  write_file(file, "A=1\n");
  EXPECT_EQ(outcome(private_files::remove(file, "A=2\n")), "文件已变更；未删除");
  EXPECT_EQ(read_file(file), "A=1\n");
  EXPECT_EQ(outcome(private_files::remove(file, "A=1\n")), "ok");
  EXPECT_FALSE(fs::exists(file));

  write_file(dir_ / "real", "A=1\n");
  fs::create_symlink(dir_ / "real", dir_ / "link");
  EXPECT_EQ(outcome(private_files::remove(dir_ / "link", "A=1\n")),
            "无法读取配置文件；请检查权限和文件类型");
  EXPECT_TRUE(fs::is_symlink(dir_ / "link"));
}

// The descriptor is closed on success and on failure alike, so a caller must not close it again.
// fcntl returning -1 shows this; nothing opens a file in between, as the number could then be
// reused.
TEST_F(PrivateFiles, SyncCloseFlushesAndCloses) {
  const int fd = ::open((dir_ / "f").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(outcome(private_files::sync_close(fd)), "ok");
  EXPECT_EQ(::fcntl(fd, F_GETFD), -1);  // closed

  int pipe_fd[2];
  ASSERT_EQ(::pipe(pipe_fd), 0);
  ::close(pipe_fd[1]);
  const auto failed = private_files::sync_close(pipe_fd[0]);  // a pipe cannot be flushed
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().os_error, EINVAL);
  EXPECT_EQ(::fcntl(pipe_fd[0], F_GETFD), -1);
}

}  // namespace
