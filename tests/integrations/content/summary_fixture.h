// A pending job on a real database and a scripted request step standing in
// for the scheduler's, for the tests of the summary pipeline.
#ifndef TOVU_TESTS_INTEGRATIONS_CONTENT_SUMMARY_FIXTURE_H_
#define TOVU_TESTS_INTEGRATIONS_CONTENT_SUMMARY_FIXTURE_H_

#include <gtest/gtest.h>

#include <boost/asio/awaitable.hpp>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/json/parse.h"
#include "base/json/write.h"
#include "domain/model/jobs/event_record.h"
#include "domain/model/jobs/job.h"
#include "integrations/content/summary_run.h"
#include "storage/db/job_rows.h"
#include "storage/db_fixture.h"

namespace tovu::testing {

// Gives summary tests a database holding one job and a request step whose replies the test writes.
// SetUp() opens the database and stores the job, and input() ties a run to both through the same
// job and attempt ids, handing it the lambda from ScriptedSteps::step(). That lambda logs a
// StepCall, waits on the optional hook and answers from the script, sharing its log with calls()
// through one State guarded by a mutex. The outcome can be read back through stored_job(),
// stored_steps() and calls().
struct StepCall {
  std::string system;
  json::Value input;
  integrations::services::RequestLabels labels;
};

// Answers each call with `answer`, after `before` (for a slow service).
class ScriptedSteps {
 public:
  using Answer = std::function<integrations::content::SummaryReply(const StepCall&, std::size_t index)>;
  using Before = std::function<boost::asio::awaitable<void>(const StepCall&)>;

  explicit ScriptedSteps(Answer answer, Before before = {})
      : state_(std::make_shared<State>()) {
    state_->answer = std::move(answer);
    state_->before = std::move(before);
  }

  // The lambda shares ownership of the state, so a step copied into a SummaryInput still works
  // after this object is gone, and calls() sees what the copies logged. The first two strings are
  // ignored.
  integrations::content::SummaryRequestStep step() const {
    return [state = state_](std::string, std::string, std::string system, json::Value input,
                            integrations::services::RequestLabels labels)
               -> boost::asio::awaitable<integrations::content::SummaryReply> {
      StepCall call{std::move(system), std::move(input), std::move(labels)};
      std::size_t index = 0;
      {
        // Numbering and logging under one lock gives concurrent calls distinct indexes that match
        // their place in calls(): 0 for the first, 1 for the second. The block ends before the
        // co_await, because the coroutine may resume on another thread and a mutex must be
        // unlocked by the thread that locked it.
        std::lock_guard lock(state->mutex);
        index = state->calls.size();
        state->calls.push_back(call);
      }
      // The call is already logged, so a test can see it in calls() while the hook still waits.
      // Hook and answer run outside the lock, so a script with state of its own must guard it if
      // calls overlap.
      if (state->before) co_await state->before(call);
      co_return state->answer(call, index);
    };
  }

  std::vector<StepCall> calls() const {
    std::lock_guard lock(state_->mutex);
    return state_->calls;
  }

