/*
 * Checks where a log line goes: to the function installed with set_sink, or to standard error once
 * that is removed. The sink stores lines through a namespace-level pointer to a vector in the
 * test's own frame. So the pointer is set before the sink is installed, and the sink is removed
 * before the vector dies.
 */
#include "base/log.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tovu::log {
namespace {

std::vector<std::pair<Level, std::string>>* captured = nullptr;

void capture(Level level, std::string_view line) noexcept { captured->emplace_back(level, std::string(line)); }

TEST(Log, AnInstalledSinkReceivesEveryLineWithItsLevelUntilItIsRemoved) {
  std::vector<std::pair<Level, std::string>> lines;
  captured = &lines;
  set_sink(capture);
  warn("A_MARKER; detail=redacted");
  info("B_MARKER");
  set_sink(nullptr);
  ::testing::internal::CaptureStderr();
  error("C_MARKER");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "C_MARKER\n");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], std::make_pair(Level::warn, std::string("A_MARKER; detail=redacted")));
  EXPECT_EQ(lines[1], std::make_pair(Level::info, std::string("B_MARKER")));
}

TEST(Log, WritingToAClosedOrBrokenStandardErrorNeitherThrowsNorEndsTheProcess) {
  // The statement runs in a child process, so the test program keeps its own standard error. With
  // SIGPIPE ignored, writing to the readerless pipe fails with EPIPE instead of killing the child.
  EXPECT_EXIT(
      {
        ::signal(SIGPIPE, SIG_IGN);
        int pipe_fds[2];
        if (::pipe(pipe_fds) != 0) std::_Exit(2);
        ::close(pipe_fds[0]);  // broken: the reader is gone
        ::dup2(pipe_fds[1], STDERR_FILENO);
        error(std::string(4000, 'x'));
        ::close(STDERR_FILENO);  // closed
        warn("AFTER_CLOSE");
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tovu::log
