// Caption delivery on the program's one core and store with the fake
// session layer.
#include "app/scheduler/delivery/subtitle.h"

#include <chrono>
#include <functional>
#include <thread>

#include "app/core/playback/player.h"
#include "delivery_fixture.h"
#include "support/service_process.h"

namespace tovu::app::scheduler::delivery::subtitle {
namespace {

using namespace std::chrono_literals;
using testing::DeliveryTest;

// Tests share one core, so the constructor puts it into a known state, and tests that loop over
// cases call `clean` again at the top of each round.
class Captions : public DeliveryTest {
 protected:
  Captions() { clean(); }
  // The lock is held for as long as the returned value lives. Use it as a temporary or in a narrow
  // block, since the delivery under test needs the same state.
  auto runtime() { return core.runtime().lock_anyway(); }
  // The fixture's idle state with captions always shown.
  void clean() {
    // The two fields below are cleared here on top of what the fixture resets. The inner block
    // gives the runtime lock back before the settings are locked.
    reset_state();
    {
      auto state = runtime();
      state->paused_caption_job.reset();
      state->caption_time_picker.reset();
    }
    core.settings().lock_anyway()->caption_mode = "always";
  }
  template <class T>
  T run(boost::asio::awaitable<T> task) {
    return harness.run(std::move(task));
  }
  domain::model::settings::Settings settings() { return *core.settings().lock_anyway(); }
  void set_locked(bool locked) {
    json::Value snapshot = json::Value::object();
    snapshot["locked"] = locked;
    snapshot["output_muted"] = false;
    ui->set_snapshot(std::move(snapshot));
  }
  // A queued job of the local source, then shaped by `shape`.
  std::string make_job(std::function<void(Job&)> shape = {}, std::string text = "要说的话") {
    // Static, so ids stay distinct across the tests of one process, which write to the same store.
    static int counter = 0;
    Job job = job_of("caption-" + std::to_string(++counter), "speak", std::move(text));
    if (shape) shape(job);
    put(job);
    return job.id;
  }
  // This changes the stored row alone. A `Job` the test already holds keeps its old values, which
  // the "expired" case relies on.
  void edit(const std::string& id, std::function<void(Job&)> shape) {
    auto done = run(core.db().update_job(id, [shape](Job& job) -> Result<void> {
      shape(job);
      return {};
    }));
    EXPECT_TRUE(done) << done.error().message;
  }
  // One integer of a query on the store (0 for none).
  std::int64_t count(std::string sql) {
    auto value = run(core.db().call([sql](storage::db::Connection& connection) {
      return storage::db::query_nullable_integer(connection, sql, {});
    }));
    EXPECT_TRUE(value) << value.error().message;
    // The outer value is the query's success, the inner one a possible NULL. SUM over no rows
    // gives NULL, which becomes 0, so a "before" count works on an empty table too.
    return value && *value ? **value : 0;
  }
  // A queued job the user let through.
  Job granted_job(std::string text = "字幕内容") {
    const auto id = make_job({}, std::move(text));
    // The grant names one job by id, so a later job needs a grant of its own.
    runtime()->manual_grant = id;
    return stored(id);
  }
  Result<bool> show_now(Job job, CaptionTiming timing = {20ms, 100ms}) {
    return run(show(core, settings(), std::move(job), "纯字幕模式", timing));
  }
  // Shows the caption on a thread of its own until `during` has run.
  Result<bool> show_while(Job job, const std::function<void()>& during) {
    // Written by the delivery thread and read after `join`, so it needs no lock.
    Result<bool> shown = false;
    // The second time is 10s here against 100ms in `show_now`, so the caption is still up when
    // `during` acts on it. The job must be one that does get a caption, because the loop below
    // waits for the first one to appear.
    std::thread delivery([&] { shown = run(show(core, settings(), job, "纯字幕模式", {20ms, 10s})); });
    while (ui->captions().empty()) std::this_thread::sleep_for(5ms);
    during();
    delivery.join();
    return shown;
  }

