#include "integrations/services/speech/system.h"

#include <boost/asio/error.hpp>
#include <boost/system/system_error.hpp>

#include <cstring>
#include <exception>
#include <memory>

#include "TovuNative/speech.h"
#include "base/runtime/runtime.h"
#include "base/text/utf8.h"
#include "base/wav.h"
#include "integrations/services/usage_hook.h"

namespace tovu::integrations::services::speech::system {

using provider::SpeechError;
using provider::SpeechResult;

SpeechResult synthesize_blocking(std::string text, bool english, const NativeSpeech& native) {
  if (text.find('\0') != std::string::npos) return std::unexpected(SpeechError::permanent("语音文本无效"));
  // Left uninitialised: the native function writes only what it reports,
  // and only the written bytes are kept.
  const std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[provider::kMaxAudioBytes]);
  const std::int32_t written =
      native(text.c_str(), english ? 1 : 0, buffer.get(), static_cast<std::int32_t>(provider::kMaxAudioBytes));
  const auto length = static_cast<std::uint32_t>(written);
  if (length < wav::kHeaderBytes || length > provider::kMaxAudioBytes) {
    return std::unexpected(SpeechError::permanent("系统语音不可用，请检查对应的语言包"));
  }
  if (std::memcmp(buffer.get(), "RIFF", 4) != 0 || std::memcmp(buffer.get() + 8, "WAVE", 4) != 0) {
    return std::unexpected(SpeechError::transient("系统未返回可用的 WAV 音频"));
  }
  return provider::Audio(buffer.get(), buffer.get() + length);
}

SystemVoice::SystemVoice() : native_(&tovu_system_speech) {}

boost::asio::awaitable<SpeechResult> SystemVoice::synthesize(const provider::Settings&, std::string_view language,
                                                             std::string_view text) const {
  const SpeechError lost = SpeechError::transient("系统语音任务已中断");
  runtime::Runtime* runtime = runtime::Runtime::current();
  if (runtime == nullptr) co_return std::unexpected(lost);
  const auto characters = static_cast<std::int64_t>(text::scalar_count(text));
  auto work = [text = std::string(text), english = language == "en", native = native_]() mutable {
    return synthesize_blocking(std::move(text), english, native);
  };
  try {
    SpeechResult made = co_await runtime->spawn_blocking(std::move(work));
    // Counted like the networked voices' syntheses, under its own provider.
    if (made) {
      UsageReport usage;
      usage.provider = "system";
      usage.kind = "tts";
      usage.input_chars = characters;
      emit_usage(std::move(usage));
    }
    co_return made;
  } catch (const boost::system::system_error& failure) {
    if (failure.code() == boost::asio::error::operation_aborted) throw;
  } catch (const std::exception&) {
  }
  co_return std::unexpected(lost);
}

boost::asio::awaitable<SpeechResult> SystemVoice::synthesize_with_secret(const provider::Settings& settings,
                                                                         std::string_view,
                                                                         std::string_view language,
                                                                         std::string_view text) const {
  co_return co_await synthesize(settings, language, text);
}

}  // namespace tovu::integrations::services::speech::system
