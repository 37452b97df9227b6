// The service's only way to make sound: a handle to the audio thread
// "tovu-audio", which owns the output, decodes speech audio and plays it.
//
//   auto player = AudioPlayer::create();           // once, at start-up
//   player->prepare(bytes, device, 1.0f);           // decoded, held paused
//   player->resume(duck);                           // heard from here on
//   player->status();                               // position, played out
//
// A shared `generation` counter authorises playback: every prepare, stop and
// mute advances it, and the thread plays a sound only while the sound's own
// generation is current. `prepare`, `resume`, `pause`, `stop` and `status`
// wait up to 5 s for the thread's answer and so block their caller: tasks
// run them on the runtime's pool for blocking work. `stop_now` and
// `set_muted` never wait. Clones share one thread, which ends when the last
// clone is gone.
#ifndef TOVU_PLATFORM_SPEECH_AUDIO_PLAYER_H_
#define TOVU_PLATFORM_SPEECH_AUDIO_PLAYER_H_

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/error.h"
#include "platform/speech/audio_backend.h"

namespace tovu::platform::speech {

inline constexpr std::size_t kMaxAudioBytes = 20 * 1024 * 1024;

struct PlaybackStatus {
  std::optional<std::uint64_t> duration_ms;
  std::uint64_t position_ms = 0;
  bool playing = false;
  bool paused = false;
  bool finished = false;
  bool operator==(const PlaybackStatus&) const = default;
};

struct OutputDevice {
  std::string id;
  std::string name;
  bool is_default = false;
  bool operator==(const OutputDevice&) const = default;
};
// {"id":…,"name":…,"is_default":…} in that order.
nlohmann::ordered_json to_json(const OutputDevice& device);

struct AudioTiming {
  std::chrono::milliseconds reply_wait{5000};
  std::chrono::milliseconds held_wake{50};
  std::chrono::milliseconds device_check{2000};
};

namespace detail {
struct PlayerLink;
}

class AudioPlayer {
 public:
  // On the system's audio.
  static Result<AudioPlayer> create();
  static Result<AudioPlayer> create(std::shared_ptr<AudioBackend> backend, AudioTiming timing = {});

  Result<void> prepare(std::vector<std::uint8_t> audio, std::optional<std::string> output_device, float volume);
  // The same for samples still being made: held paused with what has
  // arrived, played as the rest arrives (authorised and revoked the same
  // way).
  Result<void> prepare_stream(std::shared_ptr<SampleFeed> feed, std::optional<std::string> output_device,
                              float volume);
  Result<void> resume(bool duck_other_audio);
  Result<void> pause();
  Result<void> stop();
  Result<PlaybackStatus> status();
  void stop_now();
  void set_muted(bool muted);

  bool muted() const;
  std::uint64_t generation() const;

 private:
  explicit AudioPlayer(std::shared_ptr<detail::PlayerLink> link) : link_(std::move(link)) {}
  Result<void> prepare_sound(std::vector<std::uint8_t> audio, std::shared_ptr<SampleFeed> feed,
                             std::optional<std::string> output_device, float volume);
  std::shared_ptr<detail::PlayerLink> link_;
};

// The outputs to choose from, each name once, the default marked.
Result<std::vector<OutputDevice>> devices(AudioBackend& backend);
Result<std::vector<OutputDevice>> devices();
// Whether the chosen output is present; blank and "default" always are.
bool output_device_connected(AudioBackend& backend, const std::string& name);
bool output_device_connected(const std::string& name);

}  // namespace tovu::platform::speech

#endif  // TOVU_PLATFORM_SPEECH_AUDIO_PLAYER_H_
