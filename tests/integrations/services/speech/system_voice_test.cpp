// The system voice with a stand-in for the native function.
#include "integrations/services/speech/system.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/runtime/runtime.h"
#include "base/wav.h"
#include "support/capture.h"

namespace tovu::integrations::services::speech::system {
namespace {

using provider::SpeechErrorKind;

// One recorded native call. The default language of -1 is neither of the flags these tests expect
// (1 for "en", 0 for the others), so a record that was never filled in cannot pass for a real one.
struct Call {
  std::string text;
  std::int32_t language = -1;
  std::int32_t capacity = 0;
};

// A native function that records its calls and answers `length`, writing a
// header of `form` ("WAVE" by default) when the length has room for it.
NativeSpeech fake(std::vector<Call>& calls, std::int32_t length, std::string form = "WAVE") {
  // The vector is held by reference, so it has to outlive the voice built from this function; the
  // tests declare `calls` before the voice for that reason. `length` and `form` are copied.
  return [&calls, length, form](const char* text, std::int32_t language, std::uint8_t* out, std::int32_t capacity) {
    calls.push_back({text, language, capacity});
    // The header takes 12 bytes: "RIFF" at 0, four size bytes left untouched, then the form at 8.
    // Lengths such as 0 or -1 write nothing. `form` must hold at least four characters, because
    // exactly four are copied.
    if (length >= 12) {
      std::memcpy(out, "RIFF", 4);
      std::memcpy(out + 8, form.data(), 4);
    }
    return length;
  };
}

// Runs one synthesis to its end on the calling thread with default settings. The settings are a
// local that lives until `block_on` returns, so the coroutine may refer to them throughout.
provider::SpeechResult speak(const SystemVoice& voice, std::string_view language, std::string_view text) {
  provider::Settings settings;
  return runtime::block_on(voice.synthesize(settings, language, text));
}

TEST(SystemVoice, EnglishFlagExactlyForEnAndTextUnchanged) {
  std::vector<Call> calls;
  const SystemVoice voice(fake(calls, 44));
  // Five languages fill calls 0 to 4, and the empty text below becomes call 5. Only the exact,
  // lower-case "en" sets the flag; "en-US" and "EN" do not.
  for (std::string_view language : {"en", "en-US", "EN", "zh", ""}) ASSERT_TRUE(speak(voice, language, "  hi"));
  ASSERT_TRUE(speak(voice, "en", ""));
  ASSERT_EQ(calls.size(), 6u);
  EXPECT_EQ(calls[0].language, 1);
  for (int i = 1; i < 5; ++i) EXPECT_EQ(calls[i].language, 0) << i;
  EXPECT_EQ(calls[0].text, "  hi");
  EXPECT_EQ(calls[5].text, "");
  // The output buffer is offered as 20 * 1024 * 1024 bytes, the same number that is the largest
  // accepted length in LengthAndFormChecks.
  EXPECT_EQ(calls[0].capacity, 20'971'520);
}

TEST(SystemVoice, EachSynthesisCountsAsSpeechUsage) {
  // The hook is process-wide, so the capture is created before the first synthesis and must still
  // be alive when the reports are read.
  testing::UsageCapture usage;
  std::vector<Call> calls;
  const SystemVoice voice(fake(calls, 44));
  ASSERT_TRUE(speak(voice, "zh", "你好，TOVU"));
  const SystemVoice broken(fake(calls, 0));
  ASSERT_FALSE(speak(broken, "zh", "没有声音"));  // a failed synthesis is not a use
  const auto reports = usage.reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].provider, "system");
  EXPECT_EQ(reports[0].kind, "tts");
  // Three Chinese characters (the comma is one of them) and four letters make 7; in UTF-8 the same
  // text would be 13 bytes.
  EXPECT_EQ(reports[0].input_chars, 7);  // Unicode scalars, not bytes
  EXPECT_EQ(reports[0].output_chars, 0);
}

// What came out of the two channels of a stream. The outer optional says whether anything was
// received at all; the inner value is then the feed pointer, or the result with its audio or
// error.
struct StreamOutcome {
  std::optional<std::shared_ptr<platform::speech::SampleFeed>> feed;
  std::optional<provider::SpeechResult> done;
};

// Receives the feed before the final result, the order in which the stream delivers them. `text`
// is taken by value so that the coroutine frame owns it, while `voice` is only referenced and must
// outlive the `block_on` call.
boost::asio::awaitable<StreamOutcome> stream_all(const SystemVoice& voice, std::string text) {
  auto streamed = voice.stream("zh", text);
  StreamOutcome out;
  out.feed = co_await streamed.feed.receive();
  out.done = co_await streamed.done.receive();
  co_return out;
}

