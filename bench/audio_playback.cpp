// From speech audio to the first sample given to the output: the audio
// player's share of the item-to-first-audio goal (300 ms), on the null
// output. `prepare_to_first_sample` hands ready WAV bytes to the player;
// `voice_to_first_sample` first synthesises one sentence with the system
// voice, as the delivery of a "speak" item does.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "TovuNative/speech.h"
#include "platform/speech/audio_player.h"
#include "platform/speech/null_backend.h"

namespace {

using tovu::platform::speech::AudioPlayer;
using tovu::platform::speech::NullBackend;

const std::string kSentence = "您好先生，您有一封来自项目组的新邮件，明天上午的评审会议改到下午三点。";

struct FirstSample {
  std::mutex mutex;
  std::condition_variable arrived;
  bool seen = false;
  void mark() {
    std::lock_guard lock(mutex);
    seen = true;
    arrived.notify_all();
  }
  void await_and_reset() {
    std::unique_lock lock(mutex);
    arrived.wait(lock, [&] { return seen; });
    seen = false;
  }
};

std::vector<std::uint8_t> speak(const std::string& text) {
  std::vector<std::uint8_t> out(20 * 1024 * 1024);
  const std::int32_t written = tovu_system_speech(text.c_str(), 0, out.data(), static_cast<std::int32_t>(out.size()));
  out.resize(written > 0 ? static_cast<std::size_t>(written) : 0);
  return out;
}

void run(benchmark::State& state, bool synthesize) {
  auto backend = std::make_shared<NullBackend>();
  FirstSample first;
  backend->on_first_samples([&] { first.mark(); });
  auto player = std::move(*AudioPlayer::create(backend));
  const auto ready = speak(kSentence);
  if (ready.empty()) {
    state.SkipWithError("no system voice");
    return;
  }
  for (auto _ : state) {
    auto audio = synthesize ? speak(kSentence) : ready;
    if (!player.prepare(std::move(audio), std::nullopt, 1.0f) || !player.resume(false)) {
      state.SkipWithError("playback refused");
      return;
    }
    first.await_and_reset();
    state.PauseTiming();
    (void)player.stop();
    state.ResumeTiming();
  }
  state.counters["wav_bytes"] = static_cast<double>(ready.size());
}

void prepare_to_first_sample(benchmark::State& state) { run(state, false); }
void voice_to_first_sample(benchmark::State& state) { run(state, true); }
BENCHMARK(prepare_to_first_sample)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(voice_to_first_sample)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
