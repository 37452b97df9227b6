/*
 * Makes WAV speech with a blocking native function on the runtime's pool, either whole or block by
 * block. Both ways end in synthesize_blocking, which checks the native result. For streaming, the
 * block-wise function is wrapped to look like the whole one, and its blocks go into a feed as they
 * arrive. The awaited job returns the result of synthesize, while a streaming job answers two
 * one-shot channels: the feed at the first block, then the final result.
 */
#include "integrations/services/speech/system.h"

#include <boost/asio/error.hpp>
#include <boost/system/system_error.hpp>

#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

#include "TovuNative/speech.h"
#include "base/process/scheduling.h"
#include "base/runtime/runtime.h"
#include "base/text/utf8.h"
#include "base/wav.h"
#include "integrations/services/usage_hook.h"

namespace tovu::integrations::services::speech::system {

using provider::SpeechError;
using provider::SpeechResult;

SpeechResult synthesize_blocking(std::string text, bool english, const NativeSpeech& native) {
  // The native function gets a C string, which ends at the first NUL, so the rest of such a text
  // would be dropped silently.
  if (text.find('\0') != std::string::npos) return std::unexpected(SpeechError::permanent("语音文本无效"));
  // Left uninitialised: the native function writes only what it reports,
  // and only the written bytes are kept.
  const std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[provider::kMaxAudioBytes]);
  const std::int32_t written =
      native(text.c_str(), english ? 1 : 0, buffer.get(), static_cast<std::int32_t>(provider::kMaxAudioBytes));
  // The cast lets one range check cover negative results too: -1 becomes 4,294,967,295 and fails
  // the upper bound, while 0 fails the lower one.
  const auto length = static_cast<std::uint32_t>(written);
  if (length < wav::kHeaderBytes || length > provider::kMaxAudioBytes) {
    return std::unexpected(SpeechError::permanent("系统语音不可用，请检查对应的语言包"));
  }
  // The length check above guarantees that the twelve bytes read here were reported as written.
  if (std::memcmp(buffer.get(), "RIFF", 4) != 0 || std::memcmp(buffer.get() + 8, "WAVE", 4) != 0) {
    return std::unexpected(SpeechError::transient("系统未返回可用的 WAV 音频"));
  }
  return provider::Audio(buffer.get(), buffer.get() + length);
}

namespace {

// Carries the C++ callback through the native call's void pointer. It lives on the stack of
// native_blocks, so it is valid only during that call.
struct BlockContext {
  const Blocks* blocks;
};

// The two conventions are opposite: a Blocks answers true to go on, while the native side is given
// 0 to go on and 1 to stop.
int forward_block(const std::int16_t* samples, std::int32_t count, std::int32_t rate, void* context) {
  const Blocks& blocks = *static_cast<BlockContext*>(context)->blocks;
  return blocks(std::span<const std::int16_t>(samples, static_cast<std::size_t>(count)), rate) ? 0 : 1;
}

std::int32_t native_blocks(const char* text, std::int32_t language, std::uint8_t* out, std::int32_t capacity,
                           const Blocks& blocks) {
  BlockContext context{&blocks};
  return tovu_system_speech_blocks(text, language, out, capacity, &forward_block, &context);
}

// The stand-in's whole sound as one block, after it is made.
NativeSpeechBlocks in_one_block(NativeSpeech native) {
  return [native = std::move(native)](const char* text, std::int32_t language, std::uint8_t* out,
                                      std::int32_t capacity, const Blocks& blocks) -> std::int32_t {
    const std::int32_t written = native(text, language, out, capacity);
    // Errors and a bare header pass through without a block, so a streaming caller gets no feed
    // for them.
    if (written <= static_cast<std::int32_t>(wav::kHeaderBytes)) return written;
    std::uint32_t rate = 0;
    // A canonical WAV header holds the sample rate in the four bytes at offset 24.
    std::memcpy(&rate, out + 24, 4);
    // Two bytes make one sample: 1,044 bytes written give (1,044 - 44) / 2 = 500 samples, and an
    // odd last byte is left out.
    const auto count = static_cast<std::size_t>(written - static_cast<std::int32_t>(wav::kHeaderBytes)) / 2;
    std::vector<std::int16_t> samples(count);
    std::memcpy(samples.data(), out + wav::kHeaderBytes, count * 2);
    // Zero is below the header length, so synthesize_blocking turns a refused block into a
    // failure.
    if (!blocks(samples, static_cast<std::int32_t>(rate))) return 0;
    return written;
  };
}

}  // namespace

void count_usage(std::string_view text) {
  UsageReport usage;
  usage.provider = "system";
  usage.kind = "tts";
  usage.input_chars = static_cast<std::int64_t>(text::scalar_count(text));
  emit_usage(std::move(usage));
}

