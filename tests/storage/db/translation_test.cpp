// The translation state of a job, through the database thread on a real
// file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "domain/model/clock.h"
#include "domain/model/jobs/translation.h"
#include "storage/db/store_fixture.h"

namespace {

using tovu::domain::model::jobs::Job;
using tovu::domain::model::jobs::MailPresentation;
using tovu::testing::await;
using tovu::testing::pending_job;
using tovu::testing::StoreTest;

// A queued job whose translation is claimed with "claim-1" under the input
// key "K", on its second attempt.
Job claimed_job(const std::string& id) {
  Job job = pending_job(id);
  job.status = "queued";
  job.content.input_key = "K";
  job.content.translation_key = "T";
  job.content.translation_state = "running";
  job.content.translation_claim = "claim-1";
  // A start time far before any real clock reading, so a test can tell a refreshed start from the
  // one stored here.
  job.content.translation_started_at = 1;
  job.content.translation_attempts = 2;
  return job;
}

std::vector<MailPresentation> presentations() { return {{"e1", "标题", "sender", "正文"}}; }

// The defaults of `report` match what `claimed_job` stores, so a test spells out only the part it
// varies and every other part still fits the claim.
class Translation : public StoreTest {
 protected:
  tovu::Result<bool> report(std::optional<std::string> error, bool retryable, std::uint64_t done,
                            std::uint64_t total, const std::string& claim = "claim-1",
                            const std::string& key = "K") {
    // The reported presentations are the same ones the tests compare with, so an accepted report
    // also shows in the job's `mail_presentations`.
    return await(db().write_content_state("j", key, claim, presentations(), std::move(error),
                                          retryable, done, total));
  }
};

// Checks the state chosen from error, attempt and counts. With no error, 2 of 5 stays running,
// while 5 of 4 completes, since a done count above the total also ends it. 0 of 0 ends as
// completed or partial depending on `scope_complete`. A retryable error gives retry at attempt 2
// but failed at attempt 3; an error that is not retryable fails at attempt 1 already.
TEST_F(Translation, AReportMovesTheClaimedTranslationOn) {
  struct Case {
    const char* name;
    std::uint32_t attempts;
    bool scope_complete;
    std::optional<std::string> error;
    bool retryable;
    std::uint64_t done, total;
    const char* state;
    // Only a translation that goes on running keeps its claim; every other outcome releases it,
    // retry included.
    bool claim_kept;
    bool waits;  // ready only 30,000 ms after the report
  } cases[] = {
      {"nothing to translate, whole body", 2, true, std::nullopt, false, 0, 0, "completed", false, false},
      {"nothing to translate, part of the body", 2, false, std::nullopt, false, 0, 0, "partial", false,
       false},
      {"finished", 1, true, std::nullopt, false, 5, 4, "completed", false, false},
      {"in progress", 2, true, std::nullopt, false, 2, 5, "running", true, false},
      {"retryable failure at attempt 2", 2, false, "timeout", true, 1, 5, "retry", false, true},
      {"retryable failure at attempt 3", 3, false, "timeout", true, 1, 5, "failed", false, true},
      {"final failure", 1, false, "refused", false, 1, 5, "failed", false, true},
  };
  for (const Case& c : cases) {
    Job job = claimed_job("j");
    job.content.translation_attempts = c.attempts;
    job.content.translation_scope_complete = c.scope_complete;
    // An old error makes three outcomes distinguishable: progress leaves it in place, completed or
    // partial clears it, and a failure replaces it with the reported one.
    job.content.translation_error = "earlier";
    job.content.translation_ready_at = 0;
    put(job);
    // The two clock readings bracket the call, so the time the store wrote can be checked without
    // knowing it exactly.
    const std::int64_t before = tovu::domain::model::now_ms();
    auto answer = report(c.error, c.retryable, c.done, c.total);
    const std::int64_t after = tovu::domain::model::now_ms();
    // The outer result tells whether the storage call worked, the inner bool whether the report
    // was applied to the job.
    ASSERT_TRUE(answer && *answer) << c.name;
    const Job written = stored("j");
    const auto& content = written.content;
    EXPECT_EQ(content.translation_state, c.state) << c.name;
    EXPECT_EQ(content.translation_claim.has_value(), c.claim_kept) << c.name;
    EXPECT_EQ(content.translation_done, c.done) << c.name;
    EXPECT_EQ(content.translation_total, c.total) << c.name;
    EXPECT_EQ(written.mail_presentations, presentations()) << c.name;
    ASSERT_TRUE(content.translation_started_at) << c.name;
    // The job was stored with a start of 1, so this holds only if the report rewrote the start
    // time.
    EXPECT_GE(*content.translation_started_at, before) << c.name;
    if (c.waits) {
      // Both times must come from one clock reading: a start of 1,000,000 gives exactly 1,030,000.
      // The wait is also set when the state is failed, not just for retry.
      EXPECT_EQ(content.translation_ready_at, *content.translation_started_at + 30'000) << c.name;
      EXPECT_EQ(content.translation_error, c.error) << c.name;
    } else {
      EXPECT_EQ(content.translation_ready_at, 0) << c.name;
      EXPECT_EQ(content.translation_error,
                c.claim_kept ? std::optional<std::string>("earlier") : std::nullopt)
          << c.name;
    }
    EXPECT_LE(*content.translation_started_at, after) << c.name;
  }
}

// Claim and input key must both match exactly, and the job must be neither deleted nor in an ended
// status. Each case breaks one of these conditions and leaves the others intact.
TEST_F(Translation, AReportOfAStaleClaimOrAnEndedJobChangesNothing) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing.
    void (*change)(Job&);
    std::string claim;
    std::string key;
  } cases[] = {
      {"another claim", [](Job&) {}, "claim-2", "K"},
      {"the claim in other letter case", [](Job&) {}, "CLAIM-1", "K"},
      {"another input key", [](Job&) {}, "claim-1", "K2"},
      {"no claim", [](Job& j) { j.content.translation_claim.reset(); }, "claim-1", "K"},
      {"deleted", [](Job& j) { j.deleted = true; }, "claim-1", "K"},
      {"cancelled", [](Job& j) { j.status = "cancelled"; }, "claim-1", "K"},
      {"skipped", [](Job& j) { j.status = "skipped"; }, "claim-1", "K"},
      {"expired", [](Job& j) { j.status = "expired"; }, "claim-1", "K"},
  };
  for (const Case& c : cases) {
    Job job = claimed_job("j");
    c.change(job);
    put(job);
    auto answer = report(std::nullopt, false, 1, 1, c.claim, c.key);
    // A refused report is a successful call that answers false, so a worker that lost its claim
    // sees no storage error.
    ASSERT_TRUE(answer) << c.name;
    EXPECT_FALSE(*answer) << c.name;
    // Comparing the whole job also catches a partial write, such as presentations stored while the
    // state stayed put.
    EXPECT_EQ(stored("j"), job) << c.name;
  }
  // An unknown job id is an error, unlike a stale claim on a job that exists.
  auto missing = await(db().write_content_state("none", "K", "claim-1", {}, {}, false, 0, 0));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "任务不存在");
}

