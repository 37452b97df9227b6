// The null output: one device, the default, under a fixed name; sounds are
// consumed at the real rate of the uptime clock and never heard. Used when
// there is no sound server or no sink.
#ifndef TOVU_PLATFORM_SPEECH_NULL_BACKEND_H_
#define TOVU_PLATFORM_SPEECH_NULL_BACKEND_H_

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/speech/audio_backend.h"

namespace tovu::platform::speech {

inline constexpr const char* kNullOutputName = "null-output";

class NullBackend final : public AudioBackend {
 public:
  Result<DeviceEntry> default_output() override;
  Result<std::vector<DeviceEntry>> output_devices() override;
  Result<std::unique_ptr<AudioOutput>> open(const std::string& device, Sound sound, float volume) override;
  std::uint32_t duck(const std::string& device) override;
  void unduck(std::uint32_t ducked) override;
  std::chrono::milliseconds uptime() override;

  // Runs (on the audio thread) when a sound's first samples reach the
  // output; for measurements.
  void on_first_samples(std::function<void()> hook);

 private:
  std::mutex mutex_;
  std::shared_ptr<std::function<void()>> first_samples_hook_;
};

}  // namespace tovu::platform::speech

#endif  // TOVU_PLATFORM_SPEECH_NULL_BACKEND_H_
