// The system voice: speech without a network service or a key, through the
// native bridge's tovu_system_speech, as a WAV file.
//
// `synthesize` runs the blocking native call on the runtime's pool for
// blocking work with the English voice exactly for the tag "en". The text
// is passed as it stands (no trimming, no length check). The native
// function is a constructor argument so that tests can stand in for it.
#ifndef TOVU_INTEGRATIONS_SERVICES_SPEECH_SYSTEM_H_
#define TOVU_INTEGRATIONS_SERVICES_SPEECH_SYSTEM_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "integrations/services/speech/provider.h"

namespace tovu::integrations::services::speech::system {

// tovu_system_speech's signature: text, language (1 English, 0 Chinese),
// output buffer and its capacity; answers the bytes written.
using NativeSpeech = std::function<std::int32_t(const char*, std::int32_t, std::uint8_t*, std::int32_t)>;

// Blocking: the WAV bytes of the native result, or "语音文本无效" (NUL in
// the text, Permanent), "系统语音不可用，请检查对应的语言包" (a length
// outside 44 to 20,971,520, Permanent), "系统未返回可用的 WAV 音频" (not
// RIFF WAVE, Transient).
provider::SpeechResult synthesize_blocking(std::string text, bool english, const NativeSpeech& native);

class SystemVoice final : public provider::TtsProvider {
 public:
  SystemVoice();  // tovu_system_speech
  explicit SystemVoice(NativeSpeech native) : native_(std::move(native)) {}

  std::string_view id() const override { return "system"; }
  std::string_view display_name() const override { return "System voice"; }
  // "系统语音任务已中断" (Transient) when the blocking work is lost.
  boost::asio::awaitable<provider::SpeechResult> synthesize(const provider::Settings& settings,
                                                            std::string_view language,
                                                            std::string_view text) const override;
  boost::asio::awaitable<provider::SpeechResult> synthesize_with_secret(const provider::Settings& settings,
                                                                        std::string_view secret,
                                                                        std::string_view language,
                                                                        std::string_view text) const override;

 private:
  NativeSpeech native_;
};

}  // namespace tovu::integrations::services::speech::system

#endif  // TOVU_INTEGRATIONS_SERVICES_SPEECH_SYSTEM_H_