// Unlike a report, marking the scope is still accepted on a deleted job; the claim alone decides
// here.
TEST_F(Translation, TheScopeIsMarkedByTheClaimHolderEvenOfADeletedJob) {
  Job job = claimed_job("j");
  job.deleted = true;
  put(job);
  // The stale claim goes first, while the flag is still false; after the accepted call a wrong
  // write of true could not be seen.
  auto stale = await(db().mark_translation_scope("j", "K", "claim-2", true));
  ASSERT_TRUE(stale);
  EXPECT_FALSE(*stale);
  EXPECT_FALSE(stored("j").content.translation_scope_complete);
  auto marked = await(db().mark_translation_scope("j", "K", "claim-1", true));
  ASSERT_TRUE(marked);
  EXPECT_TRUE(*marked);
  EXPECT_TRUE(stored("j").content.translation_scope_complete);
}

TEST_F(Translation, AResetSendsEveryUnfinishedTranslationBackToWaiting) {
  const std::vector<std::string> states = {"pending", "running", "retry", "failed",
                                           "completed", "partial", ""};
  for (const std::string& state : states) {
    // One id per state, so all the jobs are in the store together and a single reset has to tell
    // them apart.
    Job job = claimed_job("j-" + state);
    job.content.translation_state = state;
    // Nonzero values for the ready time and the done count show which of them the reset clears:
    // the ready time goes to 0, the count of 4 stays.
    job.content.translation_ready_at = 99;
    job.content.translation_done = 4;
    put(job);
  }
  ASSERT_TRUE(await(db().reset_translations()));
  for (const std::string& state : states) {
    const auto content = stored("j-" + state).content;
    const bool unfinished = state == "pending" || state == "running" || state == "retry" ||
                            state == "failed";
    EXPECT_EQ(content.translation_state, unfinished ? "pending" : state) << state;
    // Finished translations are left alone entirely, so even the claim and the attempt count given
    // to them by `claimed_job` survive.
    EXPECT_EQ(content.translation_claim.has_value(), !unfinished) << state;
    EXPECT_EQ(content.translation_attempts, unfinished ? 0u : 2u) << state;
    EXPECT_EQ(content.translation_ready_at, unfinished ? 0 : 99) << state;
    EXPECT_EQ(content.translation_done, 4u) << state;
  }

  // Written past `put`, this row's data holds nothing but a translation state, and that state is
  // one the reset picks up. It makes the whole reset fail.
  sql("INSERT INTO jobs(id,source_id,status,created_at,ready_at,data) VALUES('bad','src','queued',"
      "0,0,'{\"content\":{\"translation_state\":\"failed\"}}')");
  // A well-formed job that the reset would turn to pending; it must stay failed, which shows that
  // the reset applies to all jobs or to none.
  Job failed = claimed_job("j-after");
  failed.content.translation_state = "failed";
  put(failed);
  EXPECT_FALSE(await(db().reset_translations()));
  EXPECT_EQ(stored("j-after").content.translation_state, "failed");  // nothing was written
}

