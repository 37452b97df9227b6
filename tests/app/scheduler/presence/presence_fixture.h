// One real core for the presence tests (temporary data directory, the
// headless native layer, a silent audio output that counts its stops) and
// the worker's sources as values the test sets: the snapshot, the
// permission report, the profile status, the speaker answer, both clocks.
// Each test starts from a fresh runtime state and empty job tables.
#ifndef TOVU_TESTS_APP_SCHEDULER_PRESENCE_PRESENCE_FIXTURE_H_
#define TOVU_TESTS_APP_SCHEDULER_PRESENCE_PRESENCE_FIXTURE_H_

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/core/core.h"
#include "app/scheduler/presence/worker.h"
#include "base/json/parse.h"
#include "domain/model/clock.h"
#include "domain/model/jobs/automation.h"
#include "storage/db/connection.h"
#include "storage/db/job_rows.h"
#include "storage/db/rows.h"
#include "support/core_data_dir.h"
#include "support/fakes/native_ui.h"
#include "support/source_record.h"
#include "support/started_core.h"

namespace tovu::testing {

// Gives the presence tests one started core for the whole process and a per-test layer that resets
// it. The PresenceTest constructor clears tables, settings and runtime state, then points the
// worker's sources at the fixture's own members. A test changes those members and calls
// pass_after, which moves both clocks and runs one pass to its end through the harness. Results
// are read back with state(), rows() and interruptions(), or from the counters. The harness
// outlives each test, so whatever a test puts into it must be undone by that constructor.
class StopCountingOutput final : public app::core::AudioOutput {
 public:
  void set_muted(bool muted) override { silent_.set_muted(muted); }
  bool muted() const override { return silent_.muted(); }
  // Not forwarded to silent_: the call only raises the counter. An ordinary stop() goes to silent_
  // and leaves the count alone.
  void stop_now() override { ++stop_nows; }
  Result<void> prepare(std::vector<std::uint8_t> audio, std::optional<std::string> device, float volume) override {
    return silent_.prepare(std::move(audio), std::move(device), volume);
  }
  Result<void> resume(bool duck) override { return silent_.resume(duck); }
  Result<void> pause() override { return silent_.pause(); }
  Result<void> stop() override { return silent_.stop(); }
  Result<app::core::AudioStatus> status() override { return silent_.status(); }
  // Atomic, so the core may raise it on one thread while the test reads it on another.
  std::atomic<int> stop_nows{0};

 private:
  app::core::SilentOutput silent_;
};

class PresenceHarness : public StartedCore {
 public:
  // Built on first use and never deleted, so the raw `this` held by the playback hook stays valid
  // until the process ends.
  static PresenceHarness& get() {
    static PresenceHarness* harness = new PresenceHarness();  // lives to the end
    return *harness;
  }
  std::shared_ptr<StopCountingOutput> audio = std::make_shared<StopCountingOutput>();
  std::shared_ptr<fakes::FakeNativeUi> ui = std::make_shared<fakes::FakeNativeUi>();

  // What the playback interruption was asked, and its next answer.
  std::mutex mutex;
  std::vector<std::string> interruptions;
  // While set, an interruption is still recorded but answers with this failure, until the next
  // test's constructor clears it.
  std::optional<std::string> interrupt_failure;

 private:
  PresenceHarness() {
    // Must come before core() is used below. The audio and ui members already exist here, because
    // default member initializers run before the constructor body.
    start(core_data_dir("tovu-presence", {}), audio, ui);
    app::core::SettingsHooks hooks;
    hooks.interrupt_playback = [this](std::string_view reason) -> Result<void> {
      // The hook can run on a core thread, so the list and the failure text are touched only under
      // the mutex.
      std::lock_guard lock(mutex);
      interruptions.emplace_back(reason);
      if (interrupt_failure) return fail(*interrupt_failure);
      return {};
    };
    core().set_settings_hooks(std::move(hooks));
  }
};

class PresenceTest : public ::testing::Test {
 protected:
  using Steady = std::chrono::steady_clock;
  using Runtime = app::core::runtime::Runtime;

  PresenceTest() : harness(PresenceHarness::get()), core(harness.core()) {
    // Only sources whose id starts with `t-` are removed, so a test that saves a source needs that
    // prefix or the row stays for later tests.
    sql("DELETE FROM jobs; DELETE FROM automations; DELETE FROM automation_dispatches; DELETE FROM automation_runs; "
        "DELETE FROM meta WHERE key IN ('backlog_pending','backlog_episode'); DELETE FROM sources WHERE id LIKE 't-%';");
    {
      // The inner block releases the settings lock before the runtime state is locked and
      // replaced.
      auto settings = core.settings().lock_anyway();
      settings->presence_enabled = true;
      settings->camera_assist_enabled = false;
      settings->idle_seconds = 60;
      settings->muted = false;
      settings->muted_until.reset();
      settings->output_language = "en";
      settings->output_device = "default";
      settings->require_headphones = false;
      settings->caption_mode = "off";
      settings->speech.provider = "system";
    }
    *core.runtime().lock_anyway() = Runtime();
    harness.audio->stop_nows = 0;
    {
      std::lock_guard lock(harness.mutex);
      harness.interruptions.clear();
      harness.interrupt_failure.reset();
    }
    harness.ui->reset();
    // Drops the check a previous test installed. Such a lambda may hold references to that test's
    // locals, which are gone by now.
    core.set_verification_unit({});

    // The lambdas read the members when called, not now, so a test may change `snapshot` or
    // `permissions` between passes and the next pass sees it.
    sources.snapshot = [this] { return snapshot; };
    sources.permissions = [this] { return permissions; };
    sources.profile_status = [this] { return profile; };
    sources.builtin_speaker = [this](const char* name) {
      speaker_asked.emplace_back(name);
      return speaker_answer;
    };
    sources.device_connected = [this](const std::string& name) {
      connected_asked.push_back(name);
      return true;
    };
    sources.forbid_sms_code_alerts = [this] { ++sms_forbidden; };
    sources.stop_camera = [this] { ++camera_stops; };
    sources.steady_now = [this] { return steady; };
    sources.wall_now = [this] { return wall; };
  }

