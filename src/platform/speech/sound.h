// Speech audio decoded from memory: WAV first, then MP3 (libsndfile, with
// its mpg123 reader). The encoded bytes stay in memory and are decoded as
// the output asks for samples; only the total length is known in advance.
//
// Or samples that are still being made (a SampleFeed): the sound plays what
// has arrived, and its end is the feed's end.
#ifndef TOVU_PLATFORM_SPEECH_SOUND_H_
#define TOVU_PLATFORM_SPEECH_SOUND_H_

#include <cstdint>
#include <functional>
#include <mutex>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace tovu::platform::speech {

enum class SoundFormat { wav, mp3 };

// 16-bit mono samples appended while they play: the synthesis appends, the
// output reads, and the feed ends once, complete or cut short. Thread-safe.
class SampleFeed {
 public:
  explicit SampleFeed(int sample_rate) : rate_(sample_rate) {}

  int sample_rate() const { return rate_; }
  // Appending after the end is ignored.
  void append(std::span<const std::int16_t> samples);
  void end(bool complete);
  bool ended() const;
  bool complete() const;  // ended with every sample
  std::uint64_t frames() const;
  // Up to `count` samples from `from` on, as floats; what has arrived.
  std::size_t read(std::uint64_t from, float* out, std::size_t count) const;
  // Called after each append and at the end, on the appending thread
  // (never under the feed's lock); empty to stop. Clearing waits for a call
  // in progress, so the listener may go away afterwards.
  void listen(std::function<void()> listener);

 private:
  void notify();

  const int rate_;
  mutable std::mutex mutex_;
  std::vector<std::int16_t> samples_;  // guarded by mutex_
  bool ended_ = false;                 // guarded by mutex_
  bool complete_ = false;              // guarded by mutex_
  std::mutex listener_mutex_;
  std::function<void()> listener_;  // guarded by listener_mutex_
};

class Sound {
 public:
  // The bytes as WAV or, failing that, as MP3; nothing when they are neither.
  static std::optional<Sound> open(std::vector<std::uint8_t> bytes);
  // The bytes read in place as one format, for checks that keep no sound.
  static bool opens_as(std::span<const std::uint8_t> bytes, SoundFormat format);
  // The samples of `feed` as they arrive (reported as WAV).
  static Sound streamed(std::shared_ptr<SampleFeed> feed);

  Sound(Sound&&) noexcept;
  Sound& operator=(Sound&&) noexcept;
  ~Sound();

  SoundFormat format() const;
  int channels() const;
  int sample_rate() const;
  // Whole length in milliseconds, when the decoder knows it.
  std::optional<std::uint64_t> duration_ms() const;
  // Reads up to `frames` interleaved float frames into `out`
  // (frames * channels values); 0 at the end. A streamed sound gives what
  // has arrived, which may be less before its end.
  std::size_t read(float* out, std::size_t frames);
  // Nothing more will be read: the decoder's end, or the feed's end with
  // every sample read.
  bool at_end() const;
  // The feed of a streamed sound, else null.
  const std::shared_ptr<SampleFeed>& feed() const;

 private:
  struct State;
  explicit Sound(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace tovu::platform::speech

#endif  // TOVU_PLATFORM_SPEECH_SOUND_H_
