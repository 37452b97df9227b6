// Speech audio decoded from memory: WAV first, then MP3 (libsndfile, with
// its mpg123 reader). The encoded bytes stay in memory and are decoded as
// the output asks for samples; only the total length is known in advance.
#ifndef TOVU_PLATFORM_SPEECH_SOUND_H_
#define TOVU_PLATFORM_SPEECH_SOUND_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace tovu::platform::speech {

enum class SoundFormat { wav, mp3 };

class Sound {
 public:
  // The bytes as WAV or, failing that, as MP3; nothing when they are neither.
  static std::optional<Sound> open(std::vector<std::uint8_t> bytes);
  // The bytes read in place as one format, for checks that keep no sound.
  static bool opens_as(std::span<const std::uint8_t> bytes, SoundFormat format);

  Sound(Sound&&) noexcept;
  Sound& operator=(Sound&&) noexcept;
  ~Sound();

  SoundFormat format() const;
  int channels() const;
  int sample_rate() const;
  // Whole length in milliseconds, when the decoder knows it.
  std::optional<std::uint64_t> duration_ms() const;
  // Reads up to `frames` interleaved float frames into `out`
  // (frames * channels values); 0 at the end.
  std::size_t read(float* out, std::size_t frames);

 private:
  struct State;
  explicit Sound(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace tovu::platform::speech

#endif  // TOVU_PLATFORM_SPEECH_SOUND_H_