 private:
  struct State {
    Answer answer;
    Before before;
    std::mutex mutex;
    std::vector<StepCall> calls;
  };
  std::shared_ptr<State> state_;
};

inline json::Value parse_json(std::string_view text) {
  auto value = json::parse(text);
  // Carries the text in the exception, so a typo in a literal ends the test with the bad JSON
  // shown.
  if (!value) throw std::runtime_error(value.error().message + " in " + std::string(text));
  return *value;
}

// {"summary": gist, "title": ..., "sender": ..., "facts": [...]}.
inline json::Value extraction_reply(std::string gist, std::vector<std::pair<std::string, std::string>> facts = {},
                                    std::string title = "通知", std::string sender = "银行") {
  json::Value reply = json::Value::object();
  reply["summary"] = std::move(gist);
  reply["title"] = std::move(title);
  reply["sender"] = std::move(sender);
  // Written even when there are no facts, because validate_extract() rejects a reply without the
  // array.
  reply["facts"] = json::Value::array();
  for (auto& [quote, text] : facts) {
    json::Value fact = json::Value::object();
    fact["quote"] = quote;
    fact["text"] = text;
    reply["facts"].push_back(std::move(fact));
  }
  return reply;
}

inline domain::model::jobs::EventRecord event(std::string id, std::string kind, std::string body) {
  domain::model::jobs::EventRecord e;
  e.id = std::move(id);
  e.source_id = "src";
  e.source = "银行";
  e.source_kind = std::move(kind);
  e.title = "通知";
  e.body = std::move(body);
  e.priority = "normal";
  e.sensitivity = "normal";
  e.created_at = 1000;
  return e;
}

class SummaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    handle_.emplace(open_database(dir_ / "tovu.sqlite"));
    put_job();
  }
  void TearDown() override { close_database(*handle_); }

  void put_job(bool handled = false) {
    const domain::model::jobs::Job job = job_record(handled);
    auto written = handle_->call_blocking([job](storage::db::Connection& c) { return storage::db::write_job(c, job); });
    ASSERT_TRUE(written) << written.error().message;
  }

  // The same write from inside a task on a runtime worker, where blocking
  // storage waits are refused.
  boost::asio::awaitable<void> put_job_from_task(bool handled) {
    auto work = [job = job_record(handled)](storage::db::Connection& c) { return storage::db::write_job(c, job); };
    auto written = co_await handle_->call(std::move(work));
    // EXPECT rather than ASSERT: a failed ASSERT does a plain return, which a coroutine cannot
    // contain.
    EXPECT_TRUE(written) << written.error().message;
  }

  static domain::model::jobs::Job job_record(bool handled) {
    domain::model::jobs::Job job;
    job.id = "job";
    job.source_id = "src";
    job.kind = "event";
    job.status = "pending_summary";
    job.priority = "normal";
    job.sensitivity = "normal";
    job.title = "通知";
    job.handled = handled;
    // input() passes the same attempt id, so change both together.
    job.summary_retry.attempt_id = "attempt-1";
    return job;
  }

  domain::model::jobs::Job stored_job() {
    auto job = handle_->call_blocking([](storage::db::Connection& c) { return storage::db::job_from(c, "job"); });
    if (!job) throw std::runtime_error(job.error().message);
    return *job;
  }

  integrations::content::SummaryInput input(std::vector<domain::model::jobs::EventRecord> events,
                                            const ScriptedSteps& steps, std::string language = "zh",
                                            std::size_t chunk_bytes = 4000) {
    integrations::content::SummaryInput in;
    in.context_key = "key-1";
    in.language = std::move(language);
    in.style = "standard";
    in.events = std::move(events);
    in.chunk_bytes = chunk_bytes;
    // Points into the fixture, so a run must finish before TearDown() closes the database.
    in.database = &*handle_;
    in.job_id = "job";
    in.attempt_id = "attempt-1";
    in.request = steps.step();
    in.stage_refresh = std::chrono::milliseconds(20);
    return in;
  }

  std::vector<std::string> stored_steps() {
    auto rows = handle_->call_blocking([](storage::db::Connection& c) -> Result<std::vector<std::string>> {
      return column(c, "SELECT step FROM content_steps ORDER BY step");
    });
    // A failed query gives a marker instead of an empty list, so a test that expects no steps
    // cannot pass by accident.
    return rows ? *rows : std::vector<std::string>{"<failed>"};
  }

  // Declared before handle_ and so destroyed after it: the directory outlives the database object.
  TempDir dir_;
  std::optional<storage::db::Database> handle_;
};

}  // namespace tovu::testing

#endif  // TOVU_TESTS_INTEGRATIONS_CONTENT_SUMMARY_FIXTURE_H_
