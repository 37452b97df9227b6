// One real core for the background worker tests, started on a temporary
// data directory (real SQLite, real configuration files) with a summary
// key, the headless native layer and the null audio output. Each test
// starts from empty job, event and batch tables, with the summary service
// pointed at the test's chat fake.
#ifndef TOVU_TESTS_APP_SCHEDULER_WORKER_FIXTURE_H_
#define TOVU_TESTS_APP_SCHEDULER_WORKER_FIXTURE_H_

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "app/core/core.h"
#include "app/core/player_output.h"
#include "app/host/core_options.h"
#include "app/scheduler/summary/attempt.h"
#include "app/scheduler/timing.h"
#include "base/json/parse.h"
#include "base/runtime/runtime.h"
#include "domain/model/clock.h"
#include "domain/model/jobs/event_record.h"
#include "domain/model/jobs/job.h"
#include "domain/model/jobs/source.h"
#include "platform/speech/null_backend.h"
#include "storage/db/connection.h"
#include "storage/db/job_rows.h"
#include "support/core_data_dir.h"
#include "support/started_core.h"
#include "support/fakes/chat_fake.h"
#include "support/fakes/native_ui.h"
#include "support/source_record.h"

namespace tovu::testing {

// WorkerHarness writes it into the data directory's environment values, so the core starts with a
// summary credential.
inline constexpr const char* kSummaryKey = "sk-workers-0123456789";

// The core is started once per process and shared by the tests that use it. Whatever a test leaves
// in the database, the settings or the runtime state is therefore still there for the next one,
// until the WorkerTest constructor resets it.
class WorkerHarness : public StartedCore {
 public:
  // The first caller builds and starts the core; later calls return the same one. The private
  // constructor keeps a second from being made.
  static WorkerHarness& get() {
    // Held by a pointer that is not deleted, so the core's destructor does not run among those of
    // other static objects at exit.
    static WorkerHarness* harness = new WorkerHarness();  // lives to the end
    return *harness;
  }

 private:
  WorkerHarness() {
    dir_ = core_data_dir("tovu-workers", {{"TOVU_SUMMARY_API_KEY", kSummaryKey}});
    auto player = platform::speech::AudioPlayer::create(std::make_shared<platform::speech::NullBackend>());
    EXPECT_TRUE(player.has_value());
    start(dir_, std::make_shared<app::core::PlayerOutput>(std::move(*player)), std::make_shared<fakes::FakeNativeUi>());
  }

  std::filesystem::path dir_;
};

// The constructor does the whole reset, so a test class built on this one can store its own
// sources in its constructor. The helpers write through the core's database, past the services a
// user's action would go through, which lets a test set up states directly.
class WorkerTest : public ::testing::Test {
 protected:
  using Job = domain::model::jobs::Job;

  WorkerTest() : harness(WorkerHarness::get()), core(harness.core()) {
    // Keeps proxy settings of the machine from catching the requests meant for the chat fake.
    fakes::clear_proxy_environment();
    // Only sources with an id beginning "t-" are removed, as the core's other sources must stay. A
    // test source therefore needs that prefix, or it would carry over into the next test.
    sql("DELETE FROM jobs; DELETE FROM events; DELETE FROM external_batches; DELETE FROM briefing_members; "
        "DELETE FROM meta WHERE key IN ('backlog_pending','backlog_episode'); DELETE FROM sources WHERE id "
        "LIKE 't-%';");
    // The core outlives each test, so the settings that matter here are written again every time
    // rather than left to their defaults. This guard lives to the end of the constructor, so the
    // runtime lock below is taken while the settings are still locked.
    auto settings = core.settings().lock_anyway();
    settings->output_language = "zh";
    settings->summary.base_url = chat.base_url();
    settings->summary.model = "m";
    settings->summary.style = "standard";
    settings->summary.context_tokens = 16384;
    settings->summary.fallback_enabled = false;
    settings->summary.credential_origin.reset();
    settings->speech.provider = "system";
    settings->presence_enabled = true;
    settings->quiet_schedule_enabled = false;
    settings->muted = false;
    settings->muted_until.reset();
    settings->caption_mode = "off";
    settings->retention_days = 7;
    // Muting is kept both in the settings and in the runtime state, so it has to be cleared in
    // both.
    auto state = core.runtime().lock_anyway();
    state->presence.state = "present";
    state->presence.locked = false;
    state->muted = false;
    state->paused = false;
  }

