// What the core needs of the audio output: mute it (which also stops what
// plays), stop it at once, and the player's stop and pause, which wait for
// the audio thread's answer (up to 5 s: run them on the pool for blocking
// work). The player of spoken delivery implements it;
// until one is given the core keeps a silent output that only remembers
// its mute.
#ifndef TOVU_APP_CORE_AUDIO_OUTPUT_H_
#define TOVU_APP_CORE_AUDIO_OUTPUT_H_

#include <atomic>
#include <memory>

#include "base/error.h"

namespace tovu::app::core {

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  // Muting also stops what is playing.
  virtual void set_muted(bool muted) = 0;
  virtual bool muted() const = 0;
  virtual void stop_now() = 0;
  virtual Result<void> stop() = 0;
  virtual Result<void> pause() = 0;
};

class SilentOutput final : public AudioOutput {
 public:
  void set_muted(bool muted) override { muted_.store(muted, std::memory_order_release); }
  bool muted() const override { return muted_.load(std::memory_order_acquire); }
  void stop_now() override {}
  Result<void> stop() override { return {}; }
  Result<void> pause() override { return {}; }

 private:
  std::atomic<bool> muted_{false};
};

}  // namespace tovu::app::core

#endif  // TOVU_APP_CORE_AUDIO_OUTPUT_H_
