/*
 * Checks how failure texts are sorted into categories, what the panic line may reveal, and what a
 * fatal signal leaves in the log file. The signal test needs a child process, because the signal
 * ends whichever process raises it.
 */
#include "app/diagnostics.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../../support/capture.h"

namespace tovu::app::diagnostics {
namespace {

TEST(Diagnostics, FailureTextsFallIntoTheFirstMatchingCategory) {
  // Order decides when several words match: a locked database with a timeout is "timeout", and a
  // permission error from sqlite is "permission". Matching is by substring, so "14012" counts as
  // authentication through the "401" inside it. Text without a match, the empty one included,
  // becomes "redacted_error".
  const std::pair<const char*, const char*> cases[] = {
      {"Operation TIMED OUT", "timeout"},
      {"TLS handshake failed", "tls"},
      {"database is locked after a timeout", "timeout"},
      {"permission denied by sqlite", "permission"},
      {"HTTP 14012", "authentication"},
      {"请求超时", "timeout"},
      {"配置无效", "configuration"},
      {"bad configuration", "configuration"},
      {"数据库已停止", "storage"},
      {"Could not connect to provider; check its URL and network connection", "redacted_error"},
      {"", "redacted_error"},
  };
  for (const auto& [text, word] : cases) EXPECT_EQ(category(text), word) << text;
}

TEST(Diagnostics, ThePanicLineNamesTheFileAndLineAndNeverThePayload) {
  EXPECT_EQ(panic_line("/build/src/app/core/deep/file.cpp", 42), "PANIC file=file.cpp line=42 payload=redacted");
  EXPECT_EQ(panic_line("", 0), "PANIC file=unknown line=0 payload=redacted");
  testing::LogCapture logs;
  panic_hook("a/b.cpp", 7);
  EXPECT_EQ(logs.lines(), std::vector<std::string>{"PANIC file=b.cpp line=7 payload=redacted"});
}

TEST(Diagnostics, AFatalSignalWritesTheFixedLineAndEndsTheProcessByThatSignal) {
  // mkdtemp writes the chosen name over the X characters, so this must be a writable array and not
  // a pointer to a literal.
  char pattern[] = "/tmp/tovu-panic-XXXXXX";
  const std::filesystem::path dir = ::mkdtemp(pattern);
  const std::filesystem::path log_file = dir / "tovu-service.log";
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Exit code 3 means the hook was not installed and 4 that the process survived the signal;
    // either fails the WIFSIGNALED check. _exit skips the exit handlers and stream flushing that
    // the child copied from the test process.
    if (!install_panic_hook(log_file)) ::_exit(3);
    ::raise(SIGSEGV);
    ::_exit(4);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status));
  if (WIFSIGNALED(status)) {
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
  }
  std::ifstream in(log_file);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "[FATAL] PANIC signal payload=redacted\n");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tovu::app::diagnostics
