/*
 * Offers a single fixed device and gives each sound a ClockedOutput driven by the uptime clock.
 */
#include "platform/speech/null_backend.h"

#include "platform/speech/clocked_output.h"

namespace tovu::platform::speech {

Result<DeviceEntry> NullBackend::default_output() { return DeviceEntry{kNullOutputName}; }

Result<std::vector<DeviceEntry>> NullBackend::output_devices() {
  return std::vector<DeviceEntry>{DeviceEntry{kNullOutputName}};
}

Result<std::unique_ptr<AudioOutput>> NullBackend::open(const std::string&, Sound sound, float volume) {
  std::shared_ptr<std::function<void()>> hook;
  {
    std::lock_guard lock(mutex_);
    // The output keeps the hook that was set when it opened; replacing the hook affects later
    // sounds only.
    hook = first_samples_hook_;
  }
  std::function<void()> first;
  if (hook) first = [hook] { (*hook)(); };
  // The clock calls back into this backend, which must therefore outlive the output.
  return std::make_unique<ClockedOutput>(std::move(sound), volume, [this] { return uptime(); }, std::move(first));
}

// Returning 0 tells the worker that nothing was lowered, so it never asks for an unduck.
std::uint32_t NullBackend::duck(const std::string&) { return 0; }
void NullBackend::unduck(std::uint32_t) {}

std::chrono::milliseconds NullBackend::uptime() { return monotonic_uptime(); }

void NullBackend::on_first_samples(std::function<void()> hook) {
  std::lock_guard lock(mutex_);
  first_samples_hook_ = hook ? std::make_shared<std::function<void()>>(std::move(hook)) : nullptr;
}

}  // namespace tovu::platform::speech
