#include "app/diagnostics.h"

#include <gtest/gtest.h>

#include "../../support/capture.h"

namespace tovu::app::diagnostics {
namespace {

TEST(Diagnostics, FailureTextsFallIntoTheFirstMatchingCategory) {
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

}  // namespace
}  // namespace tovu::app::diagnostics
