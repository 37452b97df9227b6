// The start of a part against what changes the job meanwhile: a "play"
// that lands between the last checks and the job being marked playing, a
// long run of items each played by hand the moment it is submitted, and a
// job its source's current policy rewrites before it is spoken.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>

#include "app/core/playback/job_action.h"
#include "app/scheduler/delivery/job_edits.h"
#include "app/scheduler/delivery/pass.h"
#include "app/scheduler/delivery/task.h"
#include "delivery_fixture.h"
#include "storage/db/jobs/store_fixture.h"
#include "storage/db/jobs_store.h"
#include "support/notification_jobs.h"

namespace tovu::app::scheduler::delivery {
namespace {

using namespace std::chrono_literals;
using testing::DeliveryTest;

// The user's "play" of the job, run where the pass pauses.
boost::asio::awaitable<void> play_by_hand(core::Core& core, std::string job_id, std::optional<Result<void>>* answer) {
  *answer = co_await core::playback::job_action(core, std::move(job_id), "play");
}

class StartRaceTest : public DeliveryTest {
 protected:
  Result<bool> pass(const PassHooks& hooks = {}) { return harness.run(run(harness.shared(), hooks)); }
  std::optional<std::string> playing_job() { return core.runtime().lock_anyway()->playback.job_id; }
};

// A "play" between the reload of the job and its mark as playing sets the
// job "queued" again, so the mark is refused: the job goes back in line
// with the player reset (it used to stay "synthesizing" on the player for
// good, and nothing was spoken again), and the next passes speak it and
// every later item.
TEST_F(StartRaceTest, APlayBetweenTheLastChecksAndTheMarkLeavesThePlayerFree) {
  put(job_of("raced", "speak", "一段话。"));
  std::optional<Result<void>> played;
  PassHooks hooks;
  hooks.before_start = [this, &played](const std::string& id) { return play_by_hand(core, id, &played); };

  auto raced = pass(hooks);
  ASSERT_TRUE(played.has_value());
  EXPECT_TRUE(*played) << played->error().message;
  ASSERT_FALSE(raced);
  EXPECT_EQ(raced.error().message, storage::db::jobs_store::kPlaybackChanged);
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
