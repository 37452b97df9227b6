// The message counters: what each job counts for, and the cache that is
// reused until this connection or another one writes, or the earliest
// expiry passes.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "domain/model/clock.h"
#include "storage/db/queries/counts.h"
#include "storage/db/queries/counts_cache.h"
#include "storage/db/queries/queries_fixture.h"

namespace {

namespace queries = tovu::storage::db::queries;
using tovu::domain::model::jobs::Job;
using tovu::testing::await;
using tovu::testing::compact;

class MessageCounting : public tovu::testing::QueriesTest {
 protected:
  queries::MessageCounts counts() {
    auto answer = await(db().message_counts());
    if (!answer) throw std::runtime_error(answer.error().message);
    return *answer;
  }
  std::string counted() { return compact(counts().to_json()); }
};

TEST_F(MessageCounting, EachJobCountsByItsFlagsExpiryAndStatus) {
  const std::int64_t now = 1'000'000;
  const struct {
    const char* status;
    bool handled;
    bool archived;
    std::optional<std::int64_t> expires_at;
    const char* counted;  // pending queued failed interrupted unspoken
  } cases[] = {
      {"pending_summary", false, false, std::nullopt, "1 1 0 0 1"},
      {"queued", false, false, std::nullopt, "1 1 0 0 1"},
      {"synthesizing", false, false, std::nullopt, "1 1 0 0 1"},
      {"failed", false, false, std::nullopt, "1 0 1 0 1"},
      {"interrupted", false, false, std::nullopt, "1 0 0 1 1"},
      {"paused", false, false, std::nullopt, "1 0 0 0 1"},
      {"playing", false, false, std::nullopt, "1 0 0 0 1"},
      {"mystery", false, false, std::nullopt, "1 0 0 0 0"},
      {"completed", false, false, std::nullopt, "0 0 0 0 0"},
      {"skipped", false, false, std::nullopt, "0 0 0 0 0"},
      {"expired", false, false, std::nullopt, "0 0 0 0 0"},
      {"cancelled", false, false, std::nullopt, "0 0 0 0 0"},
      {"queued", true, false, std::nullopt, "0 0 0 0 0"},
      {"queued", false, true, std::nullopt, "0 0 0 0 0"},
      {"queued", false, false, now, "0 0 0 0 0"},  // expiring this millisecond
      {"queued", false, false, now + 1, "1 1 0 0 1"},
  };
  for (const auto& c : cases) {
    Job job = message("j", 1);
    job.status = c.status;
    job.handled = c.handled;
    job.archived = c.archived;
    job.expires_at = c.expires_at;
    queries::MessageCounts one;
    one.record(job, now);
    EXPECT_EQ(one.total, 1u);
    EXPECT_EQ(std::to_string(one.pending) + " " + std::to_string(one.queued) + " " +
                  std::to_string(one.failed) + " " + std::to_string(one.interrupted) + " " +
                  std::to_string(one.unspoken),
              c.counted)
        << c.status << c.handled << c.archived;
    EXPECT_EQ(one.next_expiry, c.expires_at && *c.expires_at > now ? c.expires_at : std::nullopt);
  }
}

TEST_F(MessageCounting, OnlyMessagesAreCountedAndTheZeroCountersAreLeftOut) {
  EXPECT_EQ(counted(), R"({"queued":0,"total":0,"unspoken":0})");
  Job failed = message("failed", 1);
  failed.status = "failed";
  Job interrupted = message("interrupted", 1);
  interrupted.status = "interrupted";
  Job replay = message("replay", 1);
  replay.replay_of = "failed";
  Job deleted = message("deleted", 1);
  deleted.deleted = true;
  put_all({failed, interrupted, replay, deleted, message("member", 1), message("hidden", 1),
           message("queued", 1)});
  sql("INSERT INTO briefing_members(briefing_job_id,original_job_id,episode_id,ordinal) "
      "VALUES('failed','member','episode',0)");
  sql("INSERT INTO agent_activity(id,session,occurred_at,pending,closed,dismissed,data,fingerprint) "
      "VALUES('a','s',1,1,0,0,'{}','f'),('b','s',2,0,0,0,'{}','f')");
  install_visibility({"hidden"});
  EXPECT_EQ(counted(),
            R"({"agent_pending":1,"failed":1,"interrupted":1,"queued":1,"total":3,"unspoken":3})");
}

TEST_F(MessageCounting, TheCacheLastsUntilAWriteOrTheFirstExpiry) {
  install_visibility({});
  put_all({message("a", 1)});
  EXPECT_EQ(counts().pending, 1u);
  const int first = projections();
  EXPECT_EQ(counts().pending, 1u);
  EXPECT_EQ(projections(), first);  // nothing read

  // This connection writes.
  put_all({message("b", 2)});
  EXPECT_EQ(counts().pending, 2u);
  EXPECT_EQ(projections(), first + 1);  // only the job written

  // Another connection writes the same file.
  const int second = projections();
  {
    auto other = tovu::testing::raw_connection(file());
    tovu::testing::exec(other, "UPDATE jobs SET data=json_set(data,'$.handled',json('true')) WHERE id='b'");
  }
  EXPECT_EQ(counts().pending, 1u);
  EXPECT_EQ(projections(), second + 1);

  // The earliest expiry passes without any write.
  Job soon = message("soon", 3);
  soon.expires_at = tovu::domain::model::now_ms() + 150;
  put_all({soon});
  EXPECT_EQ(counts().pending, 2u);
  EXPECT_EQ(counts().next_expiry, soon.expires_at);
  while (tovu::domain::model::now_ms() <= *soon.expires_at) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // The counters are summed again from the projected jobs; no job changed,
  // so none is projected again.
  const int third = projections();
  EXPECT_EQ(counts().pending, 1u);
  EXPECT_EQ(projections(), third);
}

TEST_F(MessageCounting, AnUnreadableJobFailsTheCallAndKeepsTheCache) {
  put_all({message("a", 1)});
  const auto before = counts();
  sql(R"(INSERT INTO jobs(id,source_id,status,created_at,ready_at,data) VALUES('broken','src','queued',1,1,'{"id":1}'))");
  EXPECT_FALSE(await(db().message_counts()));
  {
    auto held = db().counts_cache()->entry.lock();
    ASSERT_TRUE(held && **held);
    EXPECT_EQ((**held)->counts, before);
    **held = std::nullopt;
  }
  // Also when every job is counted again, as after a start.
  **db().counts_cache()->tally.lock() = std::nullopt;
  EXPECT_FALSE(await(db().message_counts()));
}

}  // namespace
