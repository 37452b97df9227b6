// Retiring a source (deleted, or a mail source disabled): its playback is
// stopped and its open jobs cancelled; a source saved with other rules only
// has its playback stopped and put back in line.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/core/sources.h"
#include "delivery_fixture.h"
#include "storage/db/jobs/store_fixture.h"

namespace tovu::app::scheduler::delivery {
namespace {

using testing::DeliveryTest;

class SourceRetirementTest : public DeliveryTest {
 protected:
  // A source with a playing job, a queued job and a completed job.
  void seed(const std::string& source) {
    ASSERT_TRUE(harness.run(core.db().save_source(testing::make_source(source, "webhook"), std::nullopt)));
    for (const char* status : {"playing", "queued", "completed"}) {
      Job job = job_of(source + "-" + status, "speak", "一段话。");
      job.source_id = source;
      job.status = status;
      put(job);
    }
    auto state = core.runtime().lock_anyway();
    state->playback.job_id = source + "-playing";
    state->playback.status = "playing";
    state->manual_grant = source + "-queued";
  }
  void set_enabled(const std::string& source, bool enabled) {
    ASSERT_TRUE(core.db().call_blocking([&](storage::db::Connection& c) {
      return storage::db::execute(c, std::string("UPDATE sources SET data=json_set(data,'$.enabled',json('") +
                                         (enabled ? "true" : "false") + "')) WHERE id='" + source + "'");
    }));
  }
  std::optional<std::string> playing_job() { return core.runtime().lock_anyway()->playback.job_id; }
};

TEST_F(SourceRetirementTest, ADisabledOrDeletedSourceHasItsOpenJobsCancelled) {
  struct Case {
    const char* name;
    bool deleted;
    const char* reason;
  };
  const Case cases[] = {{"disabled", false, "来源已停用"}, {"deleted", true, "来源已删除"}};
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    reset_state();
    const std::string source = std::string("retired-") + each.name;
    seed(source);
    if (each.deleted) {
      ASSERT_TRUE(harness.run(core.db().delete_source(source)));
    } else {
      set_enabled(source, false);
    }
    auto retired = harness.run(core::sources::retire_source(core, source));
    ASSERT_TRUE(retired) << retired.error().message;
    EXPECT_FALSE(playing_job());
    EXPECT_FALSE(core.runtime().lock_anyway()->manual_grant);
    for (const char* open : {"-playing", "-queued"}) {
      const Job job = stored(source + open);
      EXPECT_EQ(job.status, "cancelled") << open;
      EXPECT_EQ(job.wait_reason, std::optional<std::string>(each.reason)) << open;
    }
    EXPECT_EQ(stored(source + "-completed").status, "completed");
  }
}

// Enabled again before the retirement runs: the playback still stops, but
// its jobs stay open.
TEST_F(SourceRetirementTest, AnEnabledSourceKeepsItsJobs) {
  seed("back-again");
  auto retired = harness.run(core::sources::retire_source(core, "back-again"));
  ASSERT_TRUE(retired) << retired.error().message;
  EXPECT_FALSE(playing_job());
  EXPECT_EQ(stored("back-again-playing").status, "queued");
  EXPECT_EQ(stored("back-again-queued").status, "queued");
}

// A save with other rules stops the source's playback and puts it back in
// line for a new check; its waiting jobs stay.
TEST_F(SourceRetirementTest, CancellingASourcesPlaybackKeepsItsWaitingJobs) {
  seed("new-rules");
  auto cancelled = harness.run(core::sources::cancel_source_jobs(core, "new-rules"));
  ASSERT_TRUE(cancelled) << cancelled.error().message;
  EXPECT_FALSE(playing_job());
  const Job stopped = stored("new-rules-playing");
  EXPECT_EQ(stopped.status, "queued");
  EXPECT_EQ(stopped.wait_reason, std::optional<std::string>(std::string(core::sources::kSourceRulesChanged)));
  EXPECT_EQ(stored("new-rules-queued").status, "queued");
}

}  // namespace
}  // namespace tovu::app::scheduler::delivery