  // The parse result is dereferenced unchecked, so the text must be valid JSON.
  static json::Value value(std::string_view text) { return *json::parse(text); }

  // A failed ASSERT leaves only this helper; the calling test carries on.
  void sql(const std::string& text) {
    auto done = core.db().call_blocking([&](storage::db::Connection& c) { return c.execute_batch(text); });
    ASSERT_TRUE(done) << done.error().message << " in: " << text;
  }
  // A failed read marks the test as failed and yields an empty list, so callers need no error
  // path.
  std::vector<std::string> rows(const std::string& query) {
    auto read = core.db().call_blocking([&](storage::db::Connection& c) -> Result<std::vector<std::string>> {
      auto statement = storage::db::Statement::prepare(c, query);
      if (!statement) return fail(std::move(statement.error()));
      return storage::db::text_rows(*statement);
    });
    EXPECT_TRUE(read) << read.error().message;
    return read ? *read : std::vector<std::string>{};
  }
  // No row and an empty first value both come back as an empty string.
  std::string one(const std::string& query) {
    auto all = rows(query);
    return all.empty() ? std::string() : all.front();
  }

  // One pass, `seconds` after the last one (both clocks move).
  app::scheduler::presence::PassOutcome pass_after(double seconds) {
    // Both clocks advance by this one step before the pass runs, so they cannot drift apart:
    // pass_after(56) adds 56 s to `steady` and 56,000 to `wall`, which counts milliseconds.
    const auto step = std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(seconds));
    steady += step;
    wall += std::chrono::duration_cast<std::chrono::milliseconds>(step).count();
    // `carried` is handed to each pass and so links it to the one before; a test that wants a
    // first pass again must reset it.
    return harness.run(app::scheduler::presence::pass(harness.shared(), sources, carried));
  }
  // Changes only the reported idle time, not the clocks. The worker compares the two, so choose
  // the value to fit the next pass_after.
  void idle(double seconds) { snapshot["idle_seconds"] = seconds; }

  // A rule for presence.returned: each return leaves a dispatch with its payload.
  void watch_returns() {
    domain::model::jobs::AutomationRule rule;
    rule.id = "returns";
    rule.name = "Returns";
    rule.trigger = "presence.returned";
    rule.enabled = true;
    rule.executable = "/usr/bin/true";
    rule.timeout_seconds = 30;
    auto saved = harness.run(core.db().save_rule(rule, std::nullopt, std::nullopt));
    ASSERT_TRUE(saved) << saved.error().message;
  }
  std::vector<std::string> returns() {
    // Ordering by rowid lists the dispatches in the order they were inserted.
    return rows("SELECT json_extract(payload_json,'$.data') FROM automation_dispatches ORDER BY rowid");
  }
  std::vector<std::string> interruptions() {
    std::lock_guard lock(harness.mutex);
    return harness.interruptions;
  }
  bool backlog_marked() { return one("SELECT value FROM meta WHERE key='backlog_pending'") == "true"; }
  // Returns a copy, so the lock is held only while copying and the expectations look at one
  // consistent state.
  Runtime state() { return *core.runtime().lock_anyway(); }

  // Declared before `core`, which is initialized from it; members are initialized in declaration
  // order.
  PresenceHarness& harness;
  app::core::Core& core;
  app::scheduler::presence::Sources sources;
  app::scheduler::presence::PassState carried;
  json::Value snapshot = value(R"({"locked":false,"idle_seconds":5})");
  json::Value permissions = value(R"({"camera":"authorized","accessibility":true,"input_monitoring":false})");
  // A number ends up as the count of identity samples, a failure as the identity storage error.
  Result<std::uint64_t> profile = 0;
  std::int32_t speaker_answer = 0;
  std::vector<std::string> speaker_asked;
  std::vector<std::string> connected_asked;
  int sms_forbidden = 0;
  int camera_stops = 0;
  Steady::time_point steady = Steady::now();
  std::int64_t wall = domain::model::now_ms();
};

}  // namespace tovu::testing

#endif  // TOVU_TESTS_APP_SCHEDULER_PRESENCE_PRESENCE_FIXTURE_H_