  std::shared_ptr<testing::fakes::FakeNativeUi> ui = harness.ui;
};

TEST_F(Captions, ShownForItsTimeThenCompletedAndCounted) {
  // Other tests count captions in the same table, so the expectation is this number plus one, not
  // a fixed total.
  const auto before = count("SELECT SUM(requests) FROM usage_metrics WHERE provider='caption' AND kind='subtitle_only'");
  auto job = granted_job("五个字幕字");
  auto shown = show_now(job);
  ASSERT_TRUE(shown) << shown.error().message;
  EXPECT_TRUE(*shown);
  const auto captions = ui->captions();
  ASSERT_EQ(captions.size(), 1u);
  const auto& payload = captions[0];
  EXPECT_EQ(payload.id, job.id);
  EXPECT_EQ(payload.text, "五个字幕字");
  EXPECT_EQ(payload.notice, "纯字幕模式");
  EXPECT_TRUE(payload.subtitle_only);
  EXPECT_FALSE(payload.is_reminder);
  EXPECT_EQ(payload.duration_ms, 0u);
  EXPECT_EQ(ui->finished(), std::vector<std::string>{job.id});
  auto done = stored(job.id);
  EXPECT_EQ(done.status, "completed");
  EXPECT_EQ(done.delivery_mode, "subtitle_only");
  // Both marks are gone at the end: no caption is on screen, and the grant was used up by this
  // job.
  EXPECT_FALSE(runtime()->caption_job);
  EXPECT_FALSE(runtime()->manual_grant);
  EXPECT_EQ(count("SELECT SUM(requests) FROM usage_metrics WHERE provider='caption' AND kind='subtitle_only'"),
            before + 1);
}

// A caption is a playback run of its job, counted as one shown without
// sound; a muted replay's counts toward the job it replays.
TEST_F(Captions, AShownCaptionIsARunSeenWithoutSound) {
  auto job = granted_job();
  ASSERT_TRUE(show_now(job));
  // A failed read is reported and gives an empty history, so the comparisons that follow fail
  // plainly instead of reading a missing value.
  auto history = [this](const std::string& id) {
    auto read = run(core.db().job(id));
    EXPECT_TRUE(read) << read.error().message;
    return read ? read->playback_history : domain::model::jobs::PlaybackHistory{};
  };
  EXPECT_EQ(history(job.id).captions, 1u);
  EXPECT_EQ(history(job.id).successes, 0u);
  // A job shown directly is its own executor, so both ids are the same here.
  EXPECT_EQ(count("SELECT COUNT(*) FROM playback_runs WHERE job_id='" + job.id + "' AND executor_id='" + job.id + "'"), 1);

  core.settings().lock_anyway()->muted = true;
  auto replay = run(core.db().replay_job(job.id));
  ASSERT_TRUE(replay) << replay.error().message;
  // The first caption used up its grant and the replay is another job, so it is let through by its
  // own id.
  runtime()->manual_grant = replay->id;
  auto shown = show_now(stored(replay->id));
  ASSERT_TRUE(shown) << shown.error().message;
  EXPECT_TRUE(*shown);
  EXPECT_EQ(stored(replay->id).status, "completed");
  const auto after = history(job.id);
  EXPECT_EQ(after.captions, 2u);
  EXPECT_EQ(after.successes, 0u);
  EXPECT_FALSE(after.active_state);
  // Counted by `job_id` alone: one run from the first showing and one from the replay, which is
  // filed under the job it replays.
  EXPECT_EQ(count("SELECT COUNT(*) FROM playback_runs WHERE job_id='" + job.id + "'"), 2);
}

TEST_F(Captions, MutedCaptionsAreNotToldFinished) {
  core.settings().lock_anyway()->muted = true;
  auto job = granted_job();
  ASSERT_TRUE(show_now(job));
  const auto captions = ui->captions();
  ASSERT_EQ(captions.size(), 1u);
  // With sound on, a caption carries a duration of 0 and its end is told through `finished`.
  // Muted, it carries 1000 and no end is told, yet the job is completed all the same.
  EXPECT_EQ(captions[0].duration_ms, 1000u);
  EXPECT_TRUE(ui->finished().empty());
  EXPECT_EQ(stored(job.id).status, "completed");
}

TEST_F(Captions, NothingShownWhenTheConditionsChanged) {
  struct Case {
    const char* what;
    // Runs after the job was granted and the settings were copied, so it plays the part of a
    // change that comes between the decision to show and the showing.
    std::function<void(Job&)> before;
  };
  const Case cases[] = {
      {"locked", [this](Job&) { set_locked(true); }},
      {"no lock state", [this](Job&) { ui->set_snapshot(json::Value::object()); }},
      {"caption mode", [this](Job&) { core.settings().lock_anyway()->caption_mode = "only"; }},
      {"text changed", [](Job& job) { job.text = "另一段"; }},
      {"expired", [this](Job& job) { edit(job.id, [](Job& stored) { stored.expires_at = 1; }); }},
      {"paused", [this](Job&) { runtime()->paused = true; }},
  };
  for (const Case& c : cases) {
    // The case before left the session locked, the mode changed or playback paused, and any of
    // these would stop the next caption for the wrong reason.
    clean();
    auto job = granted_job();
    // Copied before the change on purpose. In the "caption mode" case `show` is handed "always"
    // while the core already says "only", so it has to look at the current settings. In the "text
    // changed" case it is the job handed in that differs from the stored row.
    auto snapshot = settings();
    c.before(job);
    auto shown = run(show(core, snapshot, job, "纯字幕模式", {20ms, 100ms}));
    ASSERT_TRUE(shown) << c.what;
    // Not showing is a normal outcome: the call succeeds with false, and the job stays queued for
    // another try.
    EXPECT_FALSE(*shown) << c.what;
    EXPECT_TRUE(ui->captions().empty()) << c.what;
    EXPECT_EQ(stored(job.id).status, "queued") << c.what;
  }
}

TEST_F(Captions, ARefusedPanelRequeuesTheJob) {
  ui->refuse_captions(true);
  auto job = granted_job();
  auto shown = show_now(job);
  ASSERT_TRUE(shown);
  EXPECT_FALSE(*shown);
  EXPECT_EQ(stored(job.id).status, "queued");
  // Unlike the cases where the caption was never tried, a refused panel leaves a wait reason on
  // the job.
  EXPECT_EQ(stored(job.id).wait_reason, "字幕展示被中断，等待恢复");
  EXPECT_FALSE(runtime()->caption_job);
}

// The output's pause returns only once the caption went down, so the
// caption's own end runs while the pause is still in the player.
class PauseAfterTheCaption final : public core::AudioOutput {
 public:
  PauseAfterTheCaption(std::shared_ptr<core::AudioOutput> inner, std::shared_ptr<testing::fakes::FakeNativeUi> ui)
      : inner_(std::move(inner)), ui_(std::move(ui)) {}
  void set_muted(bool muted) override { inner_->set_muted(muted); }
  bool muted() const override { return inner_->muted(); }
  void stop_now() override { inner_->stop_now(); }
  Result<void> prepare(std::vector<std::uint8_t> audio, std::optional<std::string> device, float volume) override {
    return inner_->prepare(std::move(audio), std::move(device), volume);
  }
  Result<void> resume(bool duck) override { return inner_->resume(duck); }
  Result<void> pause() override {
    // A caption that never goes down is reported as a failed expectation, and the pause still goes
    // on to the inner output.
    EXPECT_TRUE(testing::eventually([&] { return ui_->hides() > 0; }));
    return inner_->pause();
  }
  Result<void> stop() override { return inner_->stop(); }
  Result<core::AudioStatus> status() override { return inner_->status(); }

