/*
 * Runs the voice preview against the shared harness core, with a scripted player and stub speech
 * callbacks in place of real synthesis and sound. speech_with ties one FakePlayer to the callbacks
 * that play uses, so a test can set how long the sound lasts and see whether it was stopped. A
 * preview heard to its end leaves a proof and a "sample_completed" mark in the core's database,
 * while a stopped one must leave the mark alone. The database outlives a single test, so a test
 * that reads the mark has to set its starting value first.
 */
#include "app/core/voice_preview.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "app/core/sources.h"
#include "core_fixture.h"
#include "storage/secrets/signatures.h"

namespace tovu::app::core::voice_preview {
namespace {

using testing::CoreHarness;

class FakePlayer : public PreviewPlayer {
 public:
  explicit FakePlayer(int polls_until_end) : polls_(polls_until_end) {}
  Result<void> prepare(std::vector<std::uint8_t> audio, std::string, float) override {
    prepared_ = !audio.empty();
    return {};
  }
  Result<void> resume(bool) override {
    // A promise can be set only once, so a second resume on the same player would throw; each test
    // makes its own player.
    started.set_value();
    return {};
  }
  void stop_now() override { stopped = true; }
  // Counts down one per poll: from 2 the first poll gives 1 and false, the second gives 0 and
  // true. A negative start fails the first condition, so the count never moves and the sound never
  // ends.
  Result<bool> finished() override { return polls_ >= 0 && --polls_ <= 0; }

  std::promise<void> started;
  std::atomic<bool> stopped{false};

 private:
  int polls_;
  bool prepared_ = false;
};

PreviewSpeech speech_with(std::shared_ptr<FakePlayer> player) {
  PreviewSpeech speech;
  // Hands back the speech settings it was given with a fixed secret, so the test can compute the
  // expected proof signature from the same two inputs.
  speech.resolve_credentials = [](const domain::model::settings::Settings& settings) {
    return Result<PreviewSpeech::Credentials>(PreviewSpeech::Credentials{settings.speech, "preview-secret"});
  };
  speech.synthesize = [](PreviewSpeech::Credentials, std::string,
                         std::string phrase) -> boost::asio::awaitable<Result<std::vector<std::uint8_t>>> {
    co_return std::vector<std::uint8_t>(phrase.begin(), phrase.end());
  };
  speech.new_player = [player] { return Result<std::shared_ptr<PreviewPlayer>>(player); };
  speech.screen_locked = [] { return false; };
  return speech;
}

TEST(VoicePreview, TargetsChooseTheVoiceAndThePhrase) {
  domain::model::settings::Settings settings;
  auto english = apply_target(settings, "lang_en");
  ASSERT_TRUE(english);
  EXPECT_EQ(english->second, "en");
  EXPECT_EQ(phrase_for(english->second), "Hello, this is TOVU.");
  EXPECT_EQ(phrase_for("zh"), "你好，我是 TOVU。");
  auto unsupported = apply_target(settings, "lang_fr");
  ASSERT_FALSE(unsupported);
  EXPECT_EQ(unsupported.error().message, kUnsupportedLanguage);
  // "lan" lacks the "lang_" prefix of the targets above, so it is refused as a site name, not as a
  // language.
  for (std::string_view site : {"lan", ""}) {
    auto refused = apply_target(settings, site);
    ASSERT_FALSE(refused) << site;
    EXPECT_EQ(refused.error().message, "Unknown MiniMax site");
  }
  EXPECT_EQ(stop(CoreHarness::get().core(), *uuid::generate_v4()), kStopped);  // no preview: nothing to stop
}

TEST(VoicePreview, APreviewHeardToTheEndIsAPassedVoiceTest) {
  auto& h = CoreHarness::get();
  auto player = std::make_shared<FakePlayer>(2);
  auto answer = h.run(play(h.core(), speech_with(player), *uuid::generate_v4(), "active"));
  ASSERT_TRUE(answer) << answer.error().message;
  EXPECT_EQ(*answer, kCompleted);
  const auto settings = *h.core().settings().lock_anyway();
  auto key = sources::voice_proof_key(settings);
  ASSERT_TRUE(key);
  auto proof = h.run(h.core().db().meta_value(*key));
  ASSERT_TRUE(proof && *proof);
  EXPECT_EQ(**proof, storage::secrets::voice_test_signature(settings.speech, "preview-secret"));
  EXPECT_EQ(h.run(h.core().db().meta_value("sample_completed")).value_or(std::nullopt),
            std::optional<std::string>("true"));
}

TEST(VoicePreview, AStopRequestEndsAPlayingPreviewWithoutAProof) {
  auto& h = CoreHarness::get();
  // An earlier test may have left "true" here; without the reset the last check could not tell
  // whether the stopped preview wrote the mark.
  ASSERT_TRUE(h.run(h.core().db().set_meta_value("sample_completed", "false")));
  auto player = std::make_shared<FakePlayer>(-1);  // never ends by itself
  auto started = player->started.get_future();
  const uuid::Uuid id = *uuid::generate_v4();
  std::promise<Result<std::string>> outcome;
  std::thread preview([&] {
    outcome.set_value(::tovu::runtime::block_on(h.runtime(), play(h.core(), speech_with(player), id, "lang_zh")));
  });
  // Waits for resume, so the stop request meets a preview that is already playing.
  started.wait();
  EXPECT_EQ(stop(h.core(), id), kStopped);
  preview.join();
  auto answer = outcome.get_future().get();
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error().message, kPreviewStopped);
  EXPECT_TRUE(player->stopped);
  EXPECT_EQ(h.run(h.core().db().meta_value("sample_completed")).value_or(std::nullopt),
            std::optional<std::string>("false"));
}

}  // namespace
}  // namespace tovu::app::core::voice_preview
