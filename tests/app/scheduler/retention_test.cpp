// The retention task on a started core: the cutoff it sweeps with, a
// period of 0 days that runs nothing, and old history gone after the
// task's first sweep.
#include "app/scheduler/retention.h"

#include <gtest/gtest.h>

#include "app/scheduler/worker_fixture.h"

namespace tovu::app::scheduler {
namespace {

using namespace std::chrono_literals;

constexpr std::int64_t kDay = 86'400'000;

TEST(RetentionCutoff, IsNowLessThePeriodAndNoneForZeroDays) {
  EXPECT_EQ(retention_cutoff(0, 10 * kDay), std::nullopt);
  EXPECT_EQ(retention_cutoff(7, 10 * kDay), 3 * kDay);
  EXPECT_EQ(retention_cutoff(7, kDay), -6 * kDay);  // nothing is old enough
}

class RetentionTaskTest : public testing::WorkerTest {
 protected:
  RetentionTaskTest() {
    source("t-old");
    const std::int64_t now = domain::model::now_ms();
    Job old;
    old.id = "old";
    old.source_id = "t-old";
    old.kind = "event";
    old.status = "completed";
    old.priority = "normal";
    old.sensitivity = "normal";
    old.created_at = now - 30 * kDay;
    put(old);
    Job recent = old;
    recent.id = "recent";
    recent.created_at = now - kDay;
    put(recent);
    // A cached language result of a mail without analysis: only a sweep drops it.
    sql("DELETE FROM mail_language_cache; DELETE FROM mail_ledger;");
    sql("INSERT INTO mail_ledger(key,account,mailbox,uid_validity,uid) VALUES('k','a','INBOX',1,1)");
    sql("INSERT INTO mail_language_cache(key,language,base_analysis,analysis_json) VALUES('k','en','{}','{}')");
  }
  bool has(const std::string& table, const std::string& where) {
    auto count = core.db().call_blocking([&](storage::db::Connection& c) {
      return storage::db::query_text(c, "SELECT CAST(count(*) AS TEXT) FROM " + table + " WHERE " + where);
    });
    return count && *count && **count != "0";
  }
};

TEST_F(RetentionTaskTest, ZeroDaysRunsNoStatementAtAll) {
  core.settings().lock_anyway()->retention_days = 0;
  harness.run(sweep_once(core, Timing{}));
  EXPECT_TRUE(has("jobs", "id='old'"));
  EXPECT_TRUE(has("mail_language_cache", "key='k'"));
}

TEST_F(RetentionTaskTest, TheFirstSweepRunsAtStartAndForgetsOldHistory) {
  Timing timing;
  timing.retention_interval = 1h;
  runtime::TaskHandle task = harness.runtime().spawn(retention_task(harness.shared(), timing), "retention-test");
  EXPECT_TRUE(eventually([&] { return !has("jobs", "id='old'"); }));
  task.abort();
  EXPECT_TRUE(has("jobs", "id='recent'"));
  EXPECT_FALSE(has("mail_language_cache", "key='k'"));
}

}  // namespace
}  // namespace tovu::app::scheduler
