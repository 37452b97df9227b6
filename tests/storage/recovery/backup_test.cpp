// Offline backups of real data directories: what is copied, how it is
// protected and listed, and what refuses a backup.
#include "storage/recovery/backup.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <set>
#include <string>

#include "base/digest.h"
#include "base/json/parse.h"
#include "storage/db/connection.h"
#include "storage/db_fixture.h"
#include "storage/recovery/recovery.h"

namespace {

namespace fs = std::filesystem;
namespace recovery = tovu::storage::recovery;
using tovu::testing::open_database;
using tovu::testing::close_database;
using tovu::testing::outcome;
using tovu::testing::PreparedDirectory;
using tovu::testing::read_file;
using tovu::testing::TempDir;
using tovu::testing::write_file;

// The handle is closed again before returning, so the tests start from a database file that
// nothing here still has open.
void make_database(const fs::path& data_dir) {
  fs::create_directories(data_dir);
  auto database = open_database(data_dir / "tovu.sqlite");
  close_database(database);
}

// The mode is set after the write because fs::permissions replaces the bits exactly, while the
// mode of a newly created file would depend on the umask.
void write_mode(const fs::path& file, const std::string& bytes, fs::perms mode) {
  write_file(file, bytes);
  fs::permissions(file, mode);
}

// A socket bound at `path`, closed when the test ends (the file stays).
class Socket {
 public:
  // Binding is enough to create the socket file, so the class never listens or accepts. The zeroed
  // address and a copy of at most one byte less than the field keep sun_path null-terminated.
  explicit Socket(const fs::path& path) : fd_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    // Throwing here stops the test in its set-up, because without the socket file the checks about
    // it would prove nothing.
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
      throw std::runtime_error("bind failed");
    }
  }
  ~Socket() { ::close(fd_); }

 private:
  int fd_;
};

// Every regular file under `dir`, by its path relative to it.
std::set<std::string> files_under(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    // Directories and sockets are passed over, so a socket that did reach a backup would not show
    // in this set and needs a check of its own.
    if (entry.is_regular_file()) names.insert(entry.path().lexically_relative(dir).generic_string());
  }
  return names;
}

// The result holds the whole set of permission bits, so comparing it with fs::perms(0600) also
// fails when a group or other bit is left over.
fs::perms mode_of(const fs::path& file) { return fs::status(file).permissions(); }

// A data directory with a file of every kind the backup meets.
class BackupTree : public ::testing::Test {
 protected:
  void SetUp() override {
    make_database(data());
    // Group and others can read this file, so the 0600 expected of its copy shows that the backup
    // narrows modes instead of keeping them.
    write_mode(data() / "config.toml", "[speech]\n", fs::perms(0644));
    write_file(data() / "security.json", "{}");
    write_file(data() / ".env", "TOVU_SECRET=1\n");
    write_file(data() / "control/owner.token", "token");
    write_file(data() / "control/launch.json", "{}");
    socket_.emplace(data() / "control/owner.sock");
    // The execute bit matters here: 0755 must come out as 0700, not as the 0600 of a plain file.
    write_mode(data() / "identity/owner.bin", "id", fs::perms(0755));
    write_file(data() / "logs/service.log", "log");
    write_file(data() / "backups/before-service-old/manifest.json", "{}");
    // These nested files carry names that are left out at the top of the directory. They must be
    // copied, which shows that the exclusion goes by place and not by name alone.
    write_file(data() / "nested/logs", "kept");
    write_file(data() / "nested/backups", "kept");
    write_file(data() / "nested/tovu.sqlite-wal", "kept");
    write_file(data() / "instance.lock", "");
  }
  fs::path data() const { return dir_ / "data"; }

  TempDir dir_;
  // Optional, because the socket can be bound only once SetUp has made the control directory.
  // Declared after dir_, it is destroyed first, so the descriptor closes before the temporary
  // directory goes.
  std::optional<Socket> socket_;
};

TEST_F(BackupTree, CopiesThePrivateFilesAndListsThemInTheManifest) {
  auto made = recovery::backup(data());
  ASSERT_EQ(outcome(made), "ok");
  const fs::path backup = *made;
  EXPECT_EQ(backup.parent_path(), data() / "backups");
  const std::string name = backup.filename();
  // The prefix has 15 characters, so the whole name must have 51. This is an ASSERT because the
  // name is of no use to the rest if its shape is wrong.
  ASSERT_EQ(name.size(), std::string("before-service-").size() + 36);
  EXPECT_TRUE(name.starts_with("before-service-"));

  // Against the tree from SetUp, the log, the older backup, instance.lock and the socket are
  // missing, and manifest.json is new.
  const std::set<std::string> copied = {".env",
                                        "config.toml",
                                        "control/launch.json",
                                        "control/owner.token",
                                        "identity/owner.bin",
                                        "manifest.json",
                                        "nested/backups",
                                        "nested/logs",
                                        "nested/tovu.sqlite-wal",
                                        "security.json",
                                        "tovu.sqlite"};
  EXPECT_EQ(files_under(backup), copied);
  // symlink_status looks at the entry itself, so even a dangling link under this name would count
  // as present.
  EXPECT_FALSE(fs::exists(fs::symlink_status(backup / "control/owner.sock")));

  const std::string manifest = read_file(backup / "manifest.json");
  // The raw prefix pins the key order and the two-space indent, which the parsed value below
  // cannot show.
  EXPECT_TRUE(manifest.starts_with("{\n  \"schema\": 1,\n  \"created_at\": ")) << manifest;
  auto parsed = tovu::json::parse(manifest);
  ASSERT_TRUE(parsed);
  const auto& listed = *parsed->find("files")->as_object();
  std::set<std::string> keys;
  for (const auto& [key, digest] : listed) {
    keys.insert(key);
    // The digest is recomputed from the copy in the backup, not from the source, so the manifest
    // has to describe the bytes a restore would use.
    EXPECT_EQ(*digest.as_string(), tovu::digest::sha256_hex(read_file(backup / key))) << key;
  }
  std::set<std::string> expected = copied;
  // The manifest cannot hold its own digest, so ten of the eleven copied names remain.
  expected.erase("manifest.json");
  EXPECT_EQ(keys, expected);

  EXPECT_EQ(mode_of(backup / "identity/owner.bin"), fs::perms(0700));
  EXPECT_EQ(mode_of(backup / "config.toml"), fs::perms(0600));
  EXPECT_EQ(mode_of(backup / "tovu.sqlite"), fs::perms(0600));
  EXPECT_EQ(mode_of(backup / "identity"), fs::perms(0700));
  EXPECT_EQ(read_file(backup / "identity/owner.bin"), "id");

  // Opened after the digest loop, so whatever opening a database does to the directory cannot
  // disturb the file set and digests compared above.
  auto copy = recovery::open(backup);
  ASSERT_EQ(outcome(copy), "ok");
  EXPECT_EQ(outcome(recovery::integrity(*copy)), "ok");
}

