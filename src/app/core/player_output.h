// The audio player of spoken delivery as the core's audio output.
#ifndef TOVU_APP_CORE_PLAYER_OUTPUT_H_
#define TOVU_APP_CORE_PLAYER_OUTPUT_H_

#include <memory>

#include "app/core/audio_output.h"
#include "platform/speech/audio_player.h"

namespace tovu::app::core {

class PlayerOutput final : public AudioOutput {
 public:
  explicit PlayerOutput(platform::speech::AudioPlayer player) : player_(std::move(player)) {}

  void set_muted(bool muted) override { player_.set_muted(muted); }
  bool muted() const override { return player_.muted(); }
  void stop_now() override { player_.stop_now(); }
  Result<void> stop() override { return player_.stop(); }
  Result<void> pause() override { return player_.pause(); }

  platform::speech::AudioPlayer& player() { return player_; }

 private:
  platform::speech::AudioPlayer player_;
};

}  // namespace tovu::app::core

#endif  // TOVU_APP_CORE_PLAYER_OUTPUT_H_
