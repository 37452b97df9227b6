// What the core needs of the audio output: mute it (which also stops what
// plays), stop it at once, and the player's commands of spoken delivery.
// The service gives the core the audio player (player_output.h); until one
// is given the core keeps a silent output that remembers its mute and
// "plays" every sound to its end at once.
//
// `prepare`, `resume`, `pause`, `stop` and `status` wait for the audio
// thread (up to 5 s) and so block their caller: tasks reach them through
// player_calls.h, never directly on a runtime worker.
#ifndef TOVU_APP_CORE_AUDIO_OUTPUT_H_
#define TOVU_APP_CORE_AUDIO_OUTPUT_H_

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "platform/speech/sound.h"

namespace tovu::app::core {

struct AudioStatus {
  std::optional<std::uint64_t> duration_ms;
  std::uint64_t elapsed_ms = 0;
  bool finished = false;  // the prepared sound has played to its end
};

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  // Muting also stops what is playing.
  virtual void set_muted(bool muted) = 0;
  virtual bool muted() const = 0;
  virtual void stop_now() = 0;

  // Blocking: decoded and held paused.
  virtual Result<void> prepare(std::vector<std::uint8_t> audio, std::optional<std::string> output_device,
                               float volume) = 0;
  // Blocking: samples still being made, held paused with what has arrived
  // and played as the rest arrives; only where `streams` says so.
  virtual bool streams() const { return false; }
  virtual Result<void> prepare_stream(std::shared_ptr<platform::speech::SampleFeed>, std::optional<std::string>,
                                      float) {
    return fail("Audio output cannot play a sound that is still being made");
  }
  virtual Result<void> resume(bool duck_other_audio) = 0;
  virtual Result<void> pause() = 0;
  virtual Result<void> stop() = 0;
  virtual Result<AudioStatus> status() = 0;
};

class SilentOutput final : public AudioOutput {
 public:
  void set_muted(bool muted) override { muted_.store(muted, std::memory_order_release); }
  bool muted() const override { return muted_.load(std::memory_order_acquire); }
  void stop_now() override {}

  Result<void> prepare(std::vector<std::uint8_t>, std::optional<std::string>, float) override { return {}; }
  Result<void> resume(bool) override {
    if (muted()) return fail("Audio playback is muted");
    return {};
  }
  Result<void> pause() override { return {}; }
  Result<void> stop() override { return {}; }
  Result<AudioStatus> status() override { return AudioStatus{.duration_ms = 0, .elapsed_ms = 0, .finished = true}; }

 private:
  std::atomic<bool> muted_{false};
};

}  // namespace tovu::app::core

#endif  // TOVU_APP_CORE_AUDIO_OUTPUT_H_
