#include "platform/speech/audio_player.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <thread>

#include "TovuNative/speech.h"
#include "integrations/services/speech/system.h"
#include "platform/speech/audio_link.h"
#include "platform/speech/null_backend.h"
#include "support/audio_fixtures.h"
#include "support/fakes/audio_backend.h"

namespace tovu::platform::speech {
namespace {

using namespace std::chrono_literals;
using testing::fakes::FakeAudioBackend;

constexpr const char* kRevoked = "Prepared audio is missing or its playback authorization was revoked";

class AudioPlayerTest : public ::testing::Test {
 protected:
  AudioPlayerTest() {
    backend->add_device("Speakers");
    backend->add_device("Headphones");
  }
  AudioPlayer make(AudioTiming timing = {}) {
    auto player = AudioPlayer::create(backend, timing);
    EXPECT_TRUE(player.has_value());
    return std::move(*player);
  }
  std::string error_of(const Result<void>& result) { return result ? "ok" : result.error().message; }

  std::shared_ptr<FakeAudioBackend> backend = std::make_shared<FakeAudioBackend>();
  std::vector<std::uint8_t> second = testing::wav_tone(1000);
};

TEST_F(AudioPlayerTest, RefusesBadAudioAndVolumeWithoutTheWorker) {
  auto player = make();
  EXPECT_EQ(error_of(player.prepare({}, std::nullopt, 1.0f)), "Audio must contain between 1 byte and 20 MB");
  EXPECT_EQ(error_of(player.prepare(std::vector<std::uint8_t>(kMaxAudioBytes + 1, 0), std::nullopt, 1.0f)),
            "Audio must contain between 1 byte and 20 MB");
  for (const float volume : {1.0001f, -0.0001f, std::numeric_limits<float>::quiet_NaN(),
                             std::numeric_limits<float>::infinity()}) {
    EXPECT_EQ(error_of(player.prepare(second, std::nullopt, volume)), "Volume must be between 0 and 1") << volume;
  }
  EXPECT_EQ(backend->opens(), 0);
  EXPECT_EQ(player.generation(), 0u);
  EXPECT_EQ(error_of(player.prepare(second, std::nullopt, 0.0f)), "ok");
  EXPECT_EQ(error_of(player.prepare(second, std::nullopt, 1.0f)), "ok");
  // Exactly 20 MiB passes the handle (the worker then reads it as WAV).
  auto largest = testing::wav_tone(1000);
  largest.resize(kMaxAudioBytes, 0);
  EXPECT_EQ(error_of(player.prepare(std::move(largest), std::nullopt, 1.0f)), "ok");
}

TEST_F(AudioPlayerTest, SoundGoesFromPausedToPlayingToFinishedAndStaysFinished) {
  auto player = make();
  EXPECT_EQ(*player.status(), PlaybackStatus{});
  ASSERT_EQ(error_of(player.prepare(second, "Headphones", 0.5f)), "ok");
  auto status = *player.status();
  EXPECT_EQ(status.duration_ms, 1000u);
  EXPECT_TRUE(status.paused);
  EXPECT_FALSE(status.playing || status.finished);
  EXPECT_FLOAT_EQ(backend->last_output()->volume(), 0.5f);

  ASSERT_EQ(error_of(player.resume(false)), "ok");
  backend->advance(400ms);
  status = *player.status();
  EXPECT_TRUE(status.playing);
  EXPECT_GE(status.position_ms, 399u);
  EXPECT_LE(status.position_ms, 400u);

  ASSERT_EQ(error_of(player.pause()), "ok");
  backend->advance(5000ms);  // paused: nothing is played, and the device is still there
  status = *player.status();
  EXPECT_TRUE(status.paused);
  EXPECT_LE(status.position_ms, 400u);

  ASSERT_EQ(error_of(player.resume(false)), "ok");
  backend->advance(700ms);
  status = *player.status();
  EXPECT_TRUE(status.finished);
  EXPECT_FALSE(status.playing || status.paused);
  EXPECT_TRUE(player.status()->finished);

  ASSERT_EQ(error_of(player.stop()), "ok");
  EXPECT_EQ(*player.status(), PlaybackStatus{});
  EXPECT_EQ(backend->live_outputs(), 0);
}

// A sound still being made plays what has arrived and waits for the rest:
// it has played out only once its feed has ended and all of it was played,
// and only then is its length known.
TEST_F(AudioPlayerTest, StreamedSoundWaitsForItsFeedAndEndsWithIt) {
  auto player = make();
  auto feed = std::make_shared<SampleFeed>(1000);
  EXPECT_EQ(error_of(player.prepare_stream(feed, std::nullopt, 1.0f)), "Audio must contain between 1 byte and 20 MB");
  feed->append(std::vector<std::int16_t>(200, 1000));  // 200 ms
  ASSERT_EQ(error_of(player.prepare_stream(feed, std::nullopt, 1.0f)), "ok");
  ASSERT_EQ(error_of(player.resume(false)), "ok");
  backend->advance(500ms);  // past what has arrived: the sound waits
  auto status = *player.status();
  EXPECT_TRUE(status.playing);
  EXPECT_FALSE(status.finished);
  EXPECT_FALSE(status.duration_ms.has_value());
  EXPECT_EQ(status.position_ms, 200u);

  feed->append(std::vector<std::int16_t>(300, -1000));
  feed->end(true);
  feed->append(std::vector<std::int16_t>(100, 0));  // after the end: ignored
  EXPECT_EQ(feed->frames(), 500u);
  backend->advance(1ms);
  status = *player.status();
  EXPECT_EQ(status.duration_ms, 500u);
  EXPECT_EQ(status.position_ms, 500u);
  EXPECT_TRUE(status.finished);
}

// A feed cut short ends the sound with what arrived.
TEST_F(AudioPlayerTest, StreamedSoundCutShortEndsWithWhatArrived) {
  auto player = make();
  auto feed = std::make_shared<SampleFeed>(1000);
  feed->append(std::vector<std::int16_t>(100, 1000));
  ASSERT_EQ(error_of(player.prepare_stream(feed, std::nullopt, 1.0f)), "ok");
  ASSERT_EQ(error_of(player.resume(false)), "ok");
  backend->advance(50ms);
  EXPECT_FALSE(player.status()->finished);
  feed->end(false);
  EXPECT_FALSE(feed->complete());
  backend->advance(100ms);
  EXPECT_TRUE(player.status()->finished);
}

TEST_F(AudioPlayerTest, StopBeforeResumeRevokesAndAdvancesTheGenerationOnceMore) {
  auto player = make();
  ASSERT_EQ(error_of(player.prepare(second, std::nullopt, 1.0f)), "ok");
  ASSERT_EQ(error_of(player.stop()), "ok");
  const auto before = player.generation();
  EXPECT_EQ(error_of(player.resume(false)), kRevoked);
  EXPECT_EQ(player.generation(), before + 1);
}

TEST_F(AudioPlayerTest, SecondPrepareReleasesTheFirstAndResumeStartsIt) {
  auto player = make();
  ASSERT_EQ(error_of(player.prepare(testing::wav_tone(300), std::nullopt, 1.0f)), "ok");
  ASSERT_EQ(error_of(player.prepare(second, std::nullopt, 1.0f)), "ok");
  EXPECT_EQ(backend->live_outputs(), 1);
  ASSERT_EQ(error_of(player.resume(false)), "ok");
  EXPECT_EQ(player.status()->duration_ms, 1000u);
  EXPECT_TRUE(player.status()->playing);
}

TEST_F(AudioPlayerTest, MuteStopsPlaybackAndRefusesUntilCleared) {
  auto player = make();
  ASSERT_EQ(error_of(player.prepare(second, std::nullopt, 1.0f)), "ok");
  ASSERT_EQ(error_of(player.resume(false)), "ok");
  player.set_muted(true);
  EXPECT_EQ(*player.status(), PlaybackStatus{});  // the Stop was handled first
  EXPECT_EQ(error_of(player.resume(false)), "Audio playback is muted");
  EXPECT_EQ(error_of(player.prepare(second, std::nullopt, 1.0f)), "Audio playback is muted");
  player.set_muted(false);
  ASSERT_EQ(error_of(player.prepare(second, std::nullopt, 1.0f)), "ok");
  EXPECT_EQ(error_of(player.resume(false)), "ok");
}

TEST_F(AudioPlayerTest, MuteRacingResumeNeverLeavesSoundPlaying) {
  auto player = make();
  for (int round = 0; round < 50; ++round) {
    ASSERT_EQ(error_of(player.prepare(second, std::nullopt, 1.0f)), "ok");
    std::thread muter([&] { player.set_muted(true); });
    (void)player.resume(false);
    muter.join();
    EXPECT_FALSE(player.status()->playing) << round;
    player.set_muted(false);
  }
}

TEST_F(AudioPlayerTest, SlowWorkerAnswerIsRevokedAndDiscarded) {
  auto player = make(AudioTiming{.reply_wait = 100ms});
  backend->hold_open(true);
  const auto before = player.generation();
  EXPECT_EQ(error_of(player.prepare(second, std::nullopt, 1.0f)), "Audio worker did not respond");
  EXPECT_EQ(player.generation(), before + 2);
  backend->hold_open(false);
  EXPECT_EQ(*player.status(), PlaybackStatus{});  // the late success was dropped
  EXPECT_EQ(backend->live_outputs(), 0);
}

TEST_F(AudioPlayerTest, DeviceChoiceAnswersItsTexts) {
  auto player = make();
  EXPECT_EQ(error_of(player.prepare(second, " Speakers", 1.0f)), "Selected audio device is unavailable:  Speakers");
  EXPECT_EQ(error_of(player.prepare(second, "speakers", 1.0f)), "Selected audio device is unavailable: speakers");
  EXPECT_EQ(error_of(player.prepare(second, "Headphones", 1.0f)), "ok");
  EXPECT_EQ(error_of(player.prepare({1, 2, 3}, std::nullopt, 1.0f)), "Speech provider returned invalid MP3 or WAV audio");
  backend->fail_enumeration(true);
  EXPECT_EQ(error_of(player.prepare(second, "Headphones", 1.0f)),
            "A backend-specific error has occurred: enumeration refused");
  EXPECT_EQ(error_of(player.prepare(second, "default", 1.0f)), "ok");  // the default needs no list
  backend->set_default(std::nullopt);
  EXPECT_EQ(error_of(player.prepare(second, "", 1.0f)), "No output audio device is available");
  EXPECT_EQ(backend->live_outputs(), 0);  // a failed prepare released the held sound
}

TEST_F(AudioPlayerTest, DeviceCheckRunsEveryTwoSecondsAndStopsALostSound) {
  auto player = make();
  ASSERT_EQ(error_of(player.prepare(testing::wav_tone(10000), std::nullopt, 1.0f)), "ok");  // default: Speakers
  ASSERT_EQ(error_of(player.resume(false)), "ok");
  const int enumerations = backend->enumerations();
  backend->advance(2000ms);
  ASSERT_TRUE(player.status().has_value());
  ASSERT_TRUE(player.status().has_value());
  EXPECT_EQ(backend->enumerations(), enumerations + 1);

  // Unplugging the default switches the system's default; the sound's own
  // device is still the one checked.
  backend->unplug("Speakers");
  backend->advance(1999ms);
  EXPECT_TRUE(player.status()->playing);
  backend->advance(1ms);
  const auto before = player.generation();
  auto lost = player.status();
  ASSERT_FALSE(lost.has_value());
  EXPECT_EQ(lost.error().message, "device_disconnected: Selected audio output is no longer available: Speakers");
  EXPECT_EQ(player.generation(), before + 1);
  EXPECT_EQ(error_of(player.resume(false)), kRevoked);
  EXPECT_EQ(backend->live_outputs(), 0);
}

TEST_F(AudioPlayerTest, DeviceCheckFailuresHaveTheirCodes) {
  struct Case {
    bool fail_enumeration;
    std::string expected;
  };
  for (const Case& each : {Case{true, "device_check_failed: Could not enumerate audio outputs"},
                           Case{false, "device_check_failed: Could not verify the selected audio output"}}) {
    auto fresh = std::make_shared<FakeAudioBackend>();
    fresh->add_device("Speakers");
    auto player = std::move(*AudioPlayer::create(fresh));
    ASSERT_EQ(error_of(player.prepare(second, "Speakers", 1.0f)), "ok");
    fresh->unplug("Speakers");
    fresh->add_device(std::nullopt);
    fresh->fail_enumeration(each.fail_enumeration);
    fresh->advance(2000ms);
    auto status = player.status();
    ASSERT_FALSE(status.has_value());
    EXPECT_EQ(status.error().message, each.expected);
  }
}

TEST_F(AudioPlayerTest, DuckingEndsAtPauseAndWhenTheSoundPlaysOut) {
  auto player = make();
  ASSERT_EQ(error_of(player.prepare(second, std::nullopt, 1.0f)), "ok");
  ASSERT_EQ(error_of(player.resume(true)), "ok");
  EXPECT_EQ(backend->ducks(), 1);
  ASSERT_EQ(error_of(player.pause()), "ok");
  EXPECT_FALSE(backend->ducked().has_value());
  ASSERT_EQ(error_of(player.resume(true)), "ok");
  EXPECT_EQ(backend->ducks(), 2);
  backend->advance(1500ms);
  EXPECT_TRUE(player.status()->finished);
  // The worker's loop ends ducking before it handles the next command.
  EXPECT_TRUE(player.status()->finished);
  EXPECT_FALSE(backend->ducked().has_value());
  EXPECT_EQ(backend->unducks(), 2);
  ASSERT_EQ(error_of(player.resume(true)), "ok");  // nothing queued: no duck
  EXPECT_EQ(backend->ducks(), 2);
}

// The worker on its own, to send commands the handle would not.
TEST_F(AudioPlayerTest, LateStopSparesANewerSoundAndStalePrepareSparesThePlayingOne) {
  auto queue = std::make_shared<detail::CommandQueue>();
  auto shared = std::make_shared<detail::PlayerShared>();
  shared->backend = backend;
  std::thread worker([&] { detail::audio_worker(queue, shared); });
  const auto send = [&](auto command) {
    auto slot = std::make_shared<detail::ReplySlot<Result<void>>>();
    command.reply = detail::ReplySender<Result<void>>(slot);
    queue->push(std::move(command));
    return *detail::wait_reply(*slot, 5000ms);
  };
  shared->generation = 5;
  ASSERT_TRUE(send(detail::PrepareCommand{second, std::nullopt, 5, 1.0f, {}}));
  ASSERT_TRUE(send(detail::ResumeCommand{5, false, {}}));
  auto stale = send(detail::PrepareCommand{second, std::nullopt, 4, 1.0f, {}});
  EXPECT_EQ(stale.error().message, "Audio playback request was cancelled");
  ASSERT_TRUE(send(detail::StopCommand{4, {}}));
  EXPECT_EQ(backend->live_outputs(), 1);
  EXPECT_FALSE(backend->last_output()->paused());
  ASSERT_TRUE(send(detail::StopCommand{5, {}}));
  EXPECT_EQ(backend->live_outputs(), 0);
  queue->close();
  worker.join();
}

TEST_F(AudioPlayerTest, ClosingEveryHandleSilencesTheSoundAndEndsTheThread) {
  {
    auto player = make();
    auto clone = player;
    ASSERT_EQ(error_of(clone.prepare(second, std::nullopt, 1.0f)), "ok");
    ASSERT_EQ(error_of(player.resume(false)), "ok");
  }
  // The detached thread ends on its own; wait for its release.
  for (int i = 0; i < 500 && backend->live_outputs() > 0; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(backend->live_outputs(), 0);
}

TEST_F(AudioPlayerTest, DeviceListHasEachNameOnceAndMarksTheDefault) {
  backend->add_device("Speakers");
  backend->set_default("Headphones");
  auto list = devices(*backend);
  ASSERT_TRUE(list.has_value());
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ(to_json((*list)[0]).dump(), R"({"id":"Speakers","name":"Speakers","is_default":false})");
  EXPECT_TRUE((*list)[1].is_default);
  backend->add_device(std::nullopt);
  EXPECT_FALSE(devices(*backend).has_value());
  backend->fail_enumeration(true);
  EXPECT_EQ(devices(*backend).error().message, "A backend-specific error has occurred: enumeration refused");
}

TEST_F(AudioPlayerTest, ConnectedOutputComparesNamesByteForByte) {
  const int before = backend->enumerations();
  EXPECT_TRUE(output_device_connected(*backend, "  "));
  EXPECT_TRUE(output_device_connected(*backend, "default"));
  EXPECT_EQ(backend->enumerations(), before);
  EXPECT_TRUE(output_device_connected(*backend, "Speakers"));
  EXPECT_FALSE(output_device_connected(*backend, " Speakers"));
  backend->fail_enumeration(true);
  EXPECT_FALSE(output_device_connected(*backend, "Speakers"));
}

TEST(NullOutputTest, PlaysMp3AndWavAtTheRealRate) {
  auto backend = std::make_shared<NullBackend>();
  auto player = std::move(*AudioPlayer::create(backend));
  EXPECT_EQ(devices(*backend)->at(0), (OutputDevice{kNullOutputName, kNullOutputName, true}));
  auto mp3 = testing::mp3_tone(300);
  ASSERT_FALSE(mp3.empty());
  for (auto audio : {mp3, testing::wav_tone(200)}) {
    ASSERT_TRUE(player.prepare(audio, std::nullopt, 1.0f).has_value());
    ASSERT_TRUE(player.resume(true).has_value());
    auto status = *player.status();
    EXPECT_TRUE(status.playing);
    EXPECT_LT(status.position_ms, 200u);
  }
}

}  // namespace
}  // namespace tovu::platform::speech

namespace tovu::platform::speech {
namespace {

TEST(NullOutputTest, PlaysTheSystemVoiceThroughTheSystemBackend) {
  auto spoken = integrations::services::speech::system::synthesize_blocking("Hello from the system voice.", true,
                                                                             &tovu_system_speech);
  ASSERT_TRUE(spoken.has_value()) << spoken.error().message;
  auto player = AudioPlayer::create();
  ASSERT_TRUE(player.has_value());
  ASSERT_TRUE(player->prepare(*spoken, "default", 1.0f).has_value());
  auto status = *player->status();
  EXPECT_TRUE(status.paused);
  ASSERT_TRUE(status.duration_ms.has_value());
  EXPECT_GT(*status.duration_ms, 500u);
  ASSERT_TRUE(player->resume(false).has_value());
  EXPECT_TRUE(player->status()->playing);
  ASSERT_TRUE(player->stop().has_value());
  EXPECT_EQ(*player->status(), PlaybackStatus{});
}

}  // namespace
}  // namespace tovu::platform::speech
