// The system speech function with the real synthesiser.
#include "TovuNative/speech.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// WAV numbers are little-endian, so the loop starts at the highest byte: 01 00 01 00 gives
// 0x00010001. The caller makes sure that offset + 3 lies within the bytes.
std::uint32_t u32_at(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | bytes[offset + i];
  return value;
}

// Speaks `text` into a 20 MiB buffer; the WAV bytes, empty on 0.
std::vector<std::uint8_t> speak(const char* text, std::int32_t language, std::int32_t capacity = 20'971'520) {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(capacity));
  const std::int32_t written = tovu_system_speech(text, language, out.data(), capacity);
  EXPECT_GE(written, 0);
  // A negative answer has already recorded a failure; it is cut to empty like 0, so the size cast
  // stays in range.
  out.resize(written > 0 ? static_cast<std::size_t>(written) : 0);
  return out;
}

void expect_wav(const std::vector<std::uint8_t>& wav) {
  // An ASSERT, because the reads below would run past the end of a short result.
  ASSERT_GT(wav.size(), 44u + 2000);  // some audio, not just a header
  EXPECT_EQ(std::memcmp(wav.data(), "RIFF", 4), 0);
  // The RIFF size leaves out its own field and the tag before it, 8 bytes together.
  EXPECT_EQ(u32_at(wav, 4), wav.size() - 8);
  EXPECT_EQ(std::memcmp(wav.data() + 8, "WAVEfmt ", 8), 0);
  EXPECT_EQ(u32_at(wav, 20), 0x00010001u);  // PCM, mono
  const std::uint32_t rate = u32_at(wav, 24);
  EXPECT_GT(rate, 0u);
  // Bytes per second: one channel of two-byte samples.
  EXPECT_EQ(u32_at(wav, 28), rate * 2);
  // Two fields in one read: the low half is 2 bytes per frame, the high half 16 bits per sample.
  EXPECT_EQ(u32_at(wav, 32), 0x00100002u);
  EXPECT_EQ(std::memcmp(wav.data() + 36, "data", 4), 0);
  EXPECT_EQ(u32_at(wav, 40), wav.size() - 44);
}

TEST(SystemSpeech, SpeaksEnglishAndMandarinIntoWav) {
  expect_wav(speak("Your build finished.", 1));
  expect_wav(speak("你有一封新邮件。", 0));
  // Ill-formed UTF-8 is read as replacement characters, not refused.
  expect_wav(speak("caf\xC3 ok, done", 1));
}

std::int16_t first_sample(const std::vector<std::uint8_t>& wav) {
  return static_cast<std::int16_t>(wav[44] | wav[45] << 8);
}

// The synthesiser's lead-in of zero samples is left out of the sound, in
// the WAV and in the blocks alike.
TEST(SystemSpeech, TheSoundStartsWithTheVoice) {
  for (const auto& [text, language] : {std::pair{"Your build finished.", 1}, std::pair{"你有一封新邮件。", 0}}) {
    SCOPED_TRACE(text);
    const auto wav = speak(text, language);
    expect_wav(wav);
    EXPECT_NE(first_sample(wav), 0);

    std::vector<std::uint8_t> blocks;
    // Captures nothing, so that it converts to a plain function pointer; the collecting vector
    // comes in through `context` instead.
    auto collect = [](const std::int16_t* samples, std::int32_t count, std::int32_t, void* context) {
      auto& into = *static_cast<std::vector<std::uint8_t>*>(context);
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(samples);
      // `count` is in samples, and each is two bytes.
      into.insert(into.end(), bytes, bytes + count * 2);
      return 0;
    };
    std::vector<std::uint8_t> out(20'971'520);
    const std::int32_t written =
        tovu_system_speech_blocks(text, language, out.data(), static_cast<std::int32_t>(out.size()), collect, &blocks);
    // Must hold before the comparison below skips the 44-byte header.
    ASSERT_GT(written, 44);
    out.resize(static_cast<std::size_t>(written));
    ASSERT_FALSE(blocks.empty());
    // Either byte may be zero in a sample that is not, so the two are joined before the test.
    EXPECT_NE(blocks[0] | blocks[1], 0);
    // The blocks joined together are exactly the WAV's data, byte for byte.
    EXPECT_EQ(blocks, std::vector<std::uint8_t>(out.begin() + 44, out.end()));
  }
  // Punctuation alone is silence throughout, and keeps it.
  const auto silence = speak("。", 0);
  ASSERT_GT(silence.size(), 44u);
  EXPECT_EQ(u32_at(silence, 40), silence.size() - 44);
  EXPECT_TRUE(std::all_of(silence.begin() + 44, silence.end(), [](std::uint8_t byte) { return byte == 0; }));
}

TEST(SystemSpeech, NothingWhenTheAudioDoesNotFit) {
  // The fill pattern shows whether a refused call wrote anything.
  std::vector<std::uint8_t> out(1000, 0xAB);
  EXPECT_EQ(tovu_system_speech("A longer sentence than a thousand bytes of audio.", 1, out.data(), 1000), 0);
  EXPECT_EQ(out[0], 0xAB);  // untouched
  // One byte less than the header alone needs.
  EXPECT_EQ(tovu_system_speech("x", 1, out.data(), 43), 0);
  EXPECT_EQ(tovu_system_speech(nullptr, 1, out.data(), 1000), 0);
}

TEST(SystemSpeech, ConcurrentCallsTakeTurns) {
  // Sized before the threads start: each writes its own element, so no lock is needed and nothing
  // moves.
  std::vector<std::vector<std::uint8_t>> results(3);
  std::vector<std::thread> threads;
  for (int i = 0; i < 3; ++i) {
    // `i` is captured by value because the loop goes on changing it while the threads run.
    threads.emplace_back([&results, i] { results[i] = speak(i % 2 == 0 ? "one two three" : "一二三", i % 2 == 0 ? 1 : 0); });
  }
  for (auto& thread : threads) thread.join();
  for (const auto& wav : results) expect_wav(wav);
}

}  // namespace
