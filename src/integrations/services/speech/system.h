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
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "base/runtime/oneshot.h"
#include "integrations/services/speech/provider.h"
#include "platform/speech/sound.h"

namespace tovu::integrations::services::speech::system {

// tovu_system_speech's signature: text, language (1 English, 0 Chinese),
// output buffer and its capacity; answers the bytes written.
using NativeSpeech = std::function<std::int32_t(const char*, std::int32_t, std::uint8_t*, std::int32_t)>;

// Blocking: the WAV bytes of the native result, or "语音文本无效" (NUL in
// the text, Permanent), "系统语音不可用，请检查对应的语言包" (a length
// outside 44 to 20,971,520, Permanent), "系统未返回可用的 WAV 音频" (not
// RIFF WAVE, Transient).
provider::SpeechResult synthesize_blocking(std::string text, bool english, const NativeSpeech& native);

// The failure of a synthesis whose blocking work was lost.
inline constexpr std::string_view kSynthesisLost = "系统语音任务已中断";

// Each block of samples as it is made (16-bit mono at `rate`); false stops
// the synthesis.
using Blocks = std::function<bool(std::span<const std::int16_t> samples, std::int32_t rate)>;
// tovu_system_speech_blocks' signature, with the blocks as a Blocks.
using NativeSpeechBlocks =
    std::function<std::int32_t(const char*, std::int32_t, std::uint8_t*, std::int32_t, const Blocks&)>;

// Speech that plays while it is made: `feed` answers once the first block
// is there (a feed that grows until the synthesis ends; nothing when it
// ends without sound), `done` once the synthesis has ended, with the whole
// WAV as `synthesize` gives it and the same failures (the feed then ends
// complete exactly on success). Nothing is counted as usage: the caller
// calls `count_usage` once the sound has started, so that the count's
// write does not come before the start.
struct Streamed {
  runtime::OneShotReceiver<std::shared_ptr<platform::speech::SampleFeed>> feed;
  runtime::OneShotReceiver<provider::SpeechResult> done;
};

// One synthesis of `text` in the usage counts, under the provider "system".
void count_usage(std::string_view text);

class SystemVoice final : public provider::TtsProvider {
 public:
  SystemVoice();  // tovu_system_speech and tovu_system_speech_blocks
  // A stand-in for the native call; streamed, its sound is one block.
  explicit SystemVoice(NativeSpeech native);
  // A stand-in that hands out blocks as it likes (tests).
  static std::shared_ptr<const SystemVoice> in_blocks(NativeSpeechBlocks native);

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
  // Starts the synthesis on the runtime's pool for blocking work; called on
  // a task of the runtime. Without a runtime, `done` answers kSynthesisLost.
  Streamed stream(std::string_view language, std::string_view text) const;

 private:
  NativeSpeech native_;
  NativeSpeechBlocks native_blocks_;
};

}  // namespace tovu::integrations::services::speech::system

#endif  // TOVU_INTEGRATIONS_SERVICES_SPEECH_SYSTEM_H_
