#include "app/diagnostics.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <exception>

#include "base/log.h"

namespace tovu::app::diagnostics {

namespace {

std::string fold_ascii(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

struct Rule {
  std::array<std::string_view, 3> fragments;
  std::string_view word;
};

constexpr std::array<Rule, 6> kRules{{
    {{"timeout", "timed out", "超时"}, "timeout"},
    {{"tls", "certificate", {}}, "tls"},
    {{"401", "authentication", "认证"}, "authentication"},
    {{"permission", "denied", "权限"}, "permission"},
    {{"sqlite", "database", "数据库"}, "storage"},
    {{"config", "配置", {}}, "configuration"},
}};

int signal_log_fd = -1;
constexpr std::string_view kSignalLine = "[FATAL] PANIC signal payload=redacted\n";

extern "C" void on_fatal_signal(int number) {
  if (signal_log_fd >= 0) (void)!::write(signal_log_fd, kSignalLine.data(), kSignalLine.size());
  ::signal(number, SIG_DFL);
  ::raise(number);
}

[[noreturn]] void on_terminate() {
  panic_hook("unknown", 0);
  std::abort();
}

}  // namespace

std::string_view category(std::string_view text) {
  const std::string folded = fold_ascii(text);
  for (const Rule& rule : kRules) {
    for (std::string_view fragment : rule.fragments) {
      if (!fragment.empty() && folded.find(fragment) != std::string::npos) return rule.word;
    }
  }
  return "redacted_error";
}

std::string panic_line(std::string_view file, unsigned line) {
  if (auto slash = file.rfind('/'); slash != std::string_view::npos) file.remove_prefix(slash + 1);
  if (file.empty()) file = "unknown";
  return "PANIC file=" + std::string(file) + " line=" + std::to_string(line) + " payload=redacted";
}

void panic_hook(std::string_view file, unsigned line) noexcept {
  try {
    log::error(panic_line(file, line));
  } catch (...) {
  }
}

Result<void> install_panic_hook(const std::filesystem::path& log_file) {
  const int fd = ::open(log_file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return fail("Cannot open the service log for the panic hook", errno);
  if (signal_log_fd >= 0) ::close(signal_log_fd);
  signal_log_fd = fd;
  std::set_terminate(on_terminate);
  struct sigaction action {};
  action.sa_handler = on_fatal_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;
  for (int number : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) ::sigaction(number, &action, nullptr);
  return {};
}

}  // namespace tovu::app::diagnostics