SystemVoice::SystemVoice() : native_(&tovu_system_speech), native_blocks_(&native_blocks) {}

// Members are initialised in declaration order, so native_ copies the function before
// native_blocks_ moves it away. Swapping the declarations would leave native_ empty.
SystemVoice::SystemVoice(NativeSpeech native) : native_(native), native_blocks_(in_one_block(std::move(native))) {}

// The empty function given to the constructor is never called, as both members are replaced before
// the voice is returned. native_blocks_ must take its copy before the lambda moves `native`.
std::shared_ptr<const SystemVoice> SystemVoice::in_blocks(NativeSpeechBlocks native) {
  auto voice = std::make_shared<SystemVoice>(NativeSpeech{});
  voice->native_blocks_ = native;
  voice->native_ = [native = std::move(native)](const char* text, std::int32_t language, std::uint8_t* out,
                                                std::int32_t capacity) {
    // A whole synthesis needs only the bytes in `out`, so every block is accepted and dropped.
    return native(text, language, out, capacity, [](std::span<const std::int16_t>, std::int32_t) { return true; });
  };
  return voice;
}

Streamed SystemVoice::stream(std::string_view language, std::string_view text) const {
  auto [feed_sender, feed_receiver] = runtime::make_oneshot<std::shared_ptr<platform::speech::SampleFeed>>();
  auto [done_sender, done_receiver] = runtime::make_oneshot<provider::SpeechResult>();
  Streamed streamed{std::move(feed_receiver), std::move(done_receiver)};
  runtime::Runtime* runtime = runtime::Runtime::current();
  if (runtime == nullptr) {
    done_sender.send(std::unexpected(SpeechError::transient(std::string(kSynthesisLost))));
    return streamed;
  }
  // The senders live in the job: a job dropped unstarted closes both, and
  // the caller hears the synthesis lost.
  auto job = [text = std::string(text), english = language == "en", native = native_blocks_,
              feed_sender = std::move(feed_sender), done_sender = std::move(done_sender)]() mutable {
    std::shared_ptr<platform::speech::SampleFeed> feed;
    // Once the first block is out, the rest of the sound (some milliseconds
    // of one core) is made as bulk work: on a busy machine the steps that
    // start the sound run first when they wake on this core.
    std::optional<process::Urgency> before;
    const Blocks blocks = [&](std::span<const std::int16_t> samples, std::int32_t rate) {
      if (!feed) {
        // The first block is appended before the feed is sent, so the receiver starts with those
        // samples already in it.
        feed = std::make_shared<platform::speech::SampleFeed>(rate);
        feed->append(samples);
        feed_sender.send(feed);
        before = process::set_thread_urgency(process::Urgency::bulk);
        return true;
      }
      // A block at another rate cannot join the sound: the synthesis stops.
      if (rate != feed->sample_rate()) return false;
      feed->append(samples);
      return true;
    };
    // Giving the block-wise call the plain signature puts streamed speech through the same checks
    // in synthesize_blocking. The captured references hold because the call ends within this job.
    const NativeSpeech whole = [&](const char* utterance, std::int32_t voice, std::uint8_t* out,
                                   std::int32_t capacity) { return native(utterance, voice, out, capacity, blocks); };
    provider::SpeechResult made = synthesize_blocking(std::move(text), english, whole);
    // The thread goes back to the pool, so its earlier urgency is restored for the next job.
    // `before` is empty when no block came.
    if (before) process::set_thread_urgency(*before);
    if (feed) feed->end(made.has_value());
    // When no block was made, dropping the sender closes the channel, so a caller waiting for the
    // feed is released before `done` is answered.
    feed_sender = {};
    done_sender.send(std::move(made));
  };
  runtime->post_blocking(std::move(job));
  return streamed;
}

boost::asio::awaitable<SpeechResult> SystemVoice::synthesize(const provider::Settings&, std::string_view language,
                                                             std::string_view text) const {
  const SpeechError lost = SpeechError::transient(std::string(kSynthesisLost));
  runtime::Runtime* runtime = runtime::Runtime::current();
  if (runtime == nullptr) co_return std::unexpected(lost);
  // The job takes its own copy of the text and this one remains for counting; both are made before
  // the suspension, so the caller's view is not read after it.
  const std::string counted(text);
  auto work = [text = std::string(text), english = language == "en", native = native_]() mutable {
    return synthesize_blocking(std::move(text), english, native);
  };
  try {
    SpeechResult made = co_await runtime->spawn_blocking(std::move(work));
    // Counted like the networked voices' syntheses, under its own provider.
    if (made) count_usage(counted);
    co_return made;
  } catch (const boost::system::system_error& failure) {
    // Cancellation goes on to the caller as an exception. Other standard exceptions from the job
    // end as kSynthesisLost.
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
