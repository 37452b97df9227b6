/*
 * Checks the replay fence: a revision kept in the database by triggers and acknowledged in a file
 * beside it, so that a database older than its file is noticed. The fixture installs the triggers
 * and writes a matching file; start_fence then compares the two, and from there on a call that
 * moved the revision also replaces the file after its commit. A checkpoint that fails stops the
 * handle for later calls until the database is reopened. Tests compare the stored revision, the
 * file's contents and the number of times it was published.
 */
#include "storage/replay_fence/fence.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/config_file_fixture.h"
#include "storage/db_fixture.h"

namespace {

namespace fs = std::filesystem;
namespace db = tovu::storage::db;
namespace fence = tovu::storage::replay_fence;
using tovu::Result;
using tovu::testing::await;
using tovu::testing::close_database;
using tovu::testing::open_database;
using tovu::testing::outcome;
using tovu::testing::read_file;
using tovu::testing::scalar;
using tovu::testing::TempDir;
using tovu::testing::write_file;

// Uses lstat, so a link is reported as itself and not as its target. The answer is 0 if the path
// cannot be examined.
ino_t inode_of(const fs::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// A data directory as the installer prepares it: the database with the
// fence installed and a fence file that acknowledges its revision.
class FencedDirectory : public ::testing::Test {
 protected:
  // The order matters: install creates the identity and the revision that state reads, and that
  // state becomes the first fence file. The fence itself is not started here, so a test can spoil
  // the file before calling start.
  void SetUp() override {
    handle_.emplace(open_database(file()));
    auto installed = handle_->call_blocking([](db::Connection& c) { return fence::install(c); });
    ASSERT_EQ(outcome(installed), "ok");
    auto state = handle_->call_blocking([](db::Connection& c) { return fence::state(c); });
    ASSERT_EQ(outcome(state), "ok");
    write_file(fence_file(), *state->encode());
  }
  // Expects an open handle. A test that closes the database early has to open it again before it
  // ends.
  void TearDown() override { close_database(*handle_); }

  fs::path file() const { return dir_ / "tovu.sqlite"; }
  fs::path fence_file() const { return dir_ / "control/replay-fence.json"; }
  // Dereferences the decoded result without a check, so the file must hold a valid record when
  // this is called.
  fence::FenceRecord on_disk() const { return *fence::FenceRecord::decode(read_file(fence_file())); }
  std::string start() { return outcome(await(handle_->start_fence(dir_.path()))); }
  // Runs all the statements in one transaction, so they commit together and count as one call for
  // the fence.
  std::string run(const std::string& sql) {
    return outcome(handle_->call_blocking([sql](db::Connection& c) {
      return db::transaction(c, [&] { return c.execute_batch(sql); });
    }));
  }
  // An error also gives 0, which cannot be told apart from a real revision of 0.
  std::uint64_t revision() {
    auto state = handle_->call_blocking([](db::Connection& c) { return fence::state(c); });
    return state ? state->revision : 0;
  }

  // Declared before the handle, so it is destroyed after it and the directory outlives the
  // database that is open inside it.
  TempDir dir_;
  std::optional<db::Database> handle_;
};

// One leading plus is allowed, but no minus, blank or trailing text. The largest 64-bit value is
// read, and one more gives no value instead of wrapping round to 0.
TEST(FenceRevision, ReadsAPlainUnsignedDecimal) {
  EXPECT_EQ(fence::parse_revision("+12"), 12u);
  EXPECT_EQ(fence::parse_revision("0"), 0u);
  EXPECT_EQ(fence::parse_revision("18446744073709551615"), UINT64_MAX);
  for (const char* bad : {"-1", "", "+", "-", "12a", " 12", "18446744073709551616"}) {
    EXPECT_EQ(fence::parse_revision(bad), std::nullopt) << '"' << bad << '"';
  }
}

TEST_F(FencedDirectory, InstallRunTwiceKeepsOneIdentityAndOneTriggerSet) {
  const std::string identity = on_disk().database_id;
  ASSERT_EQ(run("INSERT INTO jobs VALUES('j','s','queued',1,1,'{}')"), "ok");
  auto again = handle_->call_blocking([](db::Connection& c) { return fence::install(c); });
  ASSERT_EQ(outcome(again), "ok");
  close_database(*handle_);
  EXPECT_EQ(scalar(file(), "SELECT value FROM meta WHERE key='service_database_id'"), identity);
  // The insert between the two installs moved the revision from 0 to 1. A second install that
  // reset the counter would show 0 here and make the database look older than its file.
  EXPECT_EQ(scalar(file(), "SELECT value FROM meta WHERE key='service_durable_revision'"), "1");
  // 16 durable tables with three triggers each, and three on meta.
  EXPECT_EQ(scalar(file(), "SELECT COUNT(*) FROM sqlite_master WHERE type='trigger' AND name GLOB "
                           "'service_fence_*'"),
            "51");
  // Gives TearDown an open database to close.
  handle_.emplace(open_database(file()));
}

TEST_F(FencedDirectory, ThreeInsertsInOneCallMoveTheFileByThree) {
  ASSERT_EQ(start(), "ok");
  const std::uint64_t before = on_disk().revision;
  ASSERT_EQ(run("INSERT INTO jobs VALUES('a','s','queued',1,1,'{}');"
                "INSERT INTO jobs VALUES('b','s','queued',1,1,'{}');"
                "INSERT INTO jobs VALUES('c','s','queued',1,1,'{}');"),
            "ok");
  // The triggers count rows, not calls, so three rows in one transaction add 3 while the file is
  // written after the commit with the final number.
  EXPECT_EQ(on_disk().revision, before + 3);
  EXPECT_EQ(revision(), before + 3);
}

TEST_F(FencedDirectory, ARolledBackCallWritesNoFile) {
  ASSERT_EQ(start(), "ok");
  // The file is replaced by renaming a new one over it, so a write shows up as a changed inode
  // even if the contents were the same.
  const ino_t written = inode_of(fence_file());
  const std::uint64_t before = on_disk().revision;
  auto failed = handle_->call_blocking([](db::Connection& c) {
    return db::transaction(c, [&]() -> Result<void> {
      if (auto inserted = c.execute_batch("INSERT INTO jobs VALUES('a','s','queued',1,1,'{}')");
          !inserted) {
        return inserted;
      }
      return tovu::fail("work failed");
    });
  });
  EXPECT_EQ(outcome(failed), "work failed");
  // The triggers work inside the same transaction, so the rollback takes back their increment
  // together with the row.
  EXPECT_EQ(revision(), before);
  EXPECT_EQ(inode_of(fence_file()), written);  // never replaced
  // A call that moves nothing writes nothing either.
  EXPECT_EQ(outcome(await(handle_->meta_value("x"))), "ok");
  EXPECT_EQ(inode_of(fence_file()), written);
}

// Files published into a directory while `body` runs.
int publications(const fs::path& dir, const std::function<void()>& body) {
  // Non-blocking, so that the read below fails once the queue is empty instead of waiting for more
  // events. The watch has to be in place before body runs. It reports names moved into the
  // directory, so a file written in place would not be counted.
  const int fd = ::inotify_init1(IN_NONBLOCK);
  ::inotify_add_watch(fd, dir.c_str(), IN_MOVED_TO);
  body();
  int count = 0;
  // Aligned for the event structure, because the bytes are read through a pointer to it.
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      // The name is padded with zero bytes up to len; building a string from the pointer stops at
      // the first one. Events for other names, such as other files in the directory, are skipped.
      if (event->len && std::string(event->name) == "replay-fence.json") ++count;
      // Events vary in size: the fixed header is followed by len bytes of name, and the next event
      // starts right after them.
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  ::close(fd);
  return count;
}

// Two inserts in one transaction still cost one publication, while a read and a write to an
// unfenced key cost none.
TEST_F(FencedDirectory, ACallCostsOneFileWriteWhenItMovedTheRevisionAndNoneOtherwise) {
  ASSERT_EQ(start(), "ok");
  const fs::path control = dir_ / "control";
  EXPECT_EQ(publications(control, [&] { (void)run("INSERT INTO meta VALUES('mail_cursor:a:b','1')"); }), 1);
  EXPECT_EQ(publications(control,
                         [&] {
                           (void)run("INSERT INTO jobs VALUES('a','s','queued',1,1,'{}');"
                                     "INSERT INTO jobs VALUES('b','s','queued',1,1,'{}')");
                         }),
            1);
  EXPECT_EQ(publications(control, [&] { (void)await(handle_->meta_value("x")); }), 0);
  EXPECT_EQ(publications(control, [&] { (void)run("INSERT INTO meta VALUES('plain','1')"); }), 0);
}

TEST_F(FencedDirectory, OnlyCursorKeysOfMetaMoveTheRevision) {
  ASSERT_EQ(start(), "ok");
  struct Case {
    const char* sql;
    std::uint64_t moves;
  };
  // The cases share one database and depend on their order: the updates and the delete work on
  // rows inserted by earlier cases. The last two show that tables differ as well, since a row in
  // sms_claims counts and one in automations does not.
  const Case cases[] = {
      {"INSERT INTO meta VALUES('mail_cursor:a:b','1')", 1},
      {"UPDATE meta SET value='2' WHERE key='mail_cursor:a:b'", 1},
      {"INSERT INTO meta VALUES('sms-watermark:x','1')", 1},
      {"INSERT INTO meta VALUES('notification_cursor','1')", 1},
      {"INSERT INTO meta VALUES('notification_seen:1','1')", 1},
      {"DELETE FROM meta WHERE key='notification_seen:1'", 1},
      {"INSERT INTO meta VALUES('settings','{}')", 0},
      {"UPDATE meta SET value='{\"a\":1}' WHERE key='settings'", 0},
      {"INSERT INTO meta VALUES('mail_draft:x','{}')", 0},
      {"INSERT INTO sms_claims VALUES('k','taken',1)", 1},
      {"INSERT INTO automations VALUES('r','{}')", 0},
  };
  for (const auto& c : cases) {
    // Read anew for each case, so the expected number is relative to what the earlier cases added.
    const std::uint64_t before = revision();
    ASSERT_EQ(run(c.sql), "ok") << c.sql;
    EXPECT_EQ(revision(), before + c.moves) << c.sql;
    EXPECT_EQ(on_disk().revision, before + c.moves) << c.sql;
  }
}

TEST_F(FencedDirectory, AFileOfAnotherDatabaseIsRefused) {
  const fence::FenceRecord ours = on_disk();
  fence::FenceRecord foreign = ours;
  foreign.database_id = "00000000-0000-4000-8000-000000000000";
  write_file(fence_file(), *foreign.encode());
  // A refused start does not stop the handle for good; the start below succeeds on the same handle
  // once the right file is back.
  EXPECT_EQ(start(), fence::kDatabaseOlder);
  // With its own file the fence starts; a foreign file found at the next
  // write stops it for good.
  write_file(fence_file(), *ours.encode());
  ASSERT_EQ(start(), "ok");
  write_file(fence_file(), *foreign.encode());
  // While running, the file is read again before it is replaced, so a foreign one is noticed here
  // and not overwritten.
  EXPECT_EQ(run("INSERT INTO jobs VALUES('a','s','queued',1,1,'{}')"), fence::kFenceBackwards);
  write_file(fence_file(), *ours.encode());
  EXPECT_EQ(run("INSERT INTO jobs VALUES('b','s','queued',1,1,'{}')"),
            fence::kCheckpointUnavailable);
}

TEST_F(FencedDirectory, AFileAheadOfTheDatabaseIsRefused) {
  fence::FenceRecord ahead = on_disk();
  // The file stands for work already acknowledged. One step ahead of the database means that the
  // database has lost some of it, for example by being replaced with an older copy.
  ahead.revision += 1;
  write_file(fence_file(), *ahead.encode());
  EXPECT_EQ(start(), fence::kDatabaseOlder);
  fence::FenceRecord other_schema = on_disk();
  // on_disk returns the record just written, which is one ahead, so subtracting 1 makes the
  // revision match again and leaves the schema as the single difference.
  other_schema.revision -= 1;
  other_schema.schema = 2;
  write_file(fence_file(), *other_schema.encode());
  EXPECT_EQ(start(), fence::kDatabaseOlder);
}

TEST_F(FencedDirectory, ATamperedFileIsInvalid) {
  const fence::FenceRecord ours = on_disk();
  // The real identity and revision are used, so that a refusal comes from the shape of the text
  // and not from a mismatch with the database.
  const std::string id = "\"" + ours.database_id + "\"";
  const std::string revision = std::to_string(ours.revision);
  const std::string cases[] = {
      "{\"schema\":1,\"database_id\":" + id + ",\"revision\":" + revision + ",\"extra\":1}",
      "{\"schema\":1,\"database_id\":" + id + "}",
      "{\"schema\":1,\"database_id\":" + id + ",\"revision\":\"" + revision + "\"}",
      "{\"schema\":1,\"database_id\":" + id + ",\"revision\":" + revision + ",\"revision\":" +
          revision + "}",
      "{\"schema\":1,\"database_id\":" + id + ",\"revision\":-1}",
      "not json",
  };
  for (const auto& text : cases) {
    write_file(fence_file(), text);
    EXPECT_EQ(start(), fence::kInvalidFence) << text;
  }
  // The size is checked before the text is parsed, which is why the answer differs from that for
  // invalid JSON.
  write_file(fence_file(), std::string(4097, ' '));
  EXPECT_EQ(start(), "配置文件类型或大小异常");  // over the 4096-byte limit
  fs::remove(fence_file());
  EXPECT_EQ(start(), fence::kFenceMissing);
}

TEST_F(FencedDirectory, ASymlinkedFenceFileIsRefused) {
  // The copy has valid contents, so the refusal is due to the link alone.
  write_file(dir_ / "copy.json", read_file(fence_file()));
  fs::remove(fence_file());
  fs::create_symlink(dir_ / "copy.json", fence_file());
  EXPECT_EQ(start(), "无法读取配置文件；请检查权限和文件类型");
}

TEST_F(FencedDirectory, ACheckpointThatFailsAfterACommitStopsEveryLaterCall) {
  ASSERT_EQ(start(), "ok");
  const std::string acknowledged = read_file(fence_file());
  // The fence file becomes a link: the next checkpoint cannot read it.
  write_file(dir_ / "copy.json", acknowledged);
  fs::remove(fence_file());
  fs::create_symlink(dir_ / "copy.json", fence_file());

  // The error comes from the checkpoint, after the insert was committed. A caller must not take an
  // error from such a call to mean that its work was undone.
  EXPECT_EQ(run("INSERT INTO jobs VALUES('kept','s','queued',1,1,'{}')"),
            "无法读取配置文件；请检查权限和文件类型");
  // Even once the cause is gone, every call is refused until restart,
  // reads included.
  fs::remove(fence_file());
  write_file(fence_file(), acknowledged);
  EXPECT_EQ(run("INSERT INTO jobs VALUES('refused','s','queued',1,1,'{}')"),
            fence::kCheckpointUnavailable);
  EXPECT_EQ(outcome(await(handle_->meta_value("x"))), fence::kCheckpointUnavailable);
  close_database(*handle_);
  // The work of the failed call is committed; the refused one never ran.
  EXPECT_EQ(tovu::testing::column_of(file(), "SELECT id FROM jobs"),
            std::vector<std::string>{"kept"});

  // After a restart the file lags behind the database: it validates, and
  // the first checkpoint brings it up to date.
  handle_.emplace(open_database(file()));
  ASSERT_EQ(start(), "ok");
  // The insert of "kept" moved the database one past the acknowledged record, and start has
  // already written that number to the file.
  EXPECT_EQ(on_disk().revision, fence::FenceRecord::decode(acknowledged)->revision + 1);
  EXPECT_EQ(on_disk().revision, revision());
}

TEST_F(FencedDirectory, AFileDeletedWhileRunningIsWrittenAfresh) {
  ASSERT_EQ(start(), "ok");
  fs::remove(fence_file());
  EXPECT_EQ(outcome(await(handle_->meta_value("x"))), "ok");
  EXPECT_FALSE(fs::exists(fence_file()));  // nothing moved, nothing written
  ASSERT_EQ(run("INSERT INTO jobs VALUES('a','s','queued',1,1,'{}')"), "ok");
  // A missing file is refused at the start but recreated while running, because by then the handle
  // has already compared it with the database.
  EXPECT_EQ(on_disk().revision, revision());
}

TEST_F(FencedDirectory, TheStartUpCallChecksTheFrameFirst) {
  TempDir files_dir;
  auto files = tovu::testing::open_config_files(files_dir.path());
  ASSERT_TRUE(handle_->attach_config_files(files));
  // The fence file is valid at this point, so the answer shows that the state of the attached
  // configuration files is checked before the fence.
  files->set_index_diverged();
  EXPECT_EQ(start(), tovu::storage::config_file::kIndexDiverged);
}

// The fence is opt-in: without install there are no triggers, and without start_fence a committed
// insert leaves no control directory behind.
TEST(FenceWithoutReceipt, NothingIsInstalledOrWritten) {
  TempDir dir;
  auto database = open_database(dir / "tovu.sqlite");
  auto written = database.call_blocking([](db::Connection& c) {
    return c.execute_batch("INSERT INTO jobs VALUES('a','s','queued',1,1,'{}')");
  });
  EXPECT_EQ(outcome(written), "ok");
  close_database(database);
  EXPECT_FALSE(fs::exists(dir / "control"));
  EXPECT_EQ(scalar(dir / "tovu.sqlite",
                   "SELECT COUNT(*) FROM sqlite_master WHERE type='trigger' AND name GLOB 'service_fence_*'"),
            "0");
}

// The checks run in a fixed order, identity before revision, and each step below repairs what the
// previous answer named. The rows are written by hand, without install, so that they can be
// missing or malformed.
TEST(FenceState, NamesWhatIsMissingOrInvalid) {
  TempDir dir;
  auto database = open_database(dir / "tovu.sqlite");
  const auto state = [&] {
    return outcome(database.call_blocking([](db::Connection& c) { return fence::state(c); }));
  };
  // A failed assertion leaves just this lambda, not the test, so the steps after it would still
  // run.
  const auto set = [&](const std::string& sql) {
    ASSERT_EQ(outcome(database.call_blocking([sql](db::Connection& c) { return c.execute_batch(sql); })),
              "ok");
  };
  EXPECT_EQ(state(), "Recovery required: database identity is missing");
  set("INSERT INTO meta VALUES('service_database_id','not-a-uuid')");
  // The identity must be a UUID; the next step shows that capital letters are accepted.
  EXPECT_EQ(state(), "Recovery required: database identity is invalid");
  set("UPDATE meta SET value='6F9619FF-8B86-4011-B42D-00C04FC964FF' WHERE key='service_database_id'");
  EXPECT_EQ(state(), "Recovery required: database revision is missing");
  set("INSERT INTO meta VALUES('service_durable_revision','12a')");
  EXPECT_EQ(state(), "Recovery required: database revision is invalid");
  set("UPDATE meta SET value='+12' WHERE key='service_durable_revision'");
  // A plus sign is accepted here too, in line with parse_revision.
  EXPECT_EQ(state(), "ok");
  close_database(database);
}

}  // namespace
