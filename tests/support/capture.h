// Test helpers that catch what the code under test reports: log lines (the
// log sink) and usage reports (the usage hook). Each installs itself for its
// lifetime and puts the default back when destroyed; one of a kind at a time.
#ifndef TOVU_TESTS_SUPPORT_CAPTURE_H_
#define TOVU_TESTS_SUPPORT_CAPTURE_H_

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/log.h"
#include "integrations/services/usage_hook.h"

namespace tovu::testing {

// The database thread's note about slow calls depends on the machine's
// load, not on the code under test: captures leave it out.
inline bool is_load_note(std::string_view line) { return line.starts_with("STORAGE_CALL_SLOW "); }

class LogCapture {
 public:
  LogCapture() {
    {
      std::lock_guard lock(mutex_);
      stored().clear();
    }
    log::set_sink(&LogCapture::sink);
  }
  ~LogCapture() { log::set_sink(nullptr); }
  std::vector<std::string> lines() const {
    std::lock_guard lock(mutex_);
    return stored();
  }

 private:
  static void sink(log::Level, std::string_view line) noexcept {
    if (is_load_note(line)) return;
    std::lock_guard lock(mutex_);
    stored().emplace_back(line);
  }
  // Never destroyed: runtime threads a test leaves running may still log
  // while the process exits.
  static std::vector<std::string>& stored() {
    static auto* lines = new std::vector<std::string>();
    return *lines;
  }
  static inline std::mutex mutex_;
};

class UsageCapture {
 public:
  using Report = integrations::services::UsageReport;
  UsageCapture() {
    integrations::services::set_usage_hook([this](Report report) {
      std::lock_guard lock(mutex_);
      reports_.push_back(std::move(report));
    });
  }
  ~UsageCapture() { integrations::services::set_usage_hook(nullptr); }
  std::vector<Report> reports() const {
    std::lock_guard lock(mutex_);
    return reports_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Report> reports_;
};

}  // namespace tovu::testing

#endif  // TOVU_TESTS_SUPPORT_CAPTURE_H_