 private:
  std::shared_ptr<core::AudioOutput> inner_;
  std::shared_ptr<testing::fakes::FakeNativeUi> ui_;
};

// Whether the caption sees the pause before or after the player paused,
// it ends paused and is the caption a resume brings back.
TEST_F(Captions, PausedByTheUserDuringTheCaption) {
  for (bool late_player : {false, true}) {
    clean();
    // Installed in the second round only, so the first one runs with the plain fake player and its
    // pause can come back at once.
    if (late_player) harness.output->use(std::make_shared<PauseAfterTheCaption>(harness.fake_player, ui));
    auto job = granted_job();
    auto shown = show_while(job, [this] { ASSERT_TRUE(run(core::playback::player_action(core, "pause"))); });
    ASSERT_TRUE(shown);
    // True says the caption was on screen, not that the job was completed; the stored status tells
    // how it ended.
    EXPECT_TRUE(*shown);
    EXPECT_EQ(stored(job.id).status, "paused") << late_player;
    EXPECT_EQ(stored(job.id).wait_reason, "手动暂停") << late_player;
    EXPECT_EQ(runtime()->paused_caption_job, job.id) << late_player;
    EXPECT_GE(ui->hides(), 1);
    EXPECT_TRUE(ui->finished().empty());
  }
}

TEST_F(Captions, TakenOffScreenOrLockedDuringTheCaption) {
  for (int round = 0; round < 2; ++round) {
    clean();
    auto job = granted_job();
    // Both rounds act from outside while `show` is waiting: the first takes the caption's mark out
    // of the runtime state, the second changes the session snapshot. Either way the job goes back
    // to the queue with the same wait reason.
    auto shown = show_while(job, [this, round] {
      if (round == 0) {
        runtime()->caption_job.reset();  // a skip took it away
      } else {
        set_locked(true);
      }
    });
    ASSERT_TRUE(shown);
    EXPECT_TRUE(*shown);
    EXPECT_EQ(stored(job.id).status, "queued") << round;
    EXPECT_EQ(stored(job.id).wait_reason, "字幕展示被中断，等待恢复") << round;
    EXPECT_GE(ui->hides(), 1);
  }
}

TEST_F(Captions, FinishLeavesAnEndedJobAsItWas) {
  // The job starts as completed and without a wait reason, so a requeue by `finish` would show in
  // either field.
  const auto id = make_job([](Job& job) { job.status = "completed"; });
  run(finish(core, id));
  EXPECT_EQ(stored(id).status, "completed");
  EXPECT_FALSE(stored(id).wait_reason);
}

}  // namespace
}  // namespace tovu::app::scheduler::delivery::subtitle
