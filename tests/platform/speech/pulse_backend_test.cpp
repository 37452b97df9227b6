// The PulseAudio output on a private server: a sound is heard whole and has
// played out only after its last sample; a sound's stream is set up once
// the sound before it has played out (or closed), so the next sound of the
// same kind finds it ready, and it starts from its own beginning.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/speech/pulse_backend.h"
#include "platform/speech/sound.h"
#include "tests/native/desktop_servers.h"

namespace tovu::platform::speech {
namespace {

namespace desktop = tovu::testing::desktop;
using namespace std::chrono_literals;

constexpr int kRate = 22050;

// A streamed tone of `ms` milliseconds, whole.
Sound tone(int ms) {
  auto feed = std::make_shared<SampleFeed>(kRate);
  std::vector<std::int16_t> samples(static_cast<std::size_t>(kRate) * ms / 1000);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<std::int16_t>(8000 * std::sin(static_cast<double>(i) * 0.05));
  }
  feed->append(samples);
  feed->end(true);
  return Sound::streamed(feed);
}

// The server's sink inputs: "<index> <corked>" per line, in its order.
std::string sink_inputs(desktop::PulseServer& pulse) {
  std::istringstream listing(pulse.pactl({"list", "sink-inputs"}).output);
  std::string out;
  for (std::string line; std::getline(listing, line);) {
    if (line.starts_with("Sink Input #")) out += line.substr(12);
    const auto corked = line.find("Corked: ");
    if (corked != std::string::npos) out += " " + line.substr(corked + 8) + "\n";
  }
  return out;
}

// The state of the sink "speaker" ("RUNNING", "IDLE", "SUSPENDED").
std::string speaker_state(desktop::PulseServer& pulse) {
  std::istringstream listing(pulse.pactl({"list", "short", "sinks"}).output);
  for (std::string line; std::getline(listing, line);) {
    std::istringstream fields(line);
    std::string index, name, driver, spec, channels, rate, state;
    fields >> index >> name >> driver >> spec >> channels >> rate >> state;
    if (name == "speaker") return state;
  }
  return "";
}

bool within(std::chrono::milliseconds limit, const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

// A tone of `ms` milliseconds that arrives as the system voice makes it:
// its first block before the output opens, the rest in blocks afterwards.
struct GrowingTone {
  std::shared_ptr<SampleFeed> feed = std::make_shared<SampleFeed>(kRate);
  std::vector<std::int16_t> samples;
  explicit GrowingTone(int ms) : samples(static_cast<std::size_t>(kRate) * ms / 1000) {
    for (std::size_t i = 0; i < samples.size(); ++i) {
      samples[i] = static_cast<std::int16_t>(8000 * std::sin(static_cast<double>(i) * 0.05));
    }
    feed->append(std::span(samples).first(kBlock));
  }
  // The other blocks, one every `pause`.
  void make_the_rest(std::chrono::microseconds pause) {
    for (std::size_t at = kBlock; at < samples.size(); at += kBlock) {
      std::this_thread::sleep_for(pause);
      feed->append(std::span(samples).subspan(at, std::min(kBlock, samples.size() - at)));
    }
    feed->end(true);
  }
  static constexpr std::size_t kBlock = 1081;
};

// Milliseconds of the recorded 16-bit mono sound (at kRate) in which the
// tone is heard, in windows of 20 ms.
std::uint64_t heard_ms(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return 0;
  std::vector<std::int16_t> window(kRate / 50);
  std::uint64_t heard = 0;
  while (std::fread(window.data(), sizeof(std::int16_t), window.size(), file) == window.size()) {
    const auto loudest = std::max_element(window.begin(), window.end(), [](auto a, auto b) {
      return std::abs(a) < std::abs(b);
    });
    if (std::abs(*loudest) > 2000) heard += 20;
  }
  std::fclose(file);
  return heard;
}

// Streamed sounds, one after the other (the second on the stream set up as
// the first played out), are heard whole; each one's position runs while it
// plays, and each has played out only once its last sample has been heard,
// not when the server has passed its last sample on to the sink.
TEST(PulseOutput, StreamedSoundsAreHeardWholeAndPlayOutAfterTheirLastSample) {
  desktop::PulseServer pulse;
  ASSERT_TRUE(pulse.ready());
  auto backend = PulseBackend::connect();
  ASSERT_TRUE(backend) << backend.error().message;
  const std::string recording = ::testing::TempDir() + "/tovu-heard-" + std::to_string(::getpid()) + ".raw";
  auto recorder = pulse.client("/usr/bin/parec", {"-d", "speaker.monitor", "--raw", "--rate=22050", "--channels=1",
                                                  "--format=s16le", "--latency-msec=20", recording});
  ASSERT_TRUE(recorder);
  std::this_thread::sleep_for(300ms);

  constexpr int kToneMs = 3000;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    GrowingTone tone(kToneMs);
    auto output = (*backend)->open("speaker", Sound::streamed(tone.feed), 1.0f);
    ASSERT_TRUE(output) << output.error().message;
    std::thread synthesis([&] { tone.make_the_rest(200us); });
    (*output)->set_paused(false);
    const auto resumed = std::chrono::steady_clock::now();
    // The position runs with what the sink has taken (a null sink may take
    // nothing for a second or so after the start).
    std::this_thread::sleep_for(2500ms);
    const std::uint64_t position = (*output)->position_ms();
    EXPECT_GE(position, 600u);
    EXPECT_LE(position, 2700u);
    EXPECT_TRUE(within(10s, [&] { return (*output)->queued() == 0; }));
    const auto played_for =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - resumed);
    synthesis.join();
    // A null sink may start a sound up to its own latency (2 s) late, never
    // early.
    EXPECT_GE(played_for.count(), kToneMs);
    EXPECT_LE(played_for.count(), kToneMs + 3000);
    EXPECT_EQ((*output)->position_ms(), static_cast<std::uint64_t>(kToneMs));
    // Held, played out, while the next sound comes (as the audio thread
    // holds it).
    std::this_thread::sleep_for(500ms);
  }

