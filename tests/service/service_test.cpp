/*
 * Runs the real tovu-service program on temporary directories and checks what can be seen from
 * outside: exit status, error text, files and their modes, the log, and answers on the control
 * socket. The fixture derives its paths and arguments from one directory, and start() waits until
 * the log holds the ready marker and the socket accepts. Tests then change files, send signals or
 * make requests through control::client. After a signal or a stop request, expect_orderly_stop
 * waits for the exit before it looks at the socket and the log. The data directory outlives the
 * process, so a second start on it shows what is kept, repaired or replaced.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "base/json/write.h"
#include "base/process/scheduling.h"
#include "base/runtime/runtime.h"
#include "control/client.h"
#include "control/lifecycle.h"
#include "service/entry.h"
#include "storage/config_file_fixture.h"
#include "storage/db/mail_drafts.h"
#include "storage/db_fixture.h"
#include "support/package_fixture.h"
#include "support/program.h"
#include "support/service_process.h"
#include "support/small_file_system.h"

namespace tovu {
namespace {

using testing::eventually;
using testing::read_file;
using testing::ServiceProcess;
using testing::ShortTempDir;

// The marker carries the worker state, so it fits the `--no-workers` passed by the tests; a start
// that logs another state would let wait_serving run into its timeout.
constexpr std::string_view kReady = "SERVICE_CONTROL_READY workers=false";

// GoogleTest builds a new fixture for each test, so no test sees the data directory of another.
// The paths are computed from `dir_` on each call and are not proof that anything exists there.
class Service : public ::testing::Test {
 protected:
  // Creates the resources directory but not the data directory: the service has to make that
  // itself, and the tests check the modes it gets.
  Service() { std::filesystem::create_directories(resources()); }

  std::filesystem::path data() const { return dir_.path() / "d"; }
  std::filesystem::path resources() const { return dir_.path() / "r"; }
  std::filesystem::path log_path() const { return data() / "logs/tovu-service.log"; }
  std::filesystem::path socket() const { return data() / "control/owner.sock"; }
  // The order matters: tests that need another data directory replace element 1, the value after
  // `--data-dir`.
  std::vector<std::string> args() const {
    return {"--data-dir", data().string(), "--resources", resources().string(), "--background", "--no-workers"};
  }
  // This is polled from the moment the process is spawned, when the log may not exist yet, so it
  // relies on read_file giving a text without the marker for a missing file.
  std::string log() const { return read_file(log_path()); }
  bool ready() const { return log().find(kReady) != std::string::npos; }

  // Waits until the control socket accepts.
  void wait_serving() const {
    // A timeout is recorded as a non-fatal failure, so the test carries on after it, and later
    // failures may be mere consequences of this one.
    EXPECT_TRUE(eventually([&] {
      if (!ready()) return false;
      // The marker alone is not enough after a restart, because a line kept from an earlier run
      // would satisfy ready() at once. A socket file left behind refuses connections, so a
      // successful connect shows a live listener.
      const int fd = testing::connect_unix(socket());
      if (fd < 0) return false;
      ::close(fd);
      return true;
    }));
  }

  std::unique_ptr<ServiceProcess> start() {
    auto service = std::make_unique<ServiceProcess>(args());
    wait_serving();
    return service;
  }

  // The service ended in order: status 0, socket gone, the stop line last.
  void expect_orderly_stop(ServiceProcess& service) {
    // Waiting comes first: until the process has ended it may still write to its log or remove its
    // socket, and the checks below would race with it.
    const auto outcome = service.wait();
    EXPECT_EQ(outcome.exit.code, 0) << outcome.error;
    // symlink_status does not follow a link, so a dangling link at this path would count as left
    // behind too.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(socket())));
    const std::string text = log();
    EXPECT_TRUE(text.ends_with("[INFO] SERVICE_STOP_COMPLETE\n")) << text;
  }

  // The socket lies below this directory, and its whole path must fit the fixed field of a Unix
  // socket address, 108 bytes on Linux; a long temporary path would make bind and connect fail.
  ShortTempDir dir_;
};

// Gives the permission bits of the path itself, not of a link's target. `info` starts zeroed, so a
// missing path gives 0 and fails a comparison with 0600 or 0700. The mask drops the file type but
// keeps setuid, setgid and sticky: 0100600 becomes 0600.
mode_t mode_of(const std::filesystem::path& path) {
  struct stat info {};
  ::lstat(path.c_str(), &info);
  return info.st_mode & 07777;
}

TEST_F(Service, CommandLineErrorsHaveTheirTexts) {
  const std::string d = data().string();
  const std::string r = resources().string();
  const std::string usage(service::kUsage);
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // The table also fixes which complaint wins. `--data-dir d --runtime-role` lacks the resources
  // directory, yet gets the usage text. A `--data-dir` at the end without a value counts as not
  // given, while an empty value counts as given and is refused as not absolute.
  const std::vector<Case> cases = {
      {{"--data-dir", d, "--resources", r, "--verbose"}, usage},
      {{"--runtime-role", "--data-dir", d}, usage},
      {{"--data-dir", d, "--runtime-role"}, usage},
      {{"--resources", r}, "Explicit data directory required"},
      {{"--resources", r, "--data-dir"}, "Explicit data directory required"},
      {{"--data-dir", d}, "Explicit resources directory required"},
      {{"--data-dir", "relative/dir", "--resources", r}, "Service paths must be absolute"},
      {{"--data-dir", "", "--resources", r}, "Service paths must be absolute"},
      {{"--data-dir", d, "--resources", "res"}, "Service paths must be absolute"},
      {{"--data-dir", d, "--resources", r, "--gui-app", "gui.app", "--background", "--no-workers"},
       "GUI must be an explicitly configured platform client"},
  };
  for (const auto& c : cases) {
    const auto outcome = testing::run_program("tovu-service", c.args);
    EXPECT_EQ(outcome.exit.code, 1) << c.message;
    // The complaint goes to standard error alone; standard output stays empty.
    EXPECT_EQ(outcome.output, "");
    EXPECT_EQ(outcome.error, "TOVU service: " + c.message + "\n");
  }
}

// A start that cannot write its files ends at once, naming the file and
// the system's reason in the command line's language: under a file-size
// limit of nothing (always), and on a full file system (where this test
// may mount one).
TEST_F(Service, AStartThatCannotWriteNamesTheFileAndTheReason) {
  {
    SCOPED_TRACE("file-size limit");
    process::Command command;
    command.program = "/bin/sh";
    // By default a write past the limit kills the process with SIGXFSZ. An ignored signal stays
    // ignored across exec, so the write fails with "File too large" instead and the service can
    // report it. `exec` replaces the shell, so the exit status is the service's own.
    std::string line = "trap '' XFSZ; ulimit -f 0; exec '" + testing::program_path("tovu-service") + "'";
    // Single quotes keep an argument with spaces in one piece; the paths themselves must not
    // contain a single quote.
    for (const std::string& arg : args()) line += " '" + arg + "'";
    command.arguments = {"-c", line};
    command.environment = process::copy_environment({"PATH", "LANG"});
    command.output = process::Capture{};
    command.error = process::Capture{};
    auto outcome = process::run(command, std::chrono::seconds(30));
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->exit.code, 1);
    // The limit bounds file size, not creation, so directories and empty files can still be made.
    // The launch record is the file whose failed write is reported.
    EXPECT_EQ(outcome->error, "TOVU service: Cannot write " + (data() / "control/launch.json").string() +
                                  ": File too large\n");
  }
  testing::SmallFileSystem disk(1 << 20);
  // The skip leaves the test here, after the file-size half has run; failures recorded there still
  // count.
  if (!disk.mounted()) GTEST_SKIP() << "this process may not mount a file system";
  SCOPED_TRACE("full file system");
  const std::filesystem::path full = disk.path() / "d";
  // The disk is filled before the service starts, so the service meets the shortage during its
  // first writes.
  disk.fill();
  std::vector<std::string> on_full = args();
  on_full[1] = full.string();
  const auto outcome = testing::run_program("tovu-service", on_full);
  EXPECT_EQ(outcome.exit.code, 1);
  EXPECT_EQ(outcome.error,
            "TOVU service: Cannot write " + (full / "control/launch.json").string() + ": No space left on device\n");
}

TEST_F(Service, StartsWithPrivateFilesAndStopsInOrderOnSigterm) {
  auto service = start();
  EXPECT_EQ(mode_of(data()), 0700u);
  EXPECT_EQ(mode_of(data() / "control"), 0700u);
  EXPECT_EQ(mode_of(data() / "logs"), 0700u);
  for (const char* file : {"instance.lock", "control/launch.json", "control/owner.token", "logs/tovu-service.log"})
    EXPECT_EQ(mode_of(data() / file), 0600u) << file;
  EXPECT_EQ(std::filesystem::symlink_status(socket()).type(), std::filesystem::file_type::socket);
  // The socket's exact mode is left open; the mask 077 only demands that group and others have no
  // access, so 0600 and 0700 would both pass.
  EXPECT_EQ(mode_of(socket()) & 077, 0u);

  // The token is the prefix of 5 characters and 64 lowercase hex digits, 69 in all. regex_match
  // covers the whole text, so a trailing newline would fail.
  EXPECT_TRUE(std::regex_match(read_file(data() / "control/owner.token"), std::regex("tovu_[0-9a-f]{64}")));
  // Compared as exact text, so key order, indentation and the missing final newline are all part
  // of the expectation.
  EXPECT_EQ(read_file(data() / "control/launch.json"),
            "{\n  \"data_dir\": \"" + data().string() + "\",\n  \"resources\": \"" + resources().string() +
                "\",\n  \"service_binary\": \"" + testing::program_path("tovu-service") +
                "\",\n  \"gui_app\": null,\n  \"installed\": false\n}");
  const std::regex line(R"(\[\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ\]\[INFO\] (.*))");
  std::smatch match;
  // Cut at the first newline because `.` does not match one, and regex_match has to cover the
  // whole string.
  const std::string first = log().substr(0, log().find('\n'));
  ASSERT_TRUE(std::regex_match(first, match, line)) << first;
  EXPECT_EQ(match[1], "SERVICE_STORAGE_START version=0.1.0-beta.4");

  service->signal(SIGTERM);
  expect_orderly_stop(*service);
}

// Gives 0 when the scheduling of the thread cannot be read, so such a thread fails the comparison
// instead of being passed over.
std::uint64_t slice_of(pid_t thread) {
  const auto found = process::thread_scheduling(thread);
  return found ? found->slice_ns : 0;
}

// Each of the service's threads asks the scheduler for a short slice, so
// that it runs soon after it wakes on a busy machine.
TEST_F(Service, EveryThreadRunsWithAShortSlice) {
  // A kernel without slices of a task's own keeps its default: nothing to see.
  std::uint64_t custom = 0;
  // The probe has a thread of its own because the setting belongs to the calling thread and a
  // child process inherits it. Set on the test's thread, it could reach the service through the
  // spawn, and the test would pass without the service asking for anything.
  std::thread probe([&] {
    (void)process::set_thread_urgency(process::Urgency::prompt);
    // Thread id 0 means the calling thread. `custom` needs no atomic, because the join below
    // orders this write before the read.
    custom = slice_of(0);
  });
  probe.join();
  if (custom != process::kPromptSliceNs) GTEST_SKIP() << "this kernel has no slices of a task's own";

  auto service = start();
  std::vector<std::string> threads;
  // On Linux this directory has one entry for each thread, named by its thread id; `comm` holds
  // the thread's name, used here for the failure message.
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(service->pid()) + "/task")) {
    const pid_t id = std::stoi(task.path().filename().string());
    const std::string name = read_file(task.path() / "comm");
    EXPECT_EQ(slice_of(id), process::kPromptSliceNs) << name;
    threads.push_back(name);
  }
  // Guards against a loop that saw too little: with an empty listing the check on each thread
  // would pass without testing anything.
  EXPECT_GT(threads.size(), 2u);
  service->signal(SIGTERM);
  expect_orderly_stop(*service);
}

// Files and folders a looser mask or another program left open to others
// are private again after the next start, the database's journals too; a
// symbolic link is not followed.
TEST_F(Service, LooseFilesArePrivateAgainAfterARestart) {
  namespace fs = std::filesystem;
  // The first run exists to create the real files, whose modes are then loosened while no service
  // is running.
  auto first = start();
  first->signal(SIGTERM);
  expect_orderly_stop(*first);
  // The target of the link lies outside the data directory and has mode 0644. If the repair
  // followed the link, this file would become 0600 and the check near the end would fail.
  const fs::path outside = dir_.path() / "outside";
  testing::write_file(outside, "not ours");
  ::chmod(outside.c_str(), 0644);
  fs::create_symlink(outside, data() / "link");
  fs::create_directories(data() / "backups/old");
  testing::write_file(data() / "backups/old/copy", "copy");
  // Empty journals, as a crash leaves them to be opened again.
  testing::write_file(data() / "tovu.sqlite-wal", "");
  testing::write_file(data() / "tovu.sqlite-shm", "");
  // The paths are collected from the disk instead of a fixed list, so whatever the first run wrote
  // is covered. The iterator does not yield data() itself, so the top folder is neither loosened
  // nor listed.
  std::vector<fs::path> files;
  std::vector<fs::path> folders;
  for (const auto& entry : fs::recursive_directory_iterator(data())) {
    // is_directory and is_regular_file follow links, so without this line `link` would land in
    // `files` and be expected to become 0600.
    if (entry.is_symlink()) continue;
    if (entry.is_directory()) {
      folders.push_back(entry.path());
      ::chmod(entry.path().c_str(), 0755);
    } else if (entry.is_regular_file()) {
      files.push_back(entry.path());
      ::chmod(entry.path().c_str(), 0644);
    }
  }
  // Makes sure that these files were really there to be loosened; the loop after the restart would
  // pass just as well if one of them had never been found.
  for (const char* kept : {"tovu.sqlite", "tovu.sqlite-wal", "tovu.sqlite-shm", "revision.key", "config.toml",
                           "instance.lock", "control/owner.token", "control/launch.json", "logs/tovu-service.log"}) {
    EXPECT_NE(std::find(files.begin(), files.end(), data() / kept), files.end()) << kept;
  }
  auto second = start();
  for (const fs::path& file : files) {
    // A file may be gone after the restart, as a journal can be, so its mode counts only while it
    // exists. The folders below get no such allowance: a missing one gives mode 0 and fails.
    if (fs::exists(file)) {
      EXPECT_EQ(mode_of(file), 0600u) << file;
    }
  }
  for (const fs::path& folder : folders) EXPECT_EQ(mode_of(folder), 0700u) << folder;
  for (const char* journal : {"tovu.sqlite-wal", "tovu.sqlite-shm"}) {
    if (fs::exists(data() / journal)) {
      EXPECT_EQ(mode_of(data() / journal), 0600u) << journal;
    }
  }
  EXPECT_EQ(mode_of(outside), 0644u);
  second->signal(SIGTERM);
  expect_orderly_stop(*second);
}

TEST_F(Service, SigintStopsInOrderAndTheTokenIsKeptAcrossStarts) {
  auto first = start();
  const std::string token = read_file(data() / "control/owner.token");
  first->signal(SIGINT);
  expect_orderly_stop(*first);
  // A token generated anew here would shut out clients that still hold the one read during the
  // first run.
  auto second = start();
  EXPECT_EQ(read_file(data() / "control/owner.token"), token);
  second->signal(SIGTERM);
  expect_orderly_stop(*second);
}

TEST_F(Service, ServiceStopAnswersAndStopsInOrder) {
  auto service = start();
  // The path is taken by value because a coroutine copies its parameters into its own frame. A
  // captured reference or pointer would depend on the lambda and its surroundings outliving each
  // suspension.
  auto stop = [](std::filesystem::path data_dir) -> boost::asio::awaitable<Result<json::Value>> {
    auto client = co_await control::client::connect(data_dir);
    if (!client) co_return fail(client.error());
    co_return co_await control::client::call(*client, "service.stop", json::Value::object(), "stop-1");
  };
  auto answer = runtime::block_on(stop(data()));
  ASSERT_TRUE(answer.has_value()) << answer.error().message;
  // The reply says "stopping", not stopped: it is sent while the service still runs, so the exit
  // is checked separately below.
  EXPECT_EQ(json::write_compact(*answer), R"({"state":"stopping"})");
  expect_orderly_stop(*service);
}

// The instance lock is the stop's proof that storage is free: the database
// is closed (its write-ahead log folded back and removed) before it goes.
TEST_F(Service, AConfirmedStopFindsTheDatabaseClosed) {
  auto service = start();
  // Shows that the log exists while the service runs; otherwise its absence after the stop would
  // prove nothing.
  ASSERT_TRUE(std::filesystem::exists(data() / "tovu.sqlite-wal"));
  auto stopped = runtime::block_on(control::lifecycle::stop(data()));
  ASSERT_TRUE(stopped.has_value()) << stopped.error().message;
  // Checked as soon as stop() returns and before expect_orderly_stop waits for the exit, so the
  // confirmation itself has to come after the database is closed.
  EXPECT_FALSE(std::filesystem::exists(data() / "tovu.sqlite-wal"));
  expect_orderly_stop(*service);
  EXPECT_EQ(log().find("SERVICE_DATABASE_STILL_OPEN"), std::string::npos) << log();
}

TEST_F(Service, ASecondStartIsRefusedWhileTheFirstRuns) {
  auto first = start();
  const auto outcome = testing::run_program("tovu-service", args());
  EXPECT_EQ(outcome.exit.code, 1);
  EXPECT_EQ(outcome.error, "TOVU service: Another executor owns this data directory\n");
  // The refused start must leave the running service's socket in place; removing it as a leftover
  // would cut clients off from the first service.
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(socket())));
  first->signal(SIGTERM);
  expect_orderly_stop(*first);
}

TEST_F(Service, ASocketLeftByAKilledServiceIsReplaced) {
  auto first = start();
  // SIGKILL cannot be caught, so the service gets no chance to remove its socket.
  first->signal(SIGKILL);
  // Waits for the end of the killed process, so that the second start does not meet an owner that
  // is still alive.
  first->wait();
  // Without a leftover socket the restart would not exercise the replacement at all.
  ASSERT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(socket())));
  auto second = start();
  second->signal(SIGTERM);
  expect_orderly_stop(*second);
}

TEST_F(Service, RefusesWhatIsNotASocketAtTheSocketPath) {
  std::filesystem::create_directories(data() / "control");
  for (bool directory : {false, true}) {
    // Clears the regular file of the first pass before the directory is made; on the first pass
    // there is nothing to remove.
    std::filesystem::remove_all(socket());
    if (directory) std::filesystem::create_directory(socket());
    else testing::write_file(socket(), "x");
    const auto outcome = testing::run_program("tovu-service", args());
    EXPECT_EQ(outcome.exit.code, 1);
    EXPECT_EQ(outcome.error, "TOVU service: Refusing to replace a non-socket control path\n");
  }
}

TEST_F(Service, AnInvalidOwnerTokenStopsTheStartAndIsKept) {
  // The lengths 31 and 257 lie just outside the range from 32 to 256. The other two are 41 bytes
  // long, well within it, so it is their last byte, a newline or 0xff, that gets them refused.
  for (const std::string& token :
       {std::string(31, 'a'), std::string(257, 'a'), std::string(40, 'a') + "\n", std::string(40, 'a') + "\xff"}) {
    testing::write_file(data() / "control/owner.token", token);
    ::chmod((data() / "control/owner.token").c_str(), 0600);
    const auto outcome = testing::run_program("tovu-service", args());
    EXPECT_EQ(outcome.error, "TOVU service: Invalid local credential\n");
    // A refused token is left for its owner to look at; a start that replaced it would hide the
    // problem and lock out existing clients.
    EXPECT_EQ(read_file(data() / "control/owner.token"), token);
  }
}

TEST_F(Service, ASymbolicLinkToTheDataDirectoryIsUsedResolved) {
  std::filesystem::create_directories(data());
  const auto link = dir_.path() / "l";
  std::filesystem::create_directory_symlink(data(), link);
  std::vector<std::string> through_link = args();
  through_link[1] = link.string();
  ServiceProcess service(through_link);
  wait_serving();
  // The record must name the directory behind the link. The comparison is textual, so the
  // temporary directory's own path must not run through a link.
  EXPECT_NE(read_file(data() / "control/launch.json").find("\"data_dir\": \"" + data().string() + "\""),
            std::string::npos);
  service.signal(SIGTERM);
  expect_orderly_stop(service);
}

TEST_F(Service, WithoutBackgroundItOpensTheGuiWithItsDataDirectory) {
  const auto app = dir_.path() / "TOVU.app";
  const auto record = dir_.path() / "gui-env";
  testing::make_bundle(app, std::nullopt, record);
  // The arguments are spelled out because args() contains `--background`, which would keep the GUI
  // closed.
  ServiceProcess service({"--data-dir", data().string(), "--resources", resources().string(), "--gui-app",
                          (app / "Contents/Helpers/TOVUClient.app").string(), "--no-workers"});
  wait_serving();
  // The GUI is a process of its own, so its record can appear later than the socket; an accepted
  // connection says nothing about it.
  ASSERT_TRUE(eventually([&] { return std::filesystem::exists(record); }));
  // The newline in the expected text ends the value, so a longer path that merely begins with
  // data() does not match.
  EXPECT_NE(read_file(record).find("TOVU_SERVICE_DATA_DIR=" + data().string() + "\n"), std::string::npos);
  service.signal(SIGTERM);
  expect_orderly_stop(service);
}

TEST_F(Service, ProcessLogsAboveTheBoundAreEmptiedAtOnce) {
  // The bound is 2097152 bytes. One file gets 2097153 and must be emptied; the other gets exactly
  // 2097152 and must stay, so the limit itself is still allowed.
  constexpr std::size_t kBound = 2 * 1024 * 1024;
  testing::write_file(data() / "logs/service-stdout.log", std::string(kBound + 1, 'o'));
  testing::write_file(data() / "logs/service-stderr.log", std::string(kBound, 'e'));
  auto service = start();
  EXPECT_TRUE(eventually([&] { return std::filesystem::file_size(data() / "logs/service-stdout.log") == 0; }));
  // Checked after the other file has been emptied. Before that, an unchanged size could simply
  // mean that the logs had not been looked at yet.
  EXPECT_EQ(std::filesystem::file_size(data() / "logs/service-stderr.log"), kBound);
  service->signal(SIGTERM);
  expect_orderly_stop(*service);
}

TEST_F(Service, TheSeventeenthConnectionIsToldTheServiceIsBusy) {
  auto service = start();
  std::vector<int> held;
  for (int i = 0; i < 16; ++i) {
    held.push_back(testing::connect_unix(socket()));
    ASSERT_GE(held.back(), 0);
  }
  // A probe connection beyond the sixteen that sends nothing is answered,
  // once the wait for its first frame is over, that the service is busy,
  // and closed.
  const int extra = testing::connect_unix(socket());
  ASSERT_GE(extra, 0);
  std::string answer;
  char chunk[512];
  // Reads until end of file or an error, so leaving the loop also shows that the service closed
  // its side; the size check below catches an end without an answer.
  for (ssize_t got; (got = ::read(extra, chunk, sizeof chunk)) > 0;) answer.append(chunk, static_cast<std::size_t>(got));
  ASSERT_GE(answer.size(), 4u);
  // The first four bytes are the frame's length prefix. The id is null because no request arrived
  // from which one could be taken.
  EXPECT_EQ(answer.substr(4),
            R"({"error":{"code":"too_many_connections","message":"Service is busy: all 16 control connections are )"
            R"(in use; try again shortly"},"id":null,"jsonrpc":"2.0"})");
  ::close(extra);
  for (int fd : held) ::close(fd);
  service->signal(SIGTERM);
  expect_orderly_stop(*service);
}

// The ready marker is written once the socket listens: a client that
// connects the moment it appears is served, without retrying. Many services
// start at once, so the start-up steps interleave as they do under load.
TEST(ServiceReady, AClientConnectingAtTheReadyMarkerIsServed) {
  constexpr int kServices = 8;
  constexpr int kRounds = 3;
  for (int round = 0; round < kRounds; ++round) {
    // Declared before `services` and therefore destroyed after it, so the directories are still
    // there while the process objects are torn down.
    std::vector<std::unique_ptr<ShortTempDir>> dirs;
    std::vector<std::unique_ptr<ServiceProcess>> services;
    for (int i = 0; i < kServices; ++i) {
      dirs.push_back(std::make_unique<ShortTempDir>());
      const auto& root = dirs.back()->path();
      std::filesystem::create_directories(root / "r");
      // All eight are spawned before the first is waited for, which makes their start-ups overlap.
      services.push_back(std::make_unique<ServiceProcess>(std::vector<std::string>{
          "--data-dir", (root / "d").string(), "--resources", (root / "r").string(), "--background",
          "--no-workers"}));
    }
    // `served` records that the marker was seen, `connected` that the connect right after it
    // succeeded; keeping them apart tells a slow start from a refused client.
    std::vector<bool> served(kServices, false);
    std::vector<bool> connected(kServices, false);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int waiting = kServices;
    // Polls without a pause, to connect as soon after the marker as possible; a delay would give a
    // late listener time to catch up. The 60 seconds are shared by all eight services.
    while (waiting > 0 && std::chrono::steady_clock::now() < deadline) {
      for (int i = 0; i < kServices; ++i) {
        if (served[i]) continue;
        const auto data = dirs[i]->path() / "d";
        if (read_file(data / "logs/tovu-service.log").find(kReady) == std::string::npos) continue;
        // Set before the connect, so each service gets a single attempt: a refusal is not retried
        // and remains visible in `connected`.
        served[i] = true;
        --waiting;
        const int fd = testing::connect_unix(data / "control/owner.sock");
        connected[i] = fd >= 0;
        if (fd >= 0) ::close(fd);
      }
    }
    for (int i = 0; i < kServices; ++i) {
      EXPECT_TRUE(served[i]) << "service " << i << " of round " << round << " never became ready";
      EXPECT_TRUE(connected[i]) << "service " << i << " of round " << round << " refused at its ready marker";
    }
    // Each one answers a request over the socket it announced.
    for (int i = 0; i < kServices; ++i) {
      auto status = [](std::filesystem::path data_dir) -> boost::asio::awaitable<Result<json::Value>> {
        auto client = co_await control::client::connect(data_dir);
        if (!client) co_return fail(client.error());
        co_return co_await control::client::call(*client, "service.status", json::Value::object(), "status-1");
      };
      auto answer = runtime::block_on(status(dirs[i]->path() / "d"));
      EXPECT_TRUE(answer.has_value()) << answer.error().message;
    }
    // Signals all of them before waiting for the first, so the stops overlap as the starts did.
    for (auto& service : services) service->signal(SIGTERM);
    for (auto& service : services) EXPECT_EQ(service->wait().exit.code, 0);
  }
}

// The mail drafts of a running service: a draft of the older layout is an
// interrupted attempt after the start, listed with its setup id; its
// discard removes it and the managed code only it used, and a code the
// user edited stays.
TEST_F(Service, AMailDraftIsListedAfterTheStartAndItsDiscardCollectsItsCode) {
  const std::string drafted = "TOVU_MAIL_E2E_PASSWORD";
  const std::string edited = "TOVU_MAIL_E2E_EDITED_PASSWORD";
  {
    auto first = start();  // makes the data directory and its database
    first->signal(SIGTERM);
    // The test writes to the database itself next, so the service must have ended by then.
    EXPECT_EQ(first->wait().exit.code, 0);
  }
  testing::write_file(data() / ".env", drafted + "=the-code\n" + edited + "=edited-by-hand\n");
  {
    auto files = testing::open_config_files(data());
    // The scope closes this connection before the service is started again on the same database.
    auto connection = testing::raw_connection(data() / "tovu.sqlite");
    // Both codes are recorded as owned by the draft `box`. The first fingerprint is taken from
    // "the-code", the value in .env, so it matches. The second is taken from "written by the
    // setup" while .env holds "edited-by-hand", and this mismatch is what marks the user's edit.
    testing::exec(connection,
                  "INSERT INTO meta VALUES('mail_draft:box','{\"source\":{\"id\":\"box\",\"name\":\"Box\","
                  "\"kind\":\"mail\",\"enabled\":false,\"sensitivity\":\"normal\",\"summary_enabled\":false,"
                  "\"token_hint\":null,\"config\":{\"secret_env\":\"" + drafted + "\"},\"created_at\":1}}');"
                  "INSERT INTO mail_owned_credentials VALUES('mail:box-1','" + drafted + "','box','" +
                  storage::db::mail_drafts::fingerprint(*files, drafted, "the-code") + "','owned',1),"
                  "('mail:box-2','" + edited + "','box','" +
                  storage::db::mail_drafts::fingerprint(*files, edited, "written by the setup") + "','owned',1)");
  }
  auto service = start();
  // Each call opens a connection of its own, so the second listing reports what the service has
  // stored and not the state of one session.
  auto call = [](std::filesystem::path data_dir, std::string method, json::Value params,
                 std::optional<std::string> key) -> boost::asio::awaitable<Result<json::Value>> {
    auto client = co_await control::client::connect(data_dir);
    if (!client) co_return fail(client.error());
    co_return co_await control::client::call(*client, method, std::move(params), std::move(key));
  };
  auto listed = runtime::block_on(call(data(), "mail.drafts.list", json::Value::object(), std::nullopt));
  ASSERT_TRUE(listed.has_value()) << listed.error().message;
  ASSERT_EQ(listed->as_array()->size(), 1u) << json::write_compact(*listed);
  // Refers into `listed`, which must stay alive and unchanged while `draft` is used; `setup_id`
  // below is a copy.
  const json::Value& draft = listed->as_array()->front();
  EXPECT_EQ(*draft.find("state"), json::Value("interrupted"));
  // The inserted draft had no setup id, so the one found here was added by the service.
  const std::string setup_id = *draft.find("setup_id")->as_string();
  EXPECT_EQ(setup_id.size(), 36u);

  json::Value params = json::Value::object();
  params["id"] = setup_id;
  auto discarded = runtime::block_on(call(data(), "mail.drafts.discard", std::move(params), "discard-1"));
  ASSERT_TRUE(discarded.has_value()) << discarded.error().message;
  auto after = runtime::block_on(call(data(), "mail.drafts.list", json::Value::object(), std::nullopt));
  ASSERT_TRUE(after.has_value());
  EXPECT_EQ(json::write_compact(*after), "[]");
  const std::string env = read_file(data() / ".env");
  // The search includes the equals sign to match the assignment. The edited name does not match by
  // accident, since EDITED_ stands before its PASSWORD.
  EXPECT_EQ(env.find(drafted + "="), std::string::npos) << env;
  EXPECT_NE(env.find(edited), std::string::npos) << env;
  EXPECT_NE(env.find("edited-by-hand"), std::string::npos) << env;
  // The kept code changes from owned to external: its value stays in .env, but it no longer counts
  // as managed.
  EXPECT_EQ(testing::scalar(data() / "tovu.sqlite", "SELECT state FROM mail_owned_credentials WHERE name='mail:box-2'"),
            "external");
  service->signal(SIGTERM);
  EXPECT_EQ(service->wait().exit.code, 0);
}

}  // namespace
}  // namespace tovu