// Streamed, the sound comes as samples first and then as the same WAV that
// `synthesize` answers, without counting a use (the caller counts it once
// the sound has started); a synthesis without sound gives no feed.
TEST(SystemVoice, StreamedSynthesisGivesTheSamplesThenTheWholeWav) {
  testing::UsageCapture usage;
  const std::vector<std::int16_t> pcm = {100, -200, 300, -400};
  const SystemVoice voice([&](const char*, std::int32_t, std::uint8_t* out, std::int32_t) {
    // Four 16-bit samples are 8 data bytes. They follow the 44-byte header, so the function
    // answers 44 + 8 = 52.
    wav::write_mono16_header(out, 16000, 8);
    std::memcpy(out + 44, pcm.data(), 8);
    return 52;
  });
  auto streamed = runtime::block_on(stream_all(voice, "你好"));
  ASSERT_TRUE(streamed.feed && *streamed.feed);
  const auto& feed = **streamed.feed;
  EXPECT_EQ(feed.sample_rate(), 16000);
  EXPECT_EQ(feed.frames(), 4u);
  EXPECT_TRUE(feed.complete());
  std::vector<float> samples(4);
  ASSERT_EQ(feed.read(0, samples.data(), 4), 4u);
  // Samples are scaled by 32768, so -400 becomes about -0.0122. Checking the last one also shows
  // that the order and the sign survive.
  EXPECT_FLOAT_EQ(samples[3], -400.0f / 32768.0f);
  ASSERT_TRUE(streamed.done && *streamed.done);
  // This calls the native function a second time with the same voice and compares every byte,
  // header included.
  EXPECT_EQ(**streamed.done, *speak(voice, "zh", "你好"));
  EXPECT_EQ(usage.reports().size(), 1u);  // the `speak` above only

  std::vector<Call> calls;
  const SystemVoice broken(fake(calls, 0));
  auto silent = runtime::block_on(stream_all(broken, "没有声音"));
  // Nothing arrives on the feed channel when the native function answers 0; the reason comes only
  // through `done`.
  EXPECT_FALSE(silent.feed.has_value());
  ASSERT_TRUE(silent.done && !*silent.done);
  EXPECT_EQ(silent.done->error().message, "系统语音不可用，请检查对应的语言包");
}

TEST(SystemVoice, LengthAndFormChecks) {
  struct Case {
    std::int32_t length;
    std::string form;
    std::string result;  // "ok" or the message
    SpeechErrorKind kind = SpeechErrorKind::Permanent;
  };
  // Lengths from 44 to 20'971'520 are accepted, both ends included, and one step outside either
  // end is refused. A wrong form is the only transient failure here; the length failures keep the
  // default kind, Permanent.
  const Case cases[] = {
      {44, "WAVE", "ok"},
      {20'971'520, "WAVE", "ok"},
      {43, "WAVE", "系统语音不可用，请检查对应的语言包"},
      {0, "WAVE", "系统语音不可用，请检查对应的语言包"},
      {-1, "WAVE", "系统语音不可用，请检查对应的语言包"},  // read as unsigned: far above the bound
      {20'971'521, "WAVE", "系统语音不可用，请检查对应的语言包"},
      {100, "AVI ", "系统未返回可用的 WAV 音频", SpeechErrorKind::Transient},
  };
  for (const Case& c : cases) {
    std::vector<Call> calls;
    const SystemVoice voice(fake(calls, c.length, c.form));
    auto audio = speak(voice, "zh", "你好");
    if (c.result == "ok") {
      ASSERT_TRUE(audio) << c.length;
      // The audio is cut to the length the native function answered, not left at the size of the
      // buffer.
      EXPECT_EQ(audio->size(), static_cast<std::size_t>(c.length));
      EXPECT_EQ(std::memcmp(audio->data(), "RIFF", 4), 0);
    } else {
      ASSERT_FALSE(audio) << c.length;
      EXPECT_EQ(audio.error().message, c.result) << c.length;
      EXPECT_EQ(audio.error().kind, c.kind) << c.length;
    }
  }
}

TEST(SystemVoice, NulInTextIsRefusedBeforeTheNativeCall) {
  std::vector<Call> calls;
  const SystemVoice voice(fake(calls, 44));
  // The explicit length of 3 keeps the NUL inside the view; built from the literal alone, the view
  // would end after "a".
  auto audio = speak(voice, "en", std::string_view("a\0b", 3));
  ASSERT_FALSE(audio);
  EXPECT_EQ(audio.error().message, "语音文本无效");
  EXPECT_EQ(audio.error().kind, SpeechErrorKind::Permanent);
  EXPECT_TRUE(calls.empty());
}

TEST(SystemVoice, LostBlockingWorkAndConnectionTest) {
  // The return type is spelled out because a body that only throws would be deduced as void and
  // would not fit the native signature.
  const SystemVoice throwing([](const char*, std::int32_t, std::uint8_t*, std::int32_t) -> std::int32_t {
    throw std::runtime_error("native crash");
  });
  // The exception does not leave `block_on`; it comes back as an error that may be retried.
  auto lost = speak(throwing, "zh", "x");
  ASSERT_FALSE(lost);
  EXPECT_EQ(lost.error().message, "系统语音任务已中断");
  EXPECT_EQ(lost.error().kind, SpeechErrorKind::Transient);

  std::vector<Call> calls;
  const SystemVoice voice(fake(calls, 512));
  provider::Settings settings;
  // The spoken text is fixed and the language is passed on, so "en" sets the flag as in a normal
  // synthesis. The message reports the byte count the fake answered.
  auto tested = runtime::block_on(voice.connection_test(settings, "ignored", "en"));
  ASSERT_TRUE(tested);
  EXPECT_EQ(*tested, "System voice returned valid MP3 audio (512 bytes)");
  EXPECT_EQ(calls.at(0).text, "TOVU connection test.");
  EXPECT_EQ(calls.at(0).language, 1);
  // The temporary voice lives until the end of the full expression, which covers the whole
  // `block_on` call.
  auto refused = runtime::block_on(SystemVoice(fake(calls, 0)).connection_test(settings, "", "zh"));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "系统语音不可用，请检查对应的语言包");
}

}  // namespace
}  // namespace tovu::integrations::services::speech::system
