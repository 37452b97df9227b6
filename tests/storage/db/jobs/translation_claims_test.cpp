// The translation worker's store calls on a real database: which jobs are
// listed, and when a claim is given, taken over, refused or given up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/db/connection.h"
#include "tests/storage/db/jobs/store_fixture.h"

namespace {

namespace jobs = tovu::domain::model::jobs;
using tovu::testing::await;
using tovu::testing::make_job;
using tovu::testing::make_source;

// The tests pass the time to the store as a number, so limits such as kNow + 1 and kNow + 89'999
// are hit exactly and without waiting.
constexpr std::int64_t kNow = 50'000'000;

class TranslationClaims : public tovu::testing::StoreTest {
 public:
  void SetUp() override { put_source(make_source("s", "webhook")); }

  // Gives a job that can be claimed as it stands: its input key "in" and its translation key "key"
  // are what claim() sends by default. The mail presentation has a filled body so that a test can
  // see whether a claim empties it.
  jobs::Job job(const std::string& id = "j") {
    jobs::Job j = make_job(id, "s", "queued");
    j.content.input_key = "in";
    j.content.translation_key = "key";
    j.content.translation_state = "pending";
    j.mail_presentations.push_back({"e1", "Title", "Sender", "translated body"});
    return j;
  }
  // Separates the two ways of getting nothing. A store error throws and so fails the test, while a
  // refusal comes back as an empty optional. EXPECT_FALSE(claim()) therefore means that the store
  // answered and gave no claim.
  std::optional<std::string> claim(const std::string& key = "key", std::int64_t now = kNow,
                                   const std::string& id = "j") {
    auto claimed = await(db_.claim_translation(id, "in", key, now));
    if (!claimed) throw std::runtime_error(claimed.error().message);
    return *claimed;
  }
};

TEST_F(TranslationClaims, TheReadyTimeAndTheAttemptsDecide) {
  // The ready time is inclusive: a job ready at kNow is claimed at kNow, one ready a millisecond
  // later is not. Three attempts are the limit, so 2 becomes 3 with a claim, but 3 is refused.
  // That refusal also writes, turning "retry" into "failed", whereas a job that is merely too
  // early keeps its state.
  struct Case {
    std::int64_t ready_at;
    std::uint32_t attempts;
    std::string state;
    bool claimed;
    std::string state_after;
    std::uint32_t attempts_after;
  } cases[] = {
      {kNow, 0, "pending", true, "running", 1},
      {kNow + 1, 0, "pending", false, "pending", 0},
      {kNow, 2, "retry", true, "running", 3},
      {kNow, 3, "retry", false, "failed", 3},
      {kNow, 0, "failed", false, "failed", 0},
  };
  for (const Case& c : cases) {
    jobs::Job j = job();
    j.content.translation_ready_at = c.ready_at;
    j.content.translation_attempts = c.attempts;
    j.content.translation_state = c.state;
    // Every case stores the job under the same id "j", so the row left by the case before must be
    // replaced for the next one to start clean.
    put_job(j);
    EXPECT_EQ(claim().has_value(), c.claimed) << c.state << " " << c.attempts;
    const jobs::Job after = stored("j");
    EXPECT_EQ(after.content.translation_state, c.state_after) << c.state << " " << c.attempts;
    EXPECT_EQ(after.content.translation_attempts, c.attempts_after) << c.state << " " << c.attempts;
  }
}

TEST_F(TranslationClaims, AClaimIsHeldFor89999MsAndThenTakenOver) {
  put_job(job());
  auto first = claim("key", kNow);
  ASSERT_TRUE(first);
  EXPECT_EQ(stored("j").content.translation_claim, first);
  // The refused calls don't prolong the hold: it still ends 90'000 ms after the first claim,
  // although two calls came one millisecond before that.
  EXPECT_FALSE(claim("key", kNow + 89'999));
  EXPECT_FALSE(claim("new-key", kNow + 89'999));  // nor under a new key
  // A refusal must not leave the asked-for key behind, or the running claim would belong to a key
  // it was not given for.
  EXPECT_EQ(stored("j").content.translation_key, "key");
  auto second = claim("key", kNow + 90'000);
  ASSERT_TRUE(second);
  // The takeover gives a new claim value and counts as an attempt of its own. The two refusals in
  // between are not counted, so the total is 2 and not 4.
  EXPECT_NE(*second, *first);
  EXPECT_EQ(stored("j").content.translation_attempts, 2u);
}

TEST_F(TranslationClaims, ANewKeyStartsAfreshWithEmptyBodies) {
  jobs::Job j = job();
  j.content.translation_state = "failed";
  j.content.translation_attempts = 3;
  j.content.translation_error = "broke";
  put_job(j);
  EXPECT_FALSE(claim("key"));
  // The key alone makes the difference here: the same failed job was just refused under its old
  // key. The attempts restart from zero and this claim counts as the first, so 3 becomes 1.
  ASSERT_TRUE(claim("new-key"));
  const jobs::Job after = stored("j");
  EXPECT_EQ(after.content.translation_key, "new-key");
  EXPECT_EQ(after.content.translation_attempts, 1u);
  EXPECT_EQ(after.content.translation_error, std::nullopt);
  ASSERT_EQ(after.mail_presentations.size(), 1u);
  // Only the translated body is dropped with the old key; the entry itself and its title stay.
  EXPECT_EQ(after.mail_presentations[0].body, "");
  EXPECT_EQ(after.mail_presentations[0].title, "Title");
}

TEST_F(TranslationClaims, NoClaimForAnotherInputKeyADeletedOrAMissingJob) {
  jobs::Job other = job();
  other.content.input_key = "older";
  put_job(other);
  EXPECT_FALSE(claim());
  jobs::Job deleted = job();
  deleted.deleted = true;
  put_job(deleted);
  EXPECT_FALSE(claim());
  sql("DELETE FROM jobs");
  // Calls the store directly because a missing job is an error and not a refusal, and claim()
  // would throw on it. The other key and the deleted job above give an empty claim.
  auto missing = await(db_.claim_translation("j", "in", "key", kNow));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "任务不存在");
}

TEST_F(TranslationClaims, TheListHoldsOpenTranslationsOldestFirst) {
  const auto put = [&](const std::string& id, std::int64_t created, const std::string& state,
                       const std::string& status = "queued") {
    jobs::Job j = job(id);
    j.created_at = created;
    j.status = status;
    j.content.translation_state = state;
    put_job(j);
  };
  // Stored ahead of "early" on purpose, so a list in order of insertion would not pass.
  put("late", 9, "retry");
  put("early", 1, "pending");
  // A failed translation stays in the list although a claim under its present key is refused,
  // since a claim under a new key can still start it afresh.
  put("failed", 5, "failed");
  put("done", 2, "completed");
  put("partial", 3, "partial");
  // The translation is still pending, so the job's own status is what keeps it out of the list.
  put("expired", 4, "pending", "expired");
  jobs::Job replay = job("replay");
  // The replay is otherwise an ordinary queued job with a pending translation; only replay_of
  // excludes it.
  replay.replay_of = "early";
  put_job(replay);
  auto listed = await(db_.translation_jobs());
  ASSERT_TRUE(listed) << listed.error().message;
  std::vector<std::string> ids;
  for (const auto& j : *listed) ids.push_back(j.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"early", "failed", "late"}));
}

}  // namespace
