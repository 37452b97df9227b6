// One real core for the delivery tests, started on a temporary data
// directory (real SQLite, real configuration files) with a fake native
// layer and an audio output the test can point at the fake back end (a
// clock the test moves) or at the null output (real time). The core holds
// a key for the OpenAI-compatible speech service (kSpeechKey), so a test
// may point that provider at a loopback server. Each test starts from an
// empty job table and an idle runtime in which the user is present and the
// system voice speaks.
#ifndef TOVU_TESTS_APP_SCHEDULER_DELIVERY_DELIVERY_FIXTURE_H_
#define TOVU_TESTS_APP_SCHEDULER_DELIVERY_DELIVERY_FIXTURE_H_

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include "app/core/core.h"
#include "app/core/player_output.h"
#include "app/host/core_options.h"
#include "app/scheduler/job_writes.h"
#include "base/runtime/runtime.h"
#include "domain/model/jobs/job.h"
#include "platform/speech/null_backend.h"
#include "storage/db/connection.h"
#include "storage/db/job_rows.h"
#include "storage/env_file/store.h"
#include "storage/paths.h"
#include "storage/private_files.h"
#include "support/core_data_dir.h"
#include "support/started_core.h"
#include "support/fakes/audio_backend.h"
#include "support/fakes/native_ui.h"

namespace tovu::testing {

// Delegates to the output the test chose.
class SwitchOutput final : public app::core::AudioOutput {
 public:
  void use(std::shared_ptr<app::core::AudioOutput> output) {
    std::lock_guard lock(mutex_);
    output_ = std::move(output);
  }
  void set_muted(bool muted) override { now()->set_muted(muted); }
  bool muted() const override { return now()->muted(); }
  void stop_now() override { now()->stop_now(); }
  Result<void> prepare(std::vector<std::uint8_t> audio, std::optional<std::string> device, float volume) override {
    ++prepares;
    return now()->prepare(std::move(audio), std::move(device), volume);
  }
  bool streams() const override { return now()->streams(); }
  Result<void> prepare_stream(std::shared_ptr<platform::speech::SampleFeed> feed, std::optional<std::string> device,
                              float volume) override {
    ++prepares;
    return now()->prepare_stream(std::move(feed), std::move(device), volume);
  }
  Result<void> resume(bool duck) override { return now()->resume(duck); }
  Result<void> pause() override {
    ++pauses;
    return now()->pause();
  }
  Result<void> stop() override { return now()->stop(); }
  Result<app::core::AudioStatus> status() override { return now()->status(); }

  std::atomic<int> prepares{0};
  std::atomic<int> pauses{0};

 private:
  std::shared_ptr<app::core::AudioOutput> now() const {
    std::lock_guard lock(mutex_);
    return output_;
  }
  mutable std::mutex mutex_;
  std::shared_ptr<app::core::AudioOutput> output_;
};

inline constexpr const char* kSpeechKey = "sk-delivery";

class DeliveryHarness : public StartedCore {
 public:
  static DeliveryHarness& get() {
    static DeliveryHarness* harness = new DeliveryHarness();  // lives to the end
    return *harness;
  }

  std::shared_ptr<fakes::FakeNativeUi> ui = std::make_shared<fakes::FakeNativeUi>();
  std::shared_ptr<SwitchOutput> output = std::make_shared<SwitchOutput>();
  std::shared_ptr<fakes::FakeAudioBackend> backend = std::make_shared<fakes::FakeAudioBackend>();
  std::shared_ptr<app::core::AudioOutput> fake_player;

 private:
  DeliveryHarness() {
    dir_ = core_data_dir("tovu-delivery", {{"TOVU_OPENAI_TTS_API_KEY", kSpeechKey}});
    backend->add_device("Speakers");
    auto player = platform::speech::AudioPlayer::create(backend);
    EXPECT_TRUE(player.has_value());
    fake_player = std::make_shared<app::core::PlayerOutput>(std::move(*player));
    output->use(fake_player);
    start(dir_, output, ui);
  }

  std::filesystem::path dir_;
};

class DeliveryTest : public ::testing::Test {
 protected:
  using Job = domain::model::jobs::Job;

  DeliveryTest() : harness(DeliveryHarness::get()), core(harness.core()) { reset_state(); }

  // An empty job table, no backlog, the user present, the system voice.
  void reset_state() {
    harness.output->use(harness.fake_player);
    harness.ui->reset();
    auto cleared = core.db().call_blocking([](storage::db::Connection& c) -> Result<void> {
      if (auto done = storage::db::execute(c, "DELETE FROM jobs"); !done) return done;
      // The search index goes with the jobs, as the store's own removals
      // take it (rows left behind would be taken for the next test's jobs).
      if (auto done = c.execute_batch("DELETE FROM jobs_fts; DELETE FROM jobs_fts_indexed;"
                                      "INSERT INTO jobs_fts_pairs(jobs_fts_pairs) VALUES('delete-all');");
          !done) {
        return done;
      }
      return storage::db::execute(c, "DELETE FROM meta WHERE key IN ('backlog_pending','backlog_episode','backlog_timeline')");
    });
    EXPECT_TRUE(cleared) << cleared.error().message;
    {
      auto settings = core.settings().lock_anyway();
      settings->presence_enabled = true;
      settings->quiet_schedule_enabled = false;
      settings->caption_mode = "off";
      settings->output_language = "zh";
      settings->muted = false;
      settings->muted_until.reset();
      settings->speech.provider = "system";
      settings->salutation = "先生";
      settings->speech.volume = 1.0f;
    }
    auto state = core.runtime().lock_anyway();
    state->presence.state = "present";
    state->presence.locked = false;
    state->presence.output_muted = false;
    state->muted = false;
    state->paused = false;
    state->playback = {};
    state->current_part.reset();
    state->manual_grant.reset();
    state->granted_jobs.clear();
    state->return_briefing.reset();
    state->caption_job.reset();
    state->tts_billing_blocked.reset();
    state->deliverable = false;
    state->welcome_token.reset();
  }

  // The OpenAI-compatible speech provider at `base_url` (a loopback server).
  void use_openai(const std::string& base_url) {
    auto settings = core.settings().lock_anyway();
    settings->speech.provider = "openai";
    settings->speech.openai.base_url = base_url;
    settings->speech.openai.reuse_summary_credentials = false;
    settings->speech.openai.credential_origin.reset();
  }

  void put(Job job) {
    auto written = core.db().call_blocking([&](storage::db::Connection& c) {
      return storage::db::transaction(c, [&] { return storage::db::write_job(c, job); });
    });
    ASSERT_TRUE(written) << written.error().message;
  }
  Job stored(const std::string& id) {
    auto job = core.db().call_blocking([&](storage::db::Connection& c) { return storage::db::job_from(c, id); });
    EXPECT_TRUE(job) << job.error().message;
    return job ? *job : Job{};
  }
  // A job of the built-in local source, ready now.
  Job job_of(std::string id, std::string kind, std::string text) {
    Job job;
    job.id = std::move(id);
    job.source_id = "local-ui";
    job.source_name = "手动播报";
    job.kind = std::move(kind);
    job.status = "queued";
    job.priority = "normal";
    job.sensitivity = "normal";
    job.text = std::move(text);
    job.created_at = 1;
    return job;
  }

  DeliveryHarness& harness;
  app::core::Core& core;
};

}  // namespace tovu::testing

#endif  // TOVU_TESTS_APP_SCHEDULER_DELIVERY_DELIVERY_FIXTURE_H_
