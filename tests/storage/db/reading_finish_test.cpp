// The end of a reading-points task on a real database: what lands on the
// job, and what leaves it as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "domain/model/jobs/reading.h"
#include "tests/storage/db/store_fixture.h"

namespace tovu::testing {
namespace {

using domain::model::jobs::Job;
using domain::model::jobs::Reading;
using domain::model::jobs::ReadingPoint;
using Outcome = std::expected<std::vector<ReadingPoint>, std::string>;

// Each job gets a reading that is still pending while the job itself is already completed, so what
// changes afterwards comes from finish_reading alone.
class FinishReading : public StoreTest {
 protected:
  // A job whose reading is pending under key "k" and token "t".
  Job reading_job(const std::string& id) {
    Job job = pending_job(id);
    job.status = "completed";
    Reading& reading = job.content.reading;
    reading.version = "reading-v1";
    reading.key = "k";
    reading.language = "zh";
    reading.state = "pending";
    reading.token = "t";
    reading.started_at = 1234;
    return job;
  }
  // The outcome is taken by value and moved on, so a caller can pass the same points again and
  // again.
  Result<bool> finish(const std::string& id, const std::string& key, const std::string& token, Outcome result) {
    return await(db().finish_reading(id, key, token, std::move(result)));
  }
};

// A result counts only while the job is not deleted and its reading still has the key and token of
// the run that brings it. A refusal is an ordinary answer of false, not an error.
TEST_F(FinishReading, StoresTheOutcomeOnlyForTheRunThatHoldsTheReading) {
  const std::vector<ReadingPoint> points = {{"账单", "本月账单已出", {0, 2}}};
  struct Case {
    const char* what;
    std::function<void(Job&)> before;
    std::string key;
    std::string token;
    Outcome result;
    bool stored;
    std::string state;
    std::optional<std::string> error;
    std::size_t points;
  };
  const Case cases[] = {
      {"points of the holding run", nullptr, "k", "t", points, true, "ready", std::nullopt, 1},
      {"a failure of the holding run", nullptr, "k", "t", std::unexpected(std::string("失败了")), true, "failed",
       "失败了", 0},
      {"a superseded token", nullptr, "k", "old", points, false, "pending", std::nullopt, 0},
      {"another key", nullptr, "k2", "t", points, false, "pending", std::nullopt, 0},
      {"a reading without token", [](Job& j) { j.content.reading.token.reset(); }, "k", "t", points, false,
       "pending", std::nullopt, 0},
      {"a deleted job", [](Job& j) { j.deleted = true; }, "k", "t", points, false, "pending", std::nullopt, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string id = "job-" + std::to_string(n++);
    Job job = reading_job(id);
    if (c.before) c.before(job);
    put(job);
    auto answered = finish(id, c.key, c.token, c.result);
    ASSERT_TRUE(answered) << c.what << ": " << answered.error().message;
    EXPECT_EQ(*answered, c.stored) << c.what;
    const Reading after = stored(id).content.reading;
    EXPECT_EQ(after.state, c.state) << c.what;
    EXPECT_EQ(after.error, c.error) << c.what;
    EXPECT_EQ(after.points.size(), c.points) << c.what;
    // Storing uses the token up, and a refusal leaves it. With token "old" nothing is stored and
    // "t" is still there, so true is expected; the case that starts without a token expects false,
    // as do the stored ones.
    EXPECT_EQ(after.token.has_value(), !c.stored && job.content.reading.token.has_value()) << c.what;
    EXPECT_EQ(after.key, "k") << c.what;
    EXPECT_EQ(after.language, "zh") << c.what;
    EXPECT_EQ(after.started_at, std::optional<std::int64_t>(1234)) << c.what;
  }
  // Unlike the deleted job, which answers false, an unknown id gives a Result without a value, and
  // that is what EXPECT_FALSE sees here.
  EXPECT_FALSE(finish("no-such-job", "k", "t", points)) << "a missing job fails";
}

}  // namespace
}  // namespace tovu::testing
