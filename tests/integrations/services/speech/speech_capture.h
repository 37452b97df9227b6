// Shared by the speech tests that talk to the fakes: usage reports caught
// from the process-wide hook.
#ifndef TOVU_TESTS_INTEGRATIONS_SERVICES_SPEECH_SPEECH_CAPTURE_H_
#define TOVU_TESTS_INTEGRATIONS_SERVICES_SPEECH_SPEECH_CAPTURE_H_

#include <mutex>
#include <vector>

#include "integrations/services/usage_hook.h"

namespace tovu::integrations::services::speech {

// Installs a hook that keeps every report; the hook is removed again at the end.
class UsageCapture {
 public:
  UsageCapture() {
    set_usage_hook([this](UsageReport report) {
      std::lock_guard lock(mutex_);
      reports_.push_back(std::move(report));
    });
  }
  ~UsageCapture() { set_usage_hook(nullptr); }

  std::vector<UsageReport> reports() const {
    std::lock_guard lock(mutex_);
    return reports_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<UsageReport> reports_;
};

}  // namespace tovu::integrations::services::speech

#endif  // TOVU_TESTS_INTEGRATIONS_SERVICES_SPEECH_SPEECH_CAPTURE_H_
