// The test core with a real audio player over the fake back end and the
// fake session layer; jobs made through the intake and shaped by edits.
#ifndef TOVU_TESTS_APP_CORE_PLAYBACK_PLAYBACK_FIXTURE_H_
#define TOVU_TESTS_APP_CORE_PLAYBACK_PLAYBACK_FIXTURE_H_

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "app/core/core.h"
#include "app/core/playback/job_action.h"
#include "app/core/player_output.h"
#include "domain/model/clock.h"
#include "storage/db/connection.h"
#include "support/audio_fixtures.h"
#include "support/fakes/audio_backend.h"
#include "support/fakes/native_ui.h"
#include "app/core/core_fixture.h"

namespace tovu::testing {

// Counts the player's blocking calls and passes them on.
class CountingOutput final : public app::core::AudioOutput {
 public:
  explicit CountingOutput(std::shared_ptr<app::core::PlayerOutput> inner) : inner_(std::move(inner)) {}
  void set_muted(bool muted) override { inner_->set_muted(muted); }
  bool muted() const override { return inner_->muted(); }
  void stop_now() override {
    ++stop_nows;
    inner_->stop_now();
  }
  Result<void> prepare(std::vector<std::uint8_t> audio, std::optional<std::string> device, float volume) override {
    return inner_->prepare(std::move(audio), std::move(device), volume);
  }
  Result<void> resume(bool duck) override { return inner_->resume(duck); }
  Result<void> stop() override {
    ++stops;
    return inner_->stop();
  }
  Result<void> pause() override {
    ++pauses;
    return inner_->pause();
  }
  Result<app::core::AudioStatus> status() override { return inner_->status(); }
  std::atomic<int> stops{0}, pauses{0}, stop_nows{0};

 private:
  std::shared_ptr<app::core::PlayerOutput> inner_;
};

class PlaybackTest : public ::testing::Test {
 public:
  using Job = domain::model::jobs::Job;

  static void SetUpTestSuite() {
    if (output) return;
    backend = std::make_shared<fakes::FakeAudioBackend>();
    backend->add_device("Speakers");
    auto player = platform::speech::AudioPlayer::create(backend);
    ASSERT_TRUE(player) << player.error().message;
    audio_player.emplace(*player);  // a clone on the same audio thread, for the tests' own look
    player_output = std::make_shared<app::core::PlayerOutput>(std::move(*player));
    output = std::make_shared<CountingOutput>(player_output);
    ui = std::make_shared<fakes::FakeNativeUi>();
    core().set_audio(output);
    core().set_native(ui);
  }

  void SetUp() override { reset(); }

  static void reset() {
    {
      auto runtime = core().runtime().lock_anyway();
      runtime->playback = {};
      runtime->caption_job.reset();
      runtime->paused_caption_job.reset();
      runtime->manual_grant.reset();
      runtime->granted_jobs.clear();
      runtime->paused = false;
      runtime->caption_time_picker.reset();
      runtime->presence.state = "present";
      runtime->presence.locked = false;
    }
    ui->reset();
    ui->refuse_captions(false);
    output->stops = 0;
    output->pauses = 0;
    output->stop_nows = 0;
  }

  static app::core::Core& core() { return CoreHarness::get().core(); }
  template <class T>
  static T run(boost::asio::awaitable<T> task) {
    return CoreHarness::get().run(std::move(task));
  }

  // A new job of the seeded webhook source, then shaped by `shape`.
  static std::string make_job(std::function<void(Job&)> shape = {}, std::string text = "要说的话") {
    static int counter = 0;
    auto source = run(core().db().source("seed-hook"));
    EXPECT_TRUE(source && *source);
    domain::model::jobs::Incoming item;
    item.text = text;
    auto stored = run(core().db().ingest({item, **source, "speak", "playback-" + std::to_string(++counter), 0}));
    EXPECT_TRUE(stored) << stored.error().message;
    if (shape) edit(stored->job.id, std::move(shape));
    return stored->job.id;
  }
  static void edit(const std::string& id, std::function<void(Job&)> shape) {
    auto done = run(core().db().update_job(id, [shape](Job& job) -> Result<void> {
      shape(job);
      return {};
    }));
    EXPECT_TRUE(done) << done.error().message;
  }
  static Job stored(const std::string& id) {
    auto job = run(core().db().job(id));
    EXPECT_TRUE(job) << job.error().message;
    return job ? *job : Job{};
  }
  static void set_current(const std::string& id) {
    auto runtime = core().runtime().lock_anyway();
    runtime->playback.job_id = id;
    runtime->playback.status = "playing";
  }
  static auto runtime() { return core().runtime().lock_anyway(); }
  static void set_locked(bool locked) {
    json::Value snapshot = json::Value::object();
    snapshot["locked"] = locked;
    snapshot["output_muted"] = false;
    ui->set_snapshot(std::move(snapshot));
  }
  // The job action's answer: "ok" or its text.
  static std::string act(const std::string& id, const std::string& action) {
    auto done = run(app::core::playback::job_action(core(), id, action));
    return done ? "ok" : done.error().message;
  }
  // One integer of a query on the store (0 for none).
  static std::int64_t count(std::string sql, std::string parameter = "") {
    auto value = run(core().db().call([sql, parameter](storage::db::Connection& connection) {
      if (parameter.empty()) return storage::db::query_nullable_integer(connection, sql, {});
      return storage::db::query_nullable_integer(connection, sql, {std::string_view(parameter)});
    }));
    EXPECT_TRUE(value) << value.error().message;
    return value && *value ? **value : 0;
  }

  // A sound prepared and playing on the fake output.
  static void start_sound() {
    ASSERT_TRUE(audio_player->prepare(wav_tone(2000), std::nullopt, 1.0f));
    ASSERT_TRUE(audio_player->resume(false));
  }

  static inline std::shared_ptr<fakes::FakeAudioBackend> backend;
  static inline std::optional<platform::speech::AudioPlayer> audio_player;
  static inline std::shared_ptr<app::core::PlayerOutput> player_output;
  static inline std::shared_ptr<CountingOutput> output;
  static inline std::shared_ptr<fakes::FakeNativeUi> ui;
};

}  // namespace tovu::testing

#endif  // TOVU_TESTS_APP_CORE_PLAYBACK_PLAYBACK_FIXTURE_H_
