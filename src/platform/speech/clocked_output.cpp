/*
 * Simulates playback by converting elapsed clock time into a number of due frames and reading that
 * many from the sound. It has no thread of its own: samples are consumed when a query or a pause
 * calls advance, so progress depends on being polled. One non-recursive mutex guards the state and
 * is held while on_first_samples runs, so that callback must not call back into the output.
 */
#include "platform/speech/clocked_output.h"

#include <algorithm>
#include <vector>

namespace tovu::platform::speech {

ClockedOutput::ClockedOutput(Sound sound, float volume, Clock clock, std::function<void()> on_first_samples)
    : sound_(std::move(sound)),
      clock_(std::move(clock)),
      on_first_samples_(std::move(on_first_samples)),
      volume_(volume) {}

void ClockedOutput::advance() {
  if (stopped_ || exhausted_) return;
  std::chrono::milliseconds played = played_;
  if (!paused_) played += clock_() - resumed_at_;
  // Computed from the total time played, so rounding does not add up: 1500 ms at 24000 Hz makes
  // 36000 frames due.
  const auto due = static_cast<std::uint64_t>(played.count()) * static_cast<std::uint64_t>(sound_.sample_rate()) / 1000;
  std::vector<float> scratch;
  while (consumed_frames_ < due) {
    // Bounds the scratch buffer: 10000 due frames are read as 4096, 4096 and 1808.
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(due - consumed_frames_, 4096));
    scratch.resize(want * static_cast<std::size_t>(sound_.channels()));
    const std::size_t got = sound_.read(scratch.data(), want);
    if (got > 0 && consumed_frames_ == 0 && on_first_samples_) on_first_samples_();
    consumed_frames_ += got;
    if (got < want) {
      // A streamed sound may only lag behind: it has ended at its feed's end.
      exhausted_ = sound_.at_end();
      break;
    }
  }
}

void ClockedOutput::set_paused(bool paused) {
  std::lock_guard lock(mutex_);
  if (paused == paused_) return;
  const auto now = clock_();
  if (paused) {
    // Must come before played_ is increased, or advance would count the stretch since the last
    // resume twice.
    advance();
    played_ += now - resumed_at_;
  } else {
    resumed_at_ = now;
  }
  paused_ = paused;
  if (!paused && consumed_frames_ == 0 && !exhausted_) {
    // The first samples go to the output as soon as it plays.
    std::vector<float> first(static_cast<std::size_t>(sound_.channels()));
    const std::size_t got = sound_.read(first.data(), 1);
    if (got == 0) exhausted_ = sound_.at_end();
    consumed_frames_ += got;
    if (got > 0 && on_first_samples_) on_first_samples_();
  }
}

void ClockedOutput::set_volume(float volume) {
  std::lock_guard lock(mutex_);
  volume_ = volume;
}

void ClockedOutput::stop() {
  std::lock_guard lock(mutex_);
  stopped_ = true;
}

std::size_t ClockedOutput::queued() {
  std::lock_guard lock(mutex_);
  advance();
  // Not a real count: 1 stands for any remainder, including a stream waiting for samples.
  return stopped_ || exhausted_ ? 0 : 1;
}

std::uint64_t ClockedOutput::position_ms() {
  std::lock_guard lock(mutex_);
  advance();
  return consumed_frames_ * 1000 / static_cast<std::uint64_t>(sound_.sample_rate());
}

bool ClockedOutput::paused() {
  std::lock_guard lock(mutex_);
  return paused_;
}
bool ClockedOutput::stopped() {
  std::lock_guard lock(mutex_);
  return stopped_;
}
float ClockedOutput::volume() {
  std::lock_guard lock(mutex_);
  return volume_;
}

}  // namespace tovu::platform::speech
