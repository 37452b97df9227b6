// The start of a part against what changes the job meanwhile: a "play"
// that lands between the last checks and the job being marked playing (and
// what the delivery task logs of it), a long run of items each played by
// hand the moment it is submitted, and a job its source's current policy
// rewrites before it is spoken.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/core/playback/job_action.h"
#include "app/scheduler/delivery/job_edits.h"
#include "app/scheduler/delivery/pass.h"
#include "app/scheduler/delivery/task.h"
#include "delivery_fixture.h"
#include "storage/db/jobs/store_fixture.h"
#include "storage/db/jobs_store.h"
#include "support/capture.h"
#include "support/notification_jobs.h"

namespace tovu::app::scheduler::delivery {
namespace {

using namespace std::chrono_literals;
using testing::DeliveryTest;

// The user's "play" of the job, run where the pass pauses.
boost::asio::awaitable<void> play_by_hand(core::Core& core, std::string job_id, std::optional<Result<void>>* answer) {
  *answer = co_await core::playback::job_action(core, std::move(job_id), "play");
}

// What changes the job where the pass pauses before its mark, the first
// time only: a "play" by hand, or a store that refuses the mark as full
// (the refusal is taken back at the next start).
enum class Race { play, full_store };
struct RaceState {
  Race race = Race::play;
  std::atomic<int> calls{0};
};

boost::asio::awaitable<void> race_once(core::Core& core, std::string job_id, RaceState* state) {
  ++state->calls;
  if (state->race == Race::play) {
    if (state->calls == 1) (void)co_await core::playback::job_action(core, std::move(job_id), "play");
    co_return;
  }
  Result<void> done;
  if (state->calls == 1) {
    auto refuse = [](storage::db::Connection& c) {
      return c.execute_batch(
          "CREATE TEMP TRIGGER no_playing BEFORE UPDATE ON main.jobs WHEN NEW.status='playing' BEGIN "
          "SELECT RAISE(ABORT,'database or disk is full'); END;");
    };
    done = co_await core.db().call(std::move(refuse));
  } else {
    auto allow = [](storage::db::Connection& c) { return c.execute_batch("DROP TRIGGER IF EXISTS temp.no_playing;"); };
    done = co_await core.db().call(std::move(allow));
  }
  EXPECT_TRUE(done) << done.error().message;
}

class StartRaceTest : public DeliveryTest {
 protected:
  Result<bool> pass(const PassHooks& hooks = {}) { return harness.run(run(harness.shared(), hooks)); }
  std::optional<std::string> playing_job() { return core.runtime().lock_anyway()->playback.job_id; }
};

// A "play" between the reload of the job and its mark as playing sets the
// job "queued" again, so the mark is refused: the pass lost the job to the
// play, which is no failure of the pass; the job goes back in line with the
// player reset (it used to stay "synthesizing" on the player for good, and
// nothing was spoken again), and the next passes speak it and every later
// item.
TEST_F(StartRaceTest, APlayBetweenTheLastChecksAndTheMarkLeavesThePlayerFree) {
  put(job_of("raced", "speak", "一段话。"));
  std::optional<Result<void>> played;
  PassHooks hooks;
  hooks.before_start = [this, &played](const std::string& id) { return play_by_hand(core, id, &played); };

  auto raced = pass(hooks);
  ASSERT_TRUE(played.has_value());
  EXPECT_TRUE(*played) << played->error().message;
  ASSERT_TRUE(raced) << raced.error().message;
  EXPECT_TRUE(*raced);
  EXPECT_FALSE(playing_job());
  EXPECT_EQ(core.runtime().lock_anyway()->playback.status, "idle");
  Job after = stored("raced");
  EXPECT_EQ(after.status, "queued");
  EXPECT_EQ(after.wait_reason, std::optional<std::string>(std::string(kPolicyRecheck)));

  ASSERT_TRUE(pass());
  EXPECT_EQ(stored("raced").status, "playing");
  harness.backend->advance(60s);
  ASSERT_TRUE(pass());
  EXPECT_EQ(stored("raced").status, "completed");

  Job later = job_of("later", "speak", "下一条。");
  later.created_at = 2;
  put(later);
  ASSERT_TRUE(pass());
  EXPECT_EQ(stored("later").status, "playing");
  harness.backend->advance(60s);
  ASSERT_TRUE(pass());
  EXPECT_EQ(stored("later").status, "completed");
}

// What the running delivery task logs when the job it is about to mark
// playing changes under it: nothing for a "play" by hand that took the job
// back in line; its failure line with the storage category when the store
// refuses the mark. Either way the job is then spoken to its end once.
TEST_F(StartRaceTest, TheTaskLogsAFailedMarkButNotAJobLostToAPlay) {
  struct Case {
    std::string name;
    Race race;
    std::vector<std::string> failures;  // the task's failure lines
  };
  const std::vector<Case> cases = {
      {"a play by hand", Race::play, {}},
      {"the store refuses the mark", Race::full_store, {"DELIVERY_FAILED category=storage"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset_state();
    put(job_of("raced", "speak", "一段话。"));
    RaceState state{.race = c.race};
    PassHooks hooks;
    hooks.before_start = [this, &state](const std::string& id) { return race_once(core, id, &state); };
    testing::LogCapture log;
    runtime::TaskHandle worker = harness.runtime().spawn(task(harness.shared(), hooks), "delivery-race");
    std::string status;
    const auto limit = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < limit) {
      status = stored("raced").status;
      if (status == "completed" || status == "failed") break;
      if (status == "playing") {
        harness.backend->advance(60s);
        core.wake_delivery();
      }
      std::this_thread::sleep_for(1ms);
    }
    worker.abort();
    EXPECT_EQ(status, "completed");
    EXPECT_EQ(state.calls, 2);  // the start raced, then the one that spoke
    std::vector<std::string> failures;
    for (const std::string& line : log.lines()) {
      if (line.starts_with("DELIVERY_")) failures.push_back(line);
    }
    EXPECT_EQ(failures, c.failures);
  }
}

// Submit, then "play" at once, 500 times against the running delivery
// task: every item is spoken to its end and the player is free after each.
// On a machine too busy for all 500 within the run's time, the rounds that
// ran must still all be spoken, and there must be enough of them to race.
TEST_F(StartRaceTest, FiveHundredItemsEachPlayedAtOnceAreAllSpoken) {
  runtime::TaskHandle worker = harness.runtime().spawn(task(harness.shared()), "delivery-stress");
  constexpr int kRounds = 500;
  const auto deadline = std::chrono::steady_clock::now() + 400s;
  int spoken = 0;
  for (int round = 0; round < kRounds && std::chrono::steady_clock::now() < deadline; ++round) {
    auto submitted = harness.run(core.submit_speech("第" + std::to_string(round) + "条。"));
    ASSERT_TRUE(submitted) << submitted.error().message;
    const std::string id = submitted->job.id;
    // Refused only while another item is current, which never lasts here.
    (void)harness.run(core::playback::job_action(core, id, "play"));
    std::string status;
    const auto limit = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < limit) {
      status = stored(id).status;
      if (status == "completed" || status == "failed") break;
      // A "play" that finds the item already playing puts it back in line
      // while its sound goes on: that sound ends it.
      if (status == "playing" || playing_job() == id) {
        harness.backend->advance(60s);
        core.wake_delivery();
      }
      std::this_thread::sleep_for(1ms);
    }
    ASSERT_EQ(status, "completed") << "round " << round << " (" << id << "): " << stored(id).wait_reason.value_or("")
                                   << " player on " << playing_job().value_or("nothing");
    ++spoken;
  }
  worker.abort();
  EXPECT_GE(spoken, 100);
  if (spoken < kRounds) std::printf("%d of %d rounds ran within the time, all spoken\n", spoken, kRounds);
}

// A job its sender-only source no longer allows is rewritten into the
// source's sender announcement, not held, and the next pass speaks it.
TEST_F(StartRaceTest, ANotAllowedJobTakesItsSourcesCurrentPolicy) {
  ASSERT_TRUE(harness.run(core.db().save_source(testing::make_source("chat", "webhook"), std::nullopt)));
  ASSERT_TRUE(core.db().call_blocking([](storage::db::Connection& c) -> Result<void> {
    if (auto put = testing::put_notice(c, "notice", "chat", "Alice", 1); !put) return put;
    if (auto shaped = storage::db::execute(c,
                                           "UPDATE jobs SET data=json_set(data,'$.output_language','zh') "
                                           "WHERE id='notice'");
        !shaped) {
      return shaped;
    }
    return storage::db::execute(c,
                                "UPDATE sources SET data=json_set(data,'$.kind','notification',"
                                "'$.config.sender_only',json('true')) WHERE id='chat'");
  }));
  const std::uint64_t changes = core.delivery_wake().version();

  ASSERT_TRUE(pass());
  Job rewritten = stored("notice");
  EXPECT_EQ(rewritten.status, "queued");
  EXPECT_EQ(rewritten.summary_mode, "notification_sender");
  EXPECT_NE(rewritten.text, "summary of notice");
  EXPECT_NE(rewritten.wait_reason, std::optional<std::string>(std::string(kSenderOnlyHold)));
  EXPECT_GT(core.delivery_wake().version(), changes);

  ASSERT_TRUE(pass());
  EXPECT_EQ(stored("notice").status, "playing");
}

}  // namespace
}  // namespace tovu::app::scheduler::delivery
