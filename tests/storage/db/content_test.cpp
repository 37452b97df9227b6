// Content steps and the content state of a job, through the database
// thread on a real file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json/value.h"
#include "domain/model/clock.h"
#include "storage/db/content.h"
#include "storage/db/store_fixture.h"

namespace {

namespace db = tovu::storage::db;
using tovu::json::Value;
using tovu::domain::model::jobs::Job;
using tovu::testing::await;
using tovu::testing::pending_job;
using tovu::testing::StoreTest;

using Rows = std::vector<std::string>;

// A job held by the summary attempt "A" under the input key "K", with the
// translation key "T".
Job held_job(const std::string& id) {
  Job job = pending_job(id);
  job.summary_retry.attempt_id = "A";
  // Far in the past, so that a later refresh to the current time can be told from the value set
  // here.
  job.summary_retry.started_at = 1;
  job.content.input_key = "K";
  job.content.translation_key = "T";
  return job;
}

// Keeps three answers apart: stored or already there, refused because the caller has no right to
// the job, and failed with a message.
std::string outcome(const tovu::Result<bool>& answer) {
  if (!answer) return answer.error().message;
  return *answer ? "true" : "false";
}

// Runs the step calls on one job, "j", and reads the table directly to see what was stored.
class ContentSteps : public StoreTest {
 protected:
  // The defaults are the attempt and input key of held_job. Passing no attempt takes the path of
  // translation steps, which is checked by key instead of by attempt.
  std::string save(const std::string& name, Value value, std::optional<std::string> attempt = "A",
                   const std::string& key = "K") {
    return outcome(await(db().save_step("j", key, name, std::move(attempt), std::move(value))));
  }
  Rows steps() { return rows("SELECT input_key||' '||step FROM content_steps ORDER BY input_key,step"); }
};

// Stored steps count in bytes, as the new text does: three-byte characters
// make the first step's text three times longer in bytes than in characters.
TEST_F(ContentSteps, TheBudgetIsFourMebibytesOfStoredBytes) {
  put(held_job("j"));
  std::string cjk;
  for (int i = 0; i < 1'000'000; ++i) cjk += "中";
  ASSERT_EQ(save("extracting:a:0:1", Value(cjk)), "true");  // 3,000,002 bytes
  // The budget is 4,194,304 bytes, so 1,194,300 characters are left for the second text: 3,000,002
  // + 1,194,300 + 2 quotes reaches it exactly. One more character makes 4,194,305 and is refused.
  const std::size_t rest = db::content::kContentBudget - 3'000'002 - 2;  // less the quotes

  EXPECT_EQ(save("extracting:b:0:1", Value(std::string(rest + 1, 'a'))),
            db::content::kBudgetReached);
  EXPECT_EQ(steps(), (Rows{"K extracting:a:0:1"}));
  EXPECT_EQ(save("extracting:b:0:1", Value(std::string(rest, 'a'))), "true");  // exactly the budget
  // The cast to a blob makes length() count bytes; on text it would count characters and give a
  // far smaller sum.
  EXPECT_EQ(value("SELECT SUM(length(CAST(data AS BLOB))) FROM content_steps"), "4194304");
  // Nothing more fits, not even a step stored before, whose text still counts.
  EXPECT_EQ(save("merging:0:0", Value(0)), db::content::kBudgetReached);
  EXPECT_EQ(save("extracting:b:0:1", Value(std::string(rest, 'a'))), db::content::kBudgetReached);
  // Steps under the translation key draw on the same budget of the job, so a new key does not open
  // a new one.
  EXPECT_EQ(save("x", Value(0), std::nullopt, "T"), db::content::kBudgetReached);
  EXPECT_EQ(steps(), (Rows{"K extracting:a:0:1", "K extracting:b:0:1"}));
  EXPECT_EQ(stored("j").content.completed_steps, 2u);
}

TEST_F(ContentSteps, OnlyTheHoldingAttemptOrAnInputKeyOfTheJobStoresASteps) {
  // With an attempt, that attempt must hold the job, and the job must not be queued, handled or
  // deleted. Without one, the key must be the job's input or translation key and the job must not
  // be deleted; handled or queued does not matter then.
  struct Case {
    const char* name;
    void (*change)(Job&);
    std::optional<std::string> attempt;
    std::string key;
    const char* answer;
  } cases[] = {
      {"the holding attempt", [](Job&) {}, "A", "K", "true"},
      {"another attempt", [](Job&) {}, "B", "K", "false"},
      {"no attempt running", [](Job& j) { j.summary_retry.attempt_id.reset(); }, "A", "K", "false"},
      {"queued", [](Job& j) { j.status = "queued"; }, "A", "K", "false"},
      {"handled", [](Job& j) { j.handled = true; }, "A", "K", "false"},
      {"deleted", [](Job& j) { j.deleted = true; }, "A", "K", "false"},
      {"translation step of a handled job", [](Job& j) { j.handled = true; }, std::nullopt, "T",
       "true"},
      {"translation step under the input key", [](Job& j) { j.status = "queued"; }, std::nullopt,
       "K", "true"},
      {"translation step of a deleted job", [](Job& j) { j.deleted = true; }, std::nullopt, "T",
       "false"},
      {"translation step of another key", [](Job&) {}, std::nullopt, "X", "false"},
  };
  for (const Case& c : cases) {
    Job job = held_job("j");
    c.change(job);
    put(job);
    // Steps accepted in an earlier row would otherwise be counted, and the repeated name would
    // meet a step that is already stored.
    sql("DELETE FROM content_steps");
    EXPECT_EQ(save("s", Value("v"), c.attempt, c.key), c.answer) << c.name;
    // The answer alone is not enough: a refusal must also have left no row.
    EXPECT_EQ(value("SELECT COUNT(*) FROM content_steps"), std::string(c.answer) == "true" ? "1" : "0")
        << c.name;
  }
}

TEST_F(ContentSteps, AStepIsStoredOnceAndReadBackAsItsValue) {
  put(held_job("j"));
  // Taken before the saves, as a lower bound for the refreshed start of the attempt.
  const std::int64_t before = tovu::domain::model::now_ms();
  Value first = Value::object();
  (*first.as_object())["facts"] = Value::array({Value("一"), Value(2)});
  ASSERT_EQ(save("extracting:a:0:1", first), "true");
  // The second save under the same name answers "true" but leaves the first value in place, so
  // repeating a step cannot change what later steps were built on.
  ASSERT_EQ(save("extracting:a:0:1", Value("second")), "true");

  EXPECT_EQ(value("SELECT data FROM content_steps"), R"({"facts":["一",2]})");
  const Job job = stored("j");
  EXPECT_EQ(job.content.completed_steps, 1u);
  ASSERT_TRUE(job.summary_retry.started_at);
  EXPECT_GE(*job.summary_retry.started_at, before);  // the attempt stays alive

  // The answer has two layers: the outer one tells whether the read worked, the inner one whether
  // the step exists. A step not yet stored is therefore a success without a value.
  auto read = await(db().step("j", "K", "extracting:a:0:1"));
  ASSERT_TRUE(read && *read) << (read ? "no value" : read.error().message);
  EXPECT_EQ(**read, first);
  auto missing = await(db().step("j", "K", "merging:0:0"));
  ASSERT_TRUE(missing);
  EXPECT_FALSE(*missing);

  // Inserted with plain SQL, because a save writes well-formed JSON. The object is complete but
  // followed by more text, and this has to be an error, not a step that seems absent.
  sql("INSERT INTO content_steps VALUES('j','K','broken','{\"a\":1} x')");
  auto broken = await(db().step("j", "K", "broken"));
  ASSERT_FALSE(broken);
  EXPECT_NE(broken.error().message.find("line 1 column"), std::string::npos)
      << broken.error().message;
}

TEST_F(ContentSteps, ClearingAStepTakesTheMergeAndCompressionStepsOfItsKeyAlong) {
  put(held_job("j"));
  for (const char* name :
       {"extracting:a:0:1", "extracting:b:0:1", "merging:0:0", "merging:1:0", "compressing:once"}) {
    ASSERT_EQ(save(name, Value(1)), "true");
  }
  // The same step name under the translation key, to show that clearing stays within one key.
  ASSERT_EQ(save("merging:0:0", Value(1), std::nullopt, "T"), "true");

  // A foreign attempt is refused, and so is the holding attempt when it names a key other than the
  // job's input key. The six steps counted afterwards show that neither call deleted anything.
  auto stale = await(db().clear_steps("j", "B", "K", "extracting:a:0:1"));
  ASSERT_FALSE(stale);
  EXPECT_EQ(stale.error().message, db::content::kStepsStopped);
  auto other_key = await(db().clear_steps("j", "A", "T", "merging:0:0"));
  ASSERT_FALSE(other_key);
  EXPECT_EQ(other_key.error().message, db::content::kStepsStopped);
  EXPECT_EQ(steps().size(), 6u);

  auto cleared = await(db().clear_steps("j", "A", "K", "extracting:a:0:1"));
  ASSERT_TRUE(cleared) << cleared.error().message;
  // Merge and compression steps are built from the extracted ones, so they go even though just one
  // extraction was cleared. The other extraction can be used again.
  EXPECT_EQ(steps(), (Rows{"K extracting:b:0:1", "T merging:0:0"}));
  // Two rows remain but the count is 1, because the step under the translation key is not part of
  // it.
  EXPECT_EQ(stored("j").content.completed_steps, 1u);
}

TEST_F(ContentSteps, ANewInputKeyStartsTheContentStateAfresh) {
  Job job = held_job("j");
  // Fills state that belongs to the old key, so that anything carried over to the new one shows in
  // the comparison below.
  job.content.stage = "extracting";
  job.content.stage_started_at = 5;
  job.content.stage_attempt_id = "A";
  job.content.translation_state = "completed";
  job.content.translation_done = 3;
  job.content.reading.state = "ready";
  job.content.facts.push_back({"e", 0, 1, "q", "fact", "fact"});
  put(job);
  ASSERT_EQ(save("extracting:a:0:1", Value(1)), "true");
  ASSERT_EQ(save("translation:x:0:1", Value(1), std::nullopt, "T"), "true");

  // The same attempt entering its stage again keeps the stage's start.
  ASSERT_TRUE(await(db().update_content("j", "A", "K", "extracting")));
  // Attempt, key and stage are the same as before, so the start of 5 stays and no step is dropped.
  EXPECT_EQ(stored("j").content.stage_started_at, 5);
  EXPECT_EQ(steps().size(), 2u);

  const std::int64_t before = tovu::domain::model::now_ms();
  ASSERT_TRUE(await(db().update_content("j", "A", "K2", "compressing")));
  const Job after = stored("j");
  EXPECT_TRUE(steps().empty());
  // Built from an empty state with four fields set, so a translation, reading or fact left from
  // the old key makes the comparison fail. The start time is copied from the result, since its
  // exact value is unknown, and is checked against the clock separately.
  tovu::domain::model::jobs::ContentState expected;
  expected.input_key = "K2";
  expected.stage = "compressing";
  expected.stage_attempt_id = "A";
  expected.stage_started_at = after.content.stage_started_at;
  EXPECT_EQ(after.content, expected);
  EXPECT_GE(*after.content.stage_started_at, before);
  EXPECT_GE(*after.summary_retry.started_at, before);

  // A new stage of the same attempt starts the stage again.
  Job again = stored("j");
  // Set to an old value first; otherwise a start left unchanged by the next call would pass the
  // check as well.
  again.content.stage_started_at = 7;
  put(again);
  ASSERT_TRUE(await(db().update_content("j", "A", "K2", "merging")));
  EXPECT_GE(*stored("j").content.stage_started_at, before);
}

TEST_F(ContentSteps, AnAttemptThatNoLongerHoldsTheJobChangesNothing) {
  // Four ways in which attempt "A" can lose the job: another attempt took it, or it was queued,
  // handled or deleted.
  for (auto change : std::vector<void (*)(Job&)>{
           [](Job& j) { j.summary_retry.attempt_id = "B"; }, [](Job& j) { j.status = "queued"; },
           [](Job& j) { j.handled = true; }, [](Job& j) { j.deleted = true; }}) {
    Job job = held_job("j");
    change(job);
    put(job);
    auto answer = await(db().update_content("j", "A", "K2", "merging"));
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().message, db::content::kStepsStopped);
    // Compares the whole job, so a refused call may not even refresh the start of the attempt.
    EXPECT_EQ(stored("j"), job);
  }
  // An unknown job gets its own message, so a caller can tell it from a job that has been taken
  // away.
  auto missing = await(db().update_content("none", "A", "K", "merging"));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, db::kJobMissing);
}

TEST_F(ContentSteps, DeletingTheJobDeletesItsSteps) {
  put(held_job("j"));
  ASSERT_EQ(save("extracting:a:0:1", Value(1)), "true");
  // The job row is removed with plain SQL and no store call, so the steps have to go by a rule of
  // the database itself.
  sql("DELETE FROM jobs WHERE id='j'");
  EXPECT_EQ(value("SELECT COUNT(*) FROM content_steps"), "0");
}

}  // namespace