  // Takes several statements separated by semicolons. The ASSERT leaves only this helper: the
  // failure is recorded, but the calling test goes on.
  void sql(const std::string& text) {
    auto done = core.db().call_blocking([&](storage::db::Connection& c) { return c.execute_batch(text); });
    ASSERT_TRUE(done) << done.error().message << " in: " << text;
  }
  // A source with summaries on (or off), saved through the source store.
  domain::model::jobs::Source source(const std::string& id, const std::string& kind = "webhook",
                                     bool summaries = true, std::string_view config = "{}") {
    domain::model::jobs::Source made = source_record(id, kind, "Source " + id);
    made.summary_enabled = summaries;
    // The result is used unchecked, so `config` must be valid JSON.
    made.config = *json::parse(config);
    auto saved = harness.run(core.db().save_source(made, std::nullopt));
    EXPECT_TRUE(saved) << saved.error().message;
    // Gives back the record as the store returned it, which a later save or comparison should
    // start from; after a failure, the record as it was built.
    return saved ? *saved : made;
  }
  // Writes the job whole in one transaction. A job with the same id is replaced, which is how
  // tests change one they stored before.
  void put(const Job& job) {
    auto written = core.db().call_blocking([&](storage::db::Connection& c) {
      return storage::db::transaction(c, [&] { return storage::db::write_job(c, job); });
    });
    ASSERT_TRUE(written) << written.error().message;
  }
  void put_event(const domain::model::jobs::EventRecord& event) {
    auto done = core.db().call_blocking([&](storage::db::Connection& c) {
      // The columns and the data text come from the same record, so the values that queries filter
      // on agree with the ones read from the text.
      return storage::db::execute_bound(c, "INSERT INTO events(id,source_id,created_at,data) VALUES(?1,?2,?3,?4)",
                                        {event.id, event.source_id, event.created_at, event.to_text()});
    });
    ASSERT_TRUE(done) << done.error().message;
  }
  // A job that cannot be read fails the test but still returns an empty Job, because an ASSERT
  // cannot be used in a function that returns a value.
  Job stored(const std::string& id) {
    auto job = core.db().call_blocking([&](storage::db::Connection& c) { return storage::db::job_from(c, id); });
    EXPECT_TRUE(job) << job.error().message;
    return job ? *job : Job{};
  }
  // A stored event of the source.
  domain::model::jobs::EventRecord event_of(const std::string& id, const std::string& source_id,
                                            const std::string& source_kind, const std::string& sender,
                                            const std::string& title, const std::string& body,
                                            std::optional<std::string> mail_identity = std::nullopt) {
    domain::model::jobs::EventRecord event;
    event.mail_identity = std::move(mail_identity);
    event.id = id;
    event.source_id = source_id;
    event.source_kind = source_kind;
    event.source = sender;
    event.title = title;
    event.body = body;
    event.priority = "normal";
    event.sensitivity = "normal";
    event.created_at = 1;
    put_event(event);
    return event;
  }
  // An event of the source and its pending job, ready now.
  Job pending(const std::string& id, const std::string& source_id, const std::string& kind = "event") {
    // The event says "webhook" whatever the kind of the source; a test that needs another kind
    // stores its own with event_of.
    const auto event = event_of("ev-" + id, source_id, "webhook", "Source", "账单", "请在周五前付款。");
    Job job;
    job.id = id;
    job.source_id = source_id;
    job.source_name = "Source";
    job.kind = kind;
    job.status = "pending_summary";
    job.priority = "normal";
    job.sensitivity = "normal";
    job.event_ids = {event.id};
    job.created_at = 1;
    job.ready_at = 0;
    put(job);
    return job;
  }
  // The job as the summary worker leaves it once it has summarised it, the
  // job of a mail of `source_id` still waiting for its summary: one attempt
  // claimed and run now, with the chat fake's answer.
  Job summarised(const std::string& id, const std::string& source_id) {
    // Reads the job afresh, since the caller may hold an older copy. A job in another state is
    // returned unchanged, so calling this twice does not summarise twice.
    Job job = stored(id);
    if (job.status != "pending_summary") return job;
    const std::int64_t later = domain::model::now_ms() + 3'600'000;
    auto claim = harness.run(core.db().begin_summary_attempt(id, job.event_ids, later));
    // Two layers: the call may fail, or succeed without giving a claim. In both cases, and when
    // the inputs or the permit are not to be had, the job comes back as stored with no test
    // failure, so the caller must check its status.
    if (claim && *claim) {
      auto inputs = harness.run(core.db().collect_mail_inputs(job));
      auto permit = core.summary_limit().try_acquire();
      if (inputs && permit) {
        // The permit is moved into the task, which owns it from here. The run returns when the
        // attempt is over, so the read below sees its result.
        harness.run(app::scheduler::summary::attempt_task(harness.shared(), std::move(*permit),
                                                          {**claim, source_id, "event", inputs->events}, {}));
      }
    }
    return stored(id);
  }
  // Waits up to `limit` for the condition.
  static bool eventually(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    // Measured on the steady clock, so a change of the wall clock neither shortens nor stretches
    // the wait.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // One last look, for a condition that came true during the final 20 ms sleep; with a limit of
    // zero it is the only look.
    return done();
  }

  // The text goes into the JSON unescaped, so it must hold no quotes or backslashes.
  static fakes::Reply summary_reply(const std::string& text = "银行提醒周五前付款。") {
    return fakes::ChatFake::completion(R"({"summary":")" + text + R"(","facts":[]})");
  }

  // Declared before the references, so it is built by the time the constructor body reads its
  // base_url. Each test has its own, so prepared answers do not carry over.
  fakes::ChatFake chat;
  WorkerHarness& harness;
  app::core::Core& core;
};

}  // namespace tovu::testing

#endif  // TOVU_TESTS_APP_SCHEDULER_WORKER_FIXTURE_H_
