// The system voice with a stand-in for the native function.
#include "integrations/services/speech/system.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/runtime/runtime.h"
#include "support/capture.h"

namespace tovu::integrations::services::speech::system {
namespace {

using provider::SpeechErrorKind;

struct Call {
  std::string text;
  std::int32_t language = -1;
  std::int32_t capacity = 0;
};

// A native function that records its calls and answers `length`, writing a
// header of `form` ("WAVE" by default) when the length has room for it.
NativeSpeech fake(std::vector<Call>& calls, std::int32_t length, std::string form = "WAVE") {
  return [&calls, length, form](const char* text, std::int32_t language, std::uint8_t* out, std::int32_t capacity) {
    calls.push_back({text, language, capacity});
    if (length >= 12) {
      std::memcpy(out, "RIFF", 4);
      std::memcpy(out + 8, form.data(), 4);
    }
    return length;
  };
}

provider::SpeechResult speak(const SystemVoice& voice, std::string_view language, std::string_view text) {
  provider::Settings settings;
  return runtime::block_on(voice.synthesize(settings, language, text));
}

TEST(SystemVoice, EnglishFlagExactlyForEnAndTextUnchanged) {
  std::vector<Call> calls;
  const SystemVoice voice(fake(calls, 44));
  for (std::string_view language : {"en", "en-US", "EN", "zh", ""}) ASSERT_TRUE(speak(voice, language, "  hi"));
  ASSERT_TRUE(speak(voice, "en", ""));
  ASSERT_EQ(calls.size(), 6u);
  EXPECT_EQ(calls[0].language, 1);
  for (int i = 1; i < 5; ++i) EXPECT_EQ(calls[i].language, 0) << i;
  EXPECT_EQ(calls[0].text, "  hi");
  EXPECT_EQ(calls[5].text, "");
  EXPECT_EQ(calls[0].capacity, 20'971'520);
}

TEST(SystemVoice, EachSynthesisCountsAsSpeechUsage) {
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
  EXPECT_EQ(reports[0].input_chars, 7);  // Unicode scalars, not bytes
  EXPECT_EQ(reports[0].output_chars, 0);
}

TEST(SystemVoice, LengthAndFormChecks) {
  struct Case {
    std::int32_t length;
    std::string form;
    std::string result;  // "ok" or the message
    SpeechErrorKind kind = SpeechErrorKind::Permanent;
  };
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
  auto audio = speak(voice, "en", std::string_view("a\0b", 3));
  ASSERT_FALSE(audio);
  EXPECT_EQ(audio.error().message, "语音文本无效");
  EXPECT_EQ(audio.error().kind, SpeechErrorKind::Permanent);
  EXPECT_TRUE(calls.empty());
}

TEST(SystemVoice, LostBlockingWorkAndConnectionTest) {
  const SystemVoice throwing([](const char*, std::int32_t, std::uint8_t*, std::int32_t) -> std::int32_t {
    throw std::runtime_error("native crash");
  });
  auto lost = speak(throwing, "zh", "x");
  ASSERT_FALSE(lost);
  EXPECT_EQ(lost.error().message, "系统语音任务已中断");
  EXPECT_EQ(lost.error().kind, SpeechErrorKind::Transient);

  std::vector<Call> calls;
  const SystemVoice voice(fake(calls, 512));
  provider::Settings settings;
  auto tested = runtime::block_on(voice.connection_test(settings, "ignored", "en"));
  ASSERT_TRUE(tested);
  EXPECT_EQ(*tested, "System voice returned valid MP3 audio (512 bytes)");
  EXPECT_EQ(calls.at(0).text, "TOVU connection test.");
  EXPECT_EQ(calls.at(0).language, 1);
  auto refused = runtime::block_on(SystemVoice(fake(calls, 0)).connection_test(settings, "", "zh"));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "系统语音不可用，请检查对应的语言包");
}

}  // namespace
}  // namespace tovu::integrations::services::speech::system
