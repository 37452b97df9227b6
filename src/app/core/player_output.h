// The core's audio output over the audio player of spoken delivery
// (platform/speech/audio_player.h): the service gives it to the core at
// start-up in place of the silent output.
#ifndef TOVU_APP_CORE_PLAYER_OUTPUT_H_
#define TOVU_APP_CORE_PLAYER_OUTPUT_H_

#include "app/core/audio_output.h"
#include "platform/speech/audio_player.h"

namespace tovu::app::core {

class PlayerOutput final : public AudioOutput {
 public:
  explicit PlayerOutput(platform::speech::AudioPlayer player) : player_(std::move(player)) {}

  void set_muted(bool muted) override { player_.set_muted(muted); }
  bool muted() const override { return player_.muted(); }
  void stop_now() override { player_.stop_now(); }

  Result<void> prepare(std::vector<std::uint8_t> audio, std::optional<std::string> output_device,
                       float volume) override;
  bool streams() const override { return true; }
  Result<void> prepare_stream(std::shared_ptr<platform::speech::SampleFeed> feed,
                              std::optional<std::string> output_device, float volume) override {
    return player_.prepare_stream(std::move(feed), std::move(output_device), volume);
  }
  Result<void> resume(bool duck_other_audio) override { return player_.resume(duck_other_audio); }
  Result<void> pause() override { return player_.pause(); }
  Result<void> stop() override { return player_.stop(); }
  Result<AudioStatus> status() override;

 private:
  mutable platform::speech::AudioPlayer player_;
};

}  // namespace tovu::app::core

#endif  // TOVU_APP_CORE_PLAYER_OUTPUT_H_
