/*
 * Checks the service log from the text of a message to the files on disk: redaction, line format,
 * rotation, trimming of process logs and installation as the log sink. Most file tests write
 * straight through a ServiceLog in a temporary directory. The last two go through the process-wide
 * sink, which can be installed only once, so one of them runs in a child process.
 */
#include "storage/service_log.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <regex>

#include "storage/child_process.h"
#include "support/service_process.h"

namespace tovu::storage::service_log {
namespace {

using testing::read_file;
using testing::write_file;

TEST(ServiceLog, RedactsWholeMessagesThatCarryCredentials) {
  // One hit replaces the whole message and not just the value. Case does not matter, both "=" and
  // ":" count as separators, and the last entry shows that a login command is found on a later
  // line too.
  const std::vector<std::string> secret = {
      "Authorization: x",      "got Bearer abc",     "API_KEY=1",          "api-key=1",
      "TOKEN=abc",             R"({"api_key": "sk"})", "x-api-key: sk",     "password=hunter2",
      R"({"password":"p"})",   "secret=s",           R"({"Secret": 1})",   "a001 LOGIN user pass",
      "ok\nA2 login me pw",
  };
  for (const auto& text : secret) EXPECT_EQ(redact(text), kRedacted) << text;
  // A login counts only with a tag before it and an argument after it; "a1 LOGIN " lacks the
  // argument and keeps even its trailing blank.
  for (const std::string text : {"PANIC file=secrets.cpp line=3", "login page", "LOGIN", "a1 LOGIN "})
    EXPECT_EQ(redact(text), text);
}

TEST(ServiceLog, KeepsAMessageOnOneLineWithinItsLimit) {
  // Each line-break character becomes one blank, so "\r\n" leaves two.
  EXPECT_EQ(redact("one\ntwo\r\nthree"), "one two  three");
  const std::string long_text = std::string(4000, 'a') + std::string(1000, 'b');
  // 5000 characters are cut to the first 2048, so none of the b characters remain.
  EXPECT_EQ(redact(long_text), std::string(2048, 'a'));
  std::string chinese;
  for (int i = 0; i < 3000; ++i) chinese += "中";
  // The limit counts characters and not bytes: 3000 characters of 3 bytes are cut to 2048, which
  // is 6144 bytes, and none is split.
  EXPECT_EQ(redact(chinese).size(), 2048u * 3);
}

class LogFiles : public ::testing::Test {
 protected:
  std::filesystem::path logs() const { return dir_.path(); }
  std::string file(const std::string& name) const { return read_file(logs() / name); }
  testing::ShortTempDir dir_;
};

TEST_F(LogFiles, WritesLinesWithTimeAndLevelAndDropsDebug) {
  ServiceLog log(logs());
  log.write(log::Level::info, "SERVICE_STORAGE_START version=0.1.0-beta.4");
  log.write(log::Level::warn, "W");
  log.write(log::Level::error, "E");
  log.write(log::Level::debug, "D");
  // The pattern must match the whole file, so a line from the debug call would make it fail.
  const std::regex lines(
      R"(\[\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ\]\[INFO\] SERVICE_STORAGE_START version=0\.1\.0-beta\.4\n)"
      R"(\[[^\]]+\]\[WARN\] W\n\[[^\]]+\]\[ERROR\] E\n)");
  EXPECT_TRUE(std::regex_match(file("tovu-service.log"), lines)) << file("tovu-service.log");
  struct stat info {};
  ::stat((logs() / "tovu-service.log").c_str(), &info);
  // Only the owner may read or write the log.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(LogFiles, RotatesAtTheBoundAndKeepsThreeOldFiles) {
  ServiceLog log(logs());
  // One byte below the bound: the size is checked before the line is added, so this write does not
  // rotate although it takes the file past the bound.
  write_file(logs() / "tovu-service.log", std::string(kRotateBytes - 1, 'x'));
  log.write(log::Level::info, "below");
  EXPECT_FALSE(std::filesystem::exists(logs() / "tovu-service.1.log"));
  for (int round = 1; round <= 4; ++round) {
    // Replaces the current log with a full one made of the round's digit, so that each old file
    // later shows which round it came from.
    write_file(logs() / "tovu-service.log", std::string(kRotateBytes, static_cast<char>('0' + round)));
    log.write(log::Level::info, "after " + std::to_string(round));
    EXPECT_NE(file("tovu-service.log").find("after " + std::to_string(round)), std::string::npos);
    // After rotation the current log starts anew and holds just the short line.
    EXPECT_LT(file("tovu-service.log").size(), 100u);
  }
  // Each rotation moves the old files up by one. After four rounds the files hold 4, 3 and 2, and
  // the content of round 1 has fallen off the end.
  EXPECT_EQ(file("tovu-service.1.log")[0], '4');
  EXPECT_EQ(file("tovu-service.2.log")[0], '3');
  EXPECT_EQ(file("tovu-service.3.log")[0], '2');
  EXPECT_FALSE(std::filesystem::exists(logs() / "tovu-service.4.log"));
}

TEST_F(LogFiles, ASymbolicLinkInPlaceOfTheLogDropsTheLine) {
  write_file(logs() / "elsewhere", "");
  std::filesystem::create_symlink(logs() / "elsewhere", logs() / "tovu-service.log");
  // Following the link would append to a file outside the log's control, so the line is lost
  // instead and the target stays empty.
  ServiceLog(logs()).write(log::Level::info, "dropped");
  EXPECT_EQ(file("elsewhere"), "");
}

TEST_F(LogFiles, EmptiesOnlyProcessLogsAboveTheBound) {
  write_file(logs() / kProcessLog, std::string(kRotateBytes + 1, 'p'));
  // Exactly at the bound, so it is kept; only the process log, one byte larger, is emptied.
  write_file(logs() / kStdoutLog, std::string(kRotateBytes, 'o'));
  write_file(logs() / "other.log", std::string(kRotateBytes + 1, 'x'));
  // A directory under the name of a log must not make the call throw.
  std::filesystem::create_directory(logs() / kStderrLog);
  ServiceLog log(logs());
  log_files(log);
  EXPECT_EQ(std::filesystem::file_size(logs() / kProcessLog), 0u);
  EXPECT_EQ(std::filesystem::file_size(logs() / kStdoutLog), kRotateBytes);
  EXPECT_EQ(std::filesystem::file_size(logs() / "other.log"), kRotateBytes + 1);
}

// The command-line tool's lines go to the service log of its data
// directory, never to standard error: dropped while the directory does not
// exist, then into its logs directory, made private.
TEST_F(LogFiles, BesideTheServiceLinesGoToTheDataDirectorysLog) {
  const std::filesystem::path data = logs() / "d";
  const std::string report = testing::in_child([&]() -> std::string {
    // Sends the child's standard error to a file, where the parent can check that nothing was
    // printed.
    const int err = ::open((logs() / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (err < 0 || ::dup2(err, STDERR_FILENO) < 0) return "stderr not redirected";
    init_beside(data);
    log::warn("BEFORE_THE_DATA_DIRECTORY");
    if (std::filesystem::exists(data)) return "the data directory was made";
    std::filesystem::create_directory(data);
    log::warn("STORAGE_CALL_SLOW held_ms=209.6 calls=1 call=storage::recovery::run_database");
    log::info("SECOND k=v");
    // init_beside uses up the single installation, so a later init has to fail.
    if (init(logs() / "other")) return "init after init_beside";
    return "";
  });
  EXPECT_EQ(report, "");
  EXPECT_EQ(file("stderr"), "");
  const std::string written = file("d/logs/tovu-service.log");
  EXPECT_NE(written.find("[WARN] STORAGE_CALL_SLOW held_ms=209.6 calls=1 call=storage::recovery::run_database\n"),
            std::string::npos) << written;
  EXPECT_NE(written.find("[INFO] SECOND k=v\n"), std::string::npos) << written;
  EXPECT_EQ(written.find("BEFORE_THE_DATA_DIRECTORY"), std::string::npos);
  struct stat info {};
  ::stat((data / "logs").c_str(), &info);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(LogFiles, InitInstallsTheLogAsTheSinkOnce) {
  auto installed = init(logs() / "logs");
  ASSERT_TRUE(installed.has_value());
  log::info("MARKER k=v");
  log::debug("NOT_WRITTEN");
  // Takes the sink off before the temporary directory goes away, so that later log calls in this
  // process do not reach it.
  log::set_sink(nullptr);
  EXPECT_NE(file("logs/tovu-service.log").find("[INFO] MARKER k=v\n"), std::string::npos);
  EXPECT_EQ(file("logs/tovu-service.log").find("NOT_WRITTEN"), std::string::npos);
  // The second init fails although the sink was just removed: having been initialised is
  // remembered apart from the sink.
  EXPECT_EQ(init(logs() / "again").error().message, kAlreadyInitialized);
}

}  // namespace
}  // namespace tovu::storage::service_log
