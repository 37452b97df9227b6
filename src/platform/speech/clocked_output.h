// An output that plays a sound against a clock instead of a sound card: the
// sound's samples are consumed at the real rate of the clock while it is not
// paused. The null output runs it on the uptime clock, the tests' fake on a
// clock they advance.
#ifndef TOVU_PLATFORM_SPEECH_CLOCKED_OUTPUT_H_
#define TOVU_PLATFORM_SPEECH_CLOCKED_OUTPUT_H_

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/speech/audio_backend.h"

namespace tovu::platform::speech {

class ClockedOutput final : public AudioOutput {
 public:
  using Clock = std::function<std::chrono::milliseconds()>;
  // `on_first_samples` runs once, when the first samples are consumed.
  ClockedOutput(Sound sound, float volume, Clock clock, std::function<void()> on_first_samples = {});

  void set_paused(bool paused) override;
  void set_volume(float volume) override;
  void stop() override;
  std::size_t queued() override;
  std::uint64_t position_ms() override;

  bool paused() override;
  bool stopped();
  float volume();

 private:
  // Consumes the samples due by now; under mutex_.
  void advance();

  std::mutex mutex_;
  Sound sound_;
  Clock clock_;
  std::function<void()> on_first_samples_;
  float volume_;
  bool paused_ = true;
  bool stopped_ = false;
  bool exhausted_ = false;
  std::chrono::milliseconds played_{0};           // before the last resume
  std::chrono::milliseconds resumed_at_{0};
  std::uint64_t consumed_frames_ = 0;
};

}  // namespace tovu::platform::speech

#endif  // TOVU_PLATFORM_SPEECH_CLOCKED_OUTPUT_H_