TEST_F(Translation, TheUserAsksForTheTranslationAgainUnlessAClaimIsHeld) {
  put(claimed_job("j"));
  auto refused = await(db().queue_full_translation("j"));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "全文正在翻译，请稍候");

  // The same job without its claim: the held claim was the reason for the refusal, and neither the
  // failed state nor the deleted flag blocks a new request.
  Job finished = claimed_job("j");
  finished.content.translation_claim.reset();
  finished.content.translation_state = "failed";
  finished.content.translation_error = "refused";
  finished.content.translation_done = 3;
  finished.content.translation_total = 5;
  finished.deleted = true;
  put(finished);
  const std::int64_t before = tovu::domain::model::now_ms();
  ASSERT_TRUE(await(db().queue_full_translation("j")));
  const auto content = stored("j").content;
  EXPECT_EQ(content.translation_state, "pending");
  EXPECT_EQ(content.translation_attempts, 0u);
  EXPECT_FALSE(content.translation_error);
  // The job becomes ready from the moment of the request, where `reset_translations` sets 0
  // instead.
  EXPECT_GE(content.translation_ready_at, before);
  // The earlier progress stays visible until new reports replace it.
  EXPECT_EQ(content.translation_done, 3u);
  EXPECT_EQ(content.translation_total, 5u);
}

TEST_F(Translation, ASummaryAttemptIsActiveOnlyOnAPendingJobThatIsStillOpen) {
  // Folds the three outcomes into text, so a storage error shows its message in the failed
  // comparison instead of passing for false.
  const auto active = [&] {
    auto answer = await(db().summary_attempt_active());
    return answer ? (*answer ? "true" : "false") : answer.error().message;
  };
  EXPECT_EQ(active(), "false");
  Job job = pending_job("j");
  job.summary_retry.attempt_id = "A";
  // The element type is spelled out because each lambda has a type of its own and a braced list of
  // them could not be deduced.
  for (auto change : std::vector<void (*)(Job&)>{[](Job& j) { j.handled = true; },
                                                 [](Job& j) { j.deleted = true; },
                                                 [](Job& j) { j.status = "queued"; }}) {
    // Each change is made to a fresh copy, so exactly one condition differs from the active job.
    Job changed = job;
    change(changed);
    put(changed);
    EXPECT_EQ(active(), "false");
  }
  // The unchanged job comes last and answers true, which proves that the false answers came from
  // the single changes and not from the attempt itself.
  put(job);
  EXPECT_EQ(active(), "true");
}

}  // namespace
