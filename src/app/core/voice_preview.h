// The voice preview: one short fixed phrase in the configured voice (or a
// language profile's, or a MiniMax site's), played through a player of its
// own and watched until it was heard to the end, which counts as a passed
// voice test. A second request with the preview's ID stops it; a newer
// preview replaces it.
//
//   auto answer = co_await voice_preview::play(core, speech, id, "lang_en");
//   voice_preview::stop(core, id);   // from another request
//
// The speech providers and the audio player come from spoken delivery;
// the core reaches them through PreviewSpeech (system_speech in the
// service). The player's blocking calls run on the runtime's pool.
#ifndef TOVU_APP_CORE_VOICE_PREVIEW_H_
#define TOVU_APP_CORE_VOICE_PREVIEW_H_

#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/uuid.h"
#include "domain/model/settings/settings.h"

namespace tovu::app::core {
class Core;
}  // namespace tovu::app::core

namespace tovu::app::core::voice_preview {

inline constexpr std::string_view kCompleted = "completed";
inline constexpr std::string_view kStopped = "stopped";
inline constexpr std::string_view kPreviewStopped = "试听已停止";
inline constexpr std::string_view kCannotPlay = "当前无法播放试听";
inline constexpr std::string_view kCaptionOnly = "请先退出纯字幕模式再试听";
inline constexpr std::string_view kMutedOrSilent = "请先取消静音并调高播报音量";
inline constexpr std::string_view kUnsupportedLanguage = "Unsupported preview language";

// A preview's own audio player.
class PreviewPlayer {
 public:
  virtual ~PreviewPlayer() = default;
  // Loads the audio without playing it (blocking).
  virtual Result<void> prepare(std::vector<std::uint8_t> audio, std::string output_device, float volume) = 0;
  virtual Result<void> resume(bool duck_other_audio) = 0;
  virtual void stop_now() = 0;
  // True once the playback has ended.
  virtual Result<bool> finished() = 0;
};

// The speech side of a preview.
struct PreviewSpeech {
  struct Credentials {
    domain::model::speech::SpeechSettings speech;  // as resolved for the provider
    std::string secret;
    domain::model::settings::Settings settings;  // the whole document the provider is given
  };
  std::function<Result<Credentials>(const domain::model::settings::Settings& settings)> resolve_credentials;
  // Fails with "Unsupported TTS provider: <id>" for a provider it does not know.
  std::function<boost::asio::awaitable<Result<std::vector<std::uint8_t>>>(
      Credentials credentials, std::string language, std::string phrase)>
      synthesize;
  std::function<Result<std::shared_ptr<PreviewPlayer>>()> new_player;
  // The native session reports the screen locked (true when it cannot tell).
  std::function<bool()> screen_locked;
};

// The service's own: the speech providers of the process registry with the
// core's secrets, a new audio player on the system's output per preview,
// and the desktop session's lock state.
PreviewSpeech system_speech(Core& core);

// The settings a target plays with and the language of its phrase.
Result<std::pair<domain::model::settings::Settings, std::string>> apply_target(
    domain::model::settings::Settings settings, std::string_view target);
std::string_view phrase_for(std::string_view language);

// "completed", or why not.
boost::asio::awaitable<Result<std::string>> play(Core& core, const PreviewSpeech& speech, uuid::Uuid id,
                                                 std::string target);
// Always "stopped".
std::string stop(Core& core, const uuid::Uuid& id);

}  // namespace tovu::app::core::voice_preview

#endif  // TOVU_APP_CORE_VOICE_PREVIEW_H_
