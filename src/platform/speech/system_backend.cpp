/*
 * Chooses the process's audio backend, PulseAudio when it connects and otherwise the null one, and
 * reads the monotonic clock in milliseconds.
 */
#include <time.h>

#include <mutex>

#include "base/log.h"
#include "platform/speech/audio_backend.h"
#include "platform/speech/null_backend.h"
#include "platform/speech/pulse_backend.h"

namespace tovu::platform::speech {

std::chrono::milliseconds monotonic_uptime() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // 2 s and 345,678,901 ns give 2345; the fraction is cut, not rounded.
  return std::chrono::milliseconds(static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000);
}

std::shared_ptr<AudioBackend> system_backend() {
  static std::once_flag once;
  static std::shared_ptr<AudioBackend> backend;
  // Concurrent first callers wait here for one shared choice, which is not made again if a server
  // appears later.
  std::call_once(once, [] {
    if (auto pulse = PulseBackend::connect()) {
      backend = std::move(*pulse);
      log::info("AUDIO_OUTPUT backend=pulse");
    } else {
      backend = std::make_shared<NullBackend>();
      log::info("AUDIO_OUTPUT backend=null");
    }
  });
  return backend;
}

}  // namespace tovu::platform::speech
