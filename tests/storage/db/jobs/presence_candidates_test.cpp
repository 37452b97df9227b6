// The jobs that make a camera check worthwhile: each clause of the query
// keeps or drops one job of the fixture.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/storage/db/jobs/store_fixture.h"

namespace {

using tovu::testing::await;
using tovu::testing::make_job;
using tovu::testing::make_source;
namespace jobs = tovu::domain::model::jobs;

class PresenceCandidatesTest : public tovu::testing::StoreTest {};

// All jobs are stored first and the query runs once, so a replay can refer to another row of the
// table by its id.
TEST_F(PresenceCandidatesTest, EachClauseKeepsOrDropsItsJob) {
  put_source(make_source("on", "webhook"));
  jobs::Source quiet = make_source("quiet", "webhook");
  quiet.summary_enabled = false;
  put_source(quiet);
  jobs::Source off = make_source("off", "webhook");
  off.enabled = false;
  put_source(off);

  struct Case {
    std::string id;
    std::string source;
    std::string status;
    std::string kind;
    // Applied after the common fields are set; nullptr leaves the job as it was made.
    void (*change)(jobs::Job&);
    bool listed;
  };
  // With summaries turned off, jobs of kind event and webhook_batch are dropped, but a speak job
  // stays. A replay counts only while its original is there and not deleted: "queued" keeps it,
  // while "deleted" and the absent "nowhere" drop it. Those names are the ids of other rows, so
  // renaming a row changes the replay that points at it.
  const std::vector<Case> cases = {
      {"pending", "on", "pending_summary", "event", nullptr, true},
      {"queued", "on", "queued", "event", nullptr, true},
      {"synthesizing", "on", "synthesizing", "event", nullptr, true},
      {"playing", "on", "playing", "event", nullptr, true},
      {"paused", "on", "paused", "event", nullptr, true},
      {"completed", "on", "completed", "event", nullptr, false},
      {"deleted", "on", "queued", "event", [](jobs::Job& j) { j.deleted = true; }, false},
      {"archived", "on", "queued", "event", [](jobs::Job& j) { j.archived = true; }, false},
      {"handled", "on", "queued", "event", [](jobs::Job& j) { j.handled = true; }, false},
      {"source-off", "off", "queued", "reminder", nullptr, false},
      {"event-unsummarised", "quiet", "queued", "event", nullptr, false},
      {"batch-unsummarised", "quiet", "queued", "webhook_batch", nullptr, false},
      {"speak-unsummarised", "quiet", "queued", "speak", nullptr, true},
      {"replay-kept", "on", "queued", "event", [](jobs::Job& j) { j.replay_of = "queued"; }, true},
      {"replay-of-deleted", "on", "queued", "event", [](jobs::Job& j) { j.replay_of = "deleted"; }, false},
      {"replay-of-gone", "on", "queued", "event", [](jobs::Job& j) { j.replay_of = "nowhere"; }, false},
  };
  for (const Case& c : cases) {
    jobs::Job job = make_job(c.id, c.source, c.status);
    job.kind = c.kind;
    if (c.change) c.change(job);
    put_job(job);
  }

  auto listed = await(db_.presence_candidate_jobs());
  ASSERT_TRUE(listed) << listed.error().message;
  std::vector<std::string> ids;
  for (const auto& job : *listed) ids.push_back(job.id);
  // Checks membership only, so the order of the answer is left open. EXPECT lets the loop go on,
  // and the id in the message tells which rows failed.
  for (const Case& c : cases) {
    const bool found = std::find(ids.begin(), ids.end(), c.id) != ids.end();
    EXPECT_EQ(found, c.listed) << c.id;
  }
}

}  // namespace