TEST_F(BackupTree, ASecondBackupHoldsNoCopyOfTheFirst) {
  auto first = recovery::backup(data());
  auto second = recovery::backup(data());
  ASSERT_EQ(outcome(first), "ok");
  ASSERT_EQ(outcome(second), "ok");
  // Two backups taken one right after the other must still get different directories.
  EXPECT_NE(*first, *second);
  // The test is on the start of the relative path, so nested/backups, which is rightly copied,
  // passes.
  for (const auto& name : files_under(*second)) EXPECT_FALSE(name.starts_with("backups")) << name;
}

TEST_F(BackupTree, RefusesLinksSpecialFilesAndARunningExecutor) {
  struct Case {
    const char* name;
    void (*arrange)(const fs::path& data);
    const char* answer;
  };
  // In the hard link case nested/logs ends up with a link count of 2. The socket case moves the
  // very socket that is accepted at control/owner.sock, so the exemption belongs to that path and
  // not to sockets in general.
  const Case cases[] = {
      {"a symbolic link", [](const fs::path& d) { fs::create_symlink("/etc/hostname", d / "nested/link"); },
       "Recovery paths cannot follow symbolic links"},
      {"a linked directory", [](const fs::path& d) { fs::create_directory_symlink(d / "identity", d / "other"); },
       "Recovery paths cannot follow symbolic links"},
      {"a second hard link", [](const fs::path& d) { fs::create_hard_link(d / "nested/logs", d / "nested/again"); },
       "Recovery path has unsafe ownership/type or hard links"},
      {"a special file", [](const fs::path& d) { ::mkfifo((d / "nested/fifo").c_str(), 0600); },
       "Recovery path has unsafe ownership/type or hard links"},
      {"a socket elsewhere", [](const fs::path& d) { fs::rename(d / "control/owner.sock", d / "nested/owner.sock"); },
       "Recovery path has unsafe ownership/type or hard links"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh tree for each case leaves one cause of refusal at a time; the fixture's own tree is
    // not used here.
    TempDir dir;
    const fs::path d = dir / "data";
    make_database(d);
    write_file(d / "nested/logs", "x");
    write_file(d / "identity/owner.bin", "id");
    fs::create_directories(d / "control");
    // Bound in its accepted place for all cases, so it cannot be the reason why the links or the
    // fifo are refused.
    Socket socket(d / "control/owner.sock");
    c.arrange(d);
    EXPECT_EQ(outcome(recovery::backup(d)), c.answer);
  }
}

TEST_F(BackupTree, ABrokenDatabaseOrARunningExecutorCreatesNothing) {
  {
    tovu::testing::HeldLock held(data());
    // SetUp planted an older backup, so the directory must go first for its absence to prove
    // anything. The lock is released at the end of this block, leaving the database as the sole
    // cause of the second refusal.
    fs::remove_all(data() / "backups");
    EXPECT_EQ(outcome(recovery::backup(data())), "Executor is running; stop it before taking an offline backup");
    EXPECT_FALSE(fs::exists(data() / "backups"));
  }
  fs::remove(data() / "tovu.sqlite");
  // 8192 bytes of x have the size of a small database but not the header SQLite expects.
  write_file(data() / "tovu.sqlite", std::string(8192, 'x'));
  EXPECT_EQ(outcome(recovery::backup(data())), "Database integrity check failed");
  EXPECT_FALSE(fs::exists(data() / "backups"));
}

TEST(OfflineBackup, ABackupCopiedBackByHandPassesTheStartGate) {
  PreparedDirectory prepared;
  auto made = recovery::backup(prepared.data_dir());
  ASSERT_EQ(outcome(made), "ok");
  const fs::path restored = prepared.dir_ / "restored";
  fs::copy(*made, restored, fs::copy_options::recursive);
  // The manifest describes the backup and is not part of the data, so a restore by hand drops it,
  // just as a migrated target has none.
  fs::remove(restored / "manifest.json");
  EXPECT_EQ(outcome(recovery::validate(restored)), "ok");
}

}  // namespace