  std::this_thread::sleep_for(300ms);
  recorder.reset();
  EXPECT_GE(heard_ms(recording), static_cast<std::uint64_t>(2 * kToneMs) * 95 / 100);
  std::remove(recording.c_str());
}

// Plays the output to its end; its position 150 ms after it was resumed.
std::uint64_t play_out(AudioOutput& output) {
  output.set_paused(false);
  std::this_thread::sleep_for(150ms);
  const std::uint64_t early = output.position_ms();
  EXPECT_TRUE(within(5s, [&] { return output.queued() == 0; }));
  return early;
}

TEST(PulseOutput, TheNextSoundTakesTheStreamSetUpAfterTheLastOneAndStartsAtItsOwnBeginning) {
  desktop::PulseServer pulse;
  ASSERT_TRUE(pulse.ready());
  auto backend = PulseBackend::connect();
  ASSERT_TRUE(backend) << backend.error().message;

  auto first = (*backend)->open("speaker", tone(600), 1.0f);
  ASSERT_TRUE(first) << first.error().message;
  EXPECT_EQ((*first)->position_ms(), 0u);
  EXPECT_LT(play_out(**first), 300u);
  // Played out and still held: the next sound's stream is already there
  // beside it, both corked.
  std::string held;
  EXPECT_TRUE(within(5s, [&] {
    held = sink_inputs(pulse);
    return std::count(held.begin(), held.end(), '\n') == 2 && held.find(" no\n") == std::string::npos;
  })) << held;
  first->reset();

  // One corked stream waits for the next sound, and the sink is left to rest.
  std::string spare;
  EXPECT_TRUE(within(5s, [&] {
    spare = sink_inputs(pulse);
    return spare.ends_with(" yes\n") && spare.find('\n') == spare.size() - 1;
  })) << spare;
  EXPECT_TRUE(within(5s, [&] { return speaker_state(pulse) != "RUNNING"; })) << speaker_state(pulse);

  // The second sound plays on that stream, from its own position 0.
  auto second = (*backend)->open("speaker", tone(300), 1.0f);
  ASSERT_TRUE(second) << second.error().message;
  EXPECT_EQ(sink_inputs(pulse), spare);
  EXPECT_EQ((*second)->position_ms(), 0u);
  EXPECT_LT(play_out(**second), 300u);
  EXPECT_TRUE(within(5s, [&] { return speaker_state(pulse) != "RUNNING"; })) << speaker_state(pulse);
  second->reset();

  // A sound for another device gets a stream there; the spare for the
  // speaker goes.
  auto other = (*backend)->open("other", tone(100), 1.0f);
  ASSERT_TRUE(other) << other.error().message;
  std::string inputs;
  EXPECT_TRUE(within(5s, [&] {
    inputs = sink_inputs(pulse);
    return std::count(inputs.begin(), inputs.end(), '\n') == 1;
  })) << inputs;
  EXPECT_NE(inputs, spare);
  (void)play_out(**other);
}

// The default output is the server's default sink, also after the user
// picks another one (and back), though it is not asked for every sound.
TEST(PulseBackend, TheDefaultOutputFollowsTheServersChoice) {
  desktop::PulseServer pulse;
  ASSERT_TRUE(pulse.ready());
  auto backend = PulseBackend::connect();
  ASSERT_TRUE(backend) << backend.error().message;
  const auto default_name = [&]() -> std::string {
    auto entry = (*backend)->default_output();
    return entry && entry->name ? *entry->name : "(none)";
  };
  EXPECT_EQ(default_name(), "speaker");
  EXPECT_EQ(default_name(), "speaker");
  for (const std::string chosen : {"other", "speaker", "other"}) {
    ASSERT_TRUE(pulse.pactl({"set-default-sink", chosen}).exit.success());
    EXPECT_TRUE(within(5s, [&] { return default_name() == chosen; })) << default_name();
  }
}

// A sound stopped in the middle: the next one starts at 0 on the stream
// set up as the stopped one closed, with nothing of it.
TEST(PulseOutput, ASoundAfterAStoppedOneStartsAtItsBeginning) {
  desktop::PulseServer pulse;
  ASSERT_TRUE(pulse.ready());
  auto backend = PulseBackend::connect();
  ASSERT_TRUE(backend) << backend.error().message;

  auto first = (*backend)->open("speaker", tone(2000), 1.0f);
  ASSERT_TRUE(first) << first.error().message;
  (*first)->set_paused(false);
  EXPECT_TRUE(within(5s, [&] { return (*first)->position_ms() >= 200; }));
  (*first)->stop();
  first->reset();

  auto second = (*backend)->open("speaker", tone(300), 1.0f);
  ASSERT_TRUE(second) << second.error().message;
  EXPECT_EQ((*second)->position_ms(), 0u);
  EXPECT_LT(play_out(**second), 300u);
}

}  // namespace
}  // namespace tovu::platform::speech
