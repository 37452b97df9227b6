// The pure rules over a job's content state and reading: claims, the
// translation's attempts and retries, content stages and the reading task.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "domain/model/jobs/claim.h"
#include "domain/model/jobs/content_pipeline.h"
#include "domain/model/jobs/reading_task.h"
#include "domain/model/jobs/translation.h"

namespace tovu::domain::model::jobs {
namespace {

// The rules take the current time as an argument, so a fixed value makes each limit exact to the
// millisecond.
constexpr std::int64_t kNow = 1'700'000'000'000;
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
// Stand for two workers competing for the same job; what matters is that the tokens differ.
const std::string kToken = "0b6d3c2e-8f5a-4c1e-9a7b-3d2f1e0c9b8a";
const std::string kOtherToken = "5f4e3d2c-1b0a-4987-8654-3210fedcba98";

// A claim counts while it is less than 90,000 ms old, and at exactly 90,000 it has lapsed. A start
// in the future still counts, and a missing start never does.
TEST(Claim, IsHonouredBelowNinetyThousandMilliseconds) {
  struct Case {
    std::optional<std::int64_t> started_at;
    std::int64_t now;
    bool honoured;
  };
  // From kMin to kMax the true difference does not fit in 64 bits, yet the claim must read as old.
  // The reverse pair must read as a start in the future.
  const Case cases[] = {
      {kNow, kNow, true},           {kNow - 89'999, kNow, true},
      {kNow - 90'000, kNow, false}, {kNow + 5'000, kNow, true},  // the clock went back
      {std::nullopt, kNow, false},  {kMin, kMax, false},  // no overflow at the ends of the range
      {kMax, kMin, true},
  };
  for (const Case& c : cases) {
    // In the message, -1 stands for a missing start time.
    EXPECT_EQ(claim_is_honoured(c.started_at, c.now), c.honoured)
        << (c.started_at ? *c.started_at : -1) << " at " << c.now;
  }
}

// A sum beyond either end of the range stops at that end instead of overflowing.
TEST(Claim, SaturatingAddHoldsAtTheEnds) {
  EXPECT_EQ(saturating_add(kNow, 30'000), kNow + 30'000);
  EXPECT_EQ(saturating_add(kMax - 1, 30'000), kMax);
  EXPECT_EQ(saturating_add(kMin, -1), kMin);
}

// A translation waiting to be claimed: no token, no start time, no attempts. The tests below
// change only the fields they are about.
ContentState pending_translation() {
  ContentState state;
  state.input_key = "input-1";
  state.translation_key = "tr-1";
  state.translation_state = std::string(translation_state::pending);
  return state;
}

// Claiming is what counts an attempt, not finishing, so a worker that disappears has still used
// one up.
TEST(Translation, ClaimRecordsTokenTimeStateAndOneMoreAttempt) {
  ContentState state = pending_translation();
  ASSERT_EQ(claim_translation(state, kToken, kNow), TranslationClaim::claimed);
  EXPECT_EQ(state.translation_claim, kToken);
  EXPECT_EQ(state.translation_started_at, kNow);
  EXPECT_EQ(state.translation_state, translation_state::running);
  EXPECT_EQ(state.translation_attempts, 1u);

  // A second worker meets the honoured claim, then takes it over once stale.
  EXPECT_EQ(claim_translation(state, kOtherToken, kNow + 89'999), TranslationClaim::not_claimable);
  // A refused claim must leave the holder's token in place, or the holder's results would no
  // longer be accepted.
  EXPECT_EQ(state.translation_claim, kToken);
  // Exactly 90,000 ms after the first claim it has lapsed. The takeover replaces the token and
  // counts as a second attempt.
  ASSERT_EQ(claim_translation(state, kOtherToken, kNow + 90'000), TranslationClaim::claimed);
  EXPECT_EQ(state.translation_claim, kOtherToken);
  EXPECT_EQ(state.translation_attempts, 2u);
}

// The ready time is inclusive: a claim one millisecond early is refused, and one at that very time
// succeeds.
TEST(Translation, ClaimWaitsForTheReadyTimeAndRefusesAFailedState) {
  ContentState waiting = pending_translation();
  waiting.translation_ready_at = kNow + 1;
  EXPECT_EQ(claim_translation(waiting, kToken, kNow), TranslationClaim::not_claimable);
  EXPECT_EQ(claim_translation(waiting, kToken, kNow + 1), TranslationClaim::claimed);

  ContentState failed = pending_translation();
  failed.translation_state = std::string(translation_state::failed);
  EXPECT_EQ(claim_translation(failed, kToken, kNow), TranslationClaim::not_claimable);
  // Compares the whole state with a freshly built one, to show that a refused claim changes
  // nothing at all.
  EXPECT_EQ(failed, [] {
    ContentState unchanged = pending_translation();
    unchanged.translation_state = std::string(translation_state::failed);
    return unchanged;
  }());
}

// Three attempts are the limit. Unlike an ordinary refusal, giving up does change the state: it
// becomes failed and loses its stale claim, while the count stays at 3.
TEST(Translation, AFourthAttemptIsNeverClaimed) {
  ContentState state = pending_translation();
  state.translation_attempts = 3;
  state.translation_claim = kToken;
  state.translation_started_at = kNow - 90'000;  // stale
  EXPECT_EQ(claim_translation(state, kOtherToken, kNow), TranslationClaim::given_up);
  EXPECT_EQ(state.translation_state, translation_state::failed);
  EXPECT_EQ(state.translation_claim, std::nullopt);
  EXPECT_EQ(state.translation_attempts, 3u);
}

// Every field is filled first, so that whatever the reset clears or leaves can be seen.
TEST(Translation, ANewKeyStartsAfreshUnlessAClaimIsHonoured) {
  ContentState state = pending_translation();
  state.translation_state = std::string(translation_state::partial);
  state.translation_attempts = 2;
  state.translation_done = 4;
  state.translation_total = 5;
  state.translation_ready_at = kNow;
  state.translation_error = "timeout";
  state.translation_claim = kToken;
  state.translation_started_at = kNow - 10;

  // The claim is only 10 ms old, so its holder may still be working under the old key and the new
  // one must wait.
  EXPECT_FALSE(adopt_translation_key(state, "tr-2", kNow));
  EXPECT_EQ(state.translation_key, "tr-1");
  // With the same key there is nothing to adopt, even though the claim has lapsed by then.
  EXPECT_FALSE(adopt_translation_key(state, "tr-1", kNow + 100'000));  // same key

  // The claim is now 100,010 ms old and no longer protects the old key.
  ASSERT_TRUE(adopt_translation_key(state, "tr-2", kNow + 100'000));
  EXPECT_EQ(state.translation_key, "tr-2");
  EXPECT_EQ(state.translation_state, translation_state::pending);
  EXPECT_EQ(state.translation_attempts, 0u);
  EXPECT_EQ(state.translation_done, 0u);
  EXPECT_EQ(state.translation_ready_at, 0);
  EXPECT_EQ(state.translation_claim, std::nullopt);
  EXPECT_EQ(state.translation_error, std::nullopt);
  EXPECT_EQ(state.translation_total, 5u);  // the reset leaves the total
}

// One report from the claim holder: attempts and scope_complete are set up beforehand, done, total
// and failure are passed in, and the last four fields are what the state must show afterwards.
struct ResultCase {
  const char* name;
  std::uint32_t attempts;
  std::uint64_t done;
  std::uint64_t total;
  std::optional<TranslationFailure> failure;
  bool scope_complete;
  std::string_view state;
  bool claim_kept;
  std::optional<std::string> error;
  std::int64_t ready_at;
};

// A report with parts still to do keeps the claim and the running state; any other outcome
// releases the claim.
TEST(Translation, ResultsOfTheClaimHolder) {
  // With all parts done, scope_complete decides between completed and partial. A failure comes
  // first: in the last case 0 of 0 parts are done and the scope is complete, yet the state is
  // retry. A retryable failure becomes failed once three attempts are used. Each failure sets the
  // ready time 30 seconds ahead, even when no retry follows.
  const ResultCase cases[] = {
      {"progress", 1, 2, 5, std::nullopt, false, translation_state::running, true, std::nullopt, 0},
      {"completed", 1, 5, 5, std::nullopt, true, translation_state::completed, false, std::nullopt,
       0},
      {"partial", 1, 5, 5, std::nullopt, false, translation_state::partial, false, std::nullopt, 0},
      {"retryable", 2, 1, 5, TranslationFailure{"rate limited", true}, false,
       translation_state::retry, false, "rate limited", kNow + 30'000},
      {"retryable, attempts used", 3, 1, 5, TranslationFailure{"rate limited", true}, false,
       translation_state::failed, false, "rate limited", kNow + 30'000},
      {"not retryable", 1, 1, 5, TranslationFailure{"refused", false}, false,
       translation_state::failed, false, "refused", kNow + 30'000},
      {"failure before any part", 1, 0, 0, TranslationFailure{"refused", true}, true,
       translation_state::retry, false, "refused", kNow + 30'000},
  };
  for (const ResultCase& c : cases) {
    ContentState state = pending_translation();
    state.translation_state = std::string(translation_state::running);
    state.translation_claim = kToken;
    state.translation_started_at = kNow - 1'000;
    state.translation_attempts = c.attempts;
    state.translation_scope_complete = c.scope_complete;
    // Asserted because a refused report would leave the state untouched, and every check below
    // would fail for that one reason.
    ASSERT_TRUE(
        record_translation_result(state, "input-1", kToken, c.done, c.total, c.failure, kNow))
        << c.name;
    EXPECT_EQ(state.translation_state, c.state) << c.name;
    EXPECT_EQ(state.translation_claim.has_value(), c.claim_kept) << c.name;
    EXPECT_EQ(state.translation_error, c.error) << c.name;
    EXPECT_EQ(state.translation_ready_at, c.ready_at) << c.name;
    EXPECT_EQ(state.translation_done, c.done) << c.name;
    EXPECT_EQ(state.translation_total, c.total) << c.name;
    // Each accepted report moves the start time to now, so a worker that keeps reporting does not
    // lose its claim after 90,000 ms.
    EXPECT_EQ(state.translation_started_at, kNow) << c.name;
  }
}

// A report counts only if both its input key and its token match the state. This keeps a worker
// that was replaced, or that worked on older content, from overwriting newer results.
TEST(Translation, ResultsOfAnotherTokenOrInputAreIgnored) {
  ContentState state = pending_translation();
  state.translation_claim = kToken;
  const ContentState before = state;
  EXPECT_FALSE(record_translation_result(state, "input-1", kOtherToken, 5, 5, std::nullopt, kNow));
  EXPECT_FALSE(record_translation_result(state, "input-2", kToken, 5, 5, std::nullopt, kNow));
  // Without a stored claim no token can match, so even the former holder is refused.
  state.translation_claim.reset();
  EXPECT_FALSE(record_translation_result(state, "input-1", kToken, 5, 5, std::nullopt, kNow));
  // The token is put back so that the whole state can be compared with the copy taken at the
  // start.
  state.translation_claim = kToken;
  EXPECT_EQ(state, before);
}

// These four states are put back to pending with a fresh count of attempts, and a claim is dropped
// even if it was still running. The last error stays, unlike when a new key is adopted.
TEST(Translation, AppliedSettingsResetOnlyUnfinishedTranslations) {
  for (std::string_view name : {translation_state::pending, translation_state::running,
                                translation_state::retry, translation_state::failed}) {
    ContentState state = pending_translation();
    state.translation_state = std::string(name);
    state.translation_claim = kToken;
    state.translation_ready_at = kNow;
    state.translation_attempts = 3;
    state.translation_error = "kept";
    EXPECT_TRUE(reset_unfinished_translation(state)) << name;
    EXPECT_EQ(state.translation_state, translation_state::pending);
    EXPECT_EQ(state.translation_claim, std::nullopt);
    EXPECT_EQ(state.translation_ready_at, 0);
    EXPECT_EQ(state.translation_attempts, 0u);
    EXPECT_EQ(state.translation_error, "kept");
  }
  // Finished states, and a state that was never set, are left alone, including their attempts.
  for (std::string_view name : {translation_state::not_needed, translation_state::partial,
                                translation_state::completed, std::string_view()}) {
    ContentState state = pending_translation();
    state.translation_state = std::string(name);
    state.translation_attempts = 3;
    EXPECT_FALSE(reset_unfinished_translation(state)) << name;
    EXPECT_EQ(state.translation_attempts, 3u);
  }
}

// Unlike claiming, a retry asks only whether a claim is stored, not how old it is. The claim has
// to be cleared first, here by the test itself.
TEST(Translation, RetryIsRefusedWhileAClaimIsStored) {
  ContentState state = pending_translation();
  state.translation_state = std::string(translation_state::failed);
  state.translation_attempts = 3;
  state.translation_error = "refused";
  state.translation_claim = kToken;
  state.translation_started_at = kNow - 1'000'000;  // even a stale claim
  auto refused = retry_full_translation(state, kNow);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "全文正在翻译，请稍候");

  state.translation_claim.reset();
  ASSERT_TRUE(retry_full_translation(state, kNow));
  EXPECT_EQ(state.translation_state, translation_state::pending);
  EXPECT_EQ(state.translation_attempts, 0u);
  EXPECT_EQ(state.translation_error, std::nullopt);
  // Ready at the current time, so a worker can claim it at once and need not sit out the delay
  // left by the failure.
  EXPECT_EQ(state.translation_ready_at, kNow);
}

TEST(ContentPipeline, ChunkSizeFollowsTheContextWindow) {
  // Between the limits the size is the window less 3072: 5000 gives 1928, and 7072 gives 4000, the
  // upper limit. The lower limit of 512 holds up to 3584, and also covers windows below 3072,
  // where an unsigned subtraction would wrap round to a huge number.
  const std::pair<std::uint32_t, std::uint64_t> cases[] = {
      {0, 512},     {3072, 512},  {3584, 512},   {3585, 513},
      {5000, 1928}, {7072, 4000}, {16384, 4000}, {4294967295u, 4000},
  };
  for (const auto& [tokens, bytes] : cases) EXPECT_EQ(chunk_bytes_for(tokens), bytes) << tokens;
}

// Comparing whole states shows that only the key, the chunk size and the first stage differ from
// the defaults.
TEST(ContentPipeline, ARunStartsEmptyWithItsKeyAndChunkSize) {
  const ContentState state = start_run("input-1", 2048);
  ContentState expected;
  expected.input_key = "input-1";
  expected.chunk_bytes = 2048;
  expected.stage = "extracting";
  EXPECT_EQ(state, expected);
}

// The result tells whether the state was thrown away because its input key no longer matched;
// ordinary stage changes return false.
TEST(ContentPipeline, EnteringAStage) {
  ContentState state = start_run("input-1", 2048);
  // Filled in so that the test can see these fields survive stage changes and vanish when the
  // inputs change.
  state.translation_key = "tr";
  state.reading.state = "ready";

  // First entry: the start time and attempt are recorded.
  EXPECT_FALSE(enter_stage(state, "input-1", "attempt-1", "extracting", kNow));
  EXPECT_EQ(state.stage_started_at, kNow);
  EXPECT_EQ(state.stage_attempt_id, "attempt-1");

  // The same stage under the same attempt keeps its start.
  EXPECT_FALSE(enter_stage(state, "input-1", "attempt-1", "extracting", kNow + 10));
  // The start must not move when a stage is entered again, or its elapsed time would be lost.
  EXPECT_EQ(state.stage_started_at, kNow);

  // A new stage, or a new attempt, starts the clock again.
  EXPECT_FALSE(enter_stage(state, "input-1", "attempt-1", "merging", kNow + 20));
  EXPECT_EQ(state.stage, "merging");
  EXPECT_EQ(state.stage_started_at, kNow + 20);
  EXPECT_FALSE(enter_stage(state, "input-1", "attempt-2", "merging", kNow + 30));
  EXPECT_EQ(state.stage_started_at, kNow + 30);
  EXPECT_EQ(state.stage_attempt_id, "attempt-2");
  // Work already recorded is kept through new stages and new attempts as long as the input key
  // stays the same.
  EXPECT_EQ(state.translation_key, "tr");

  // Other inputs void the whole state.
  EXPECT_TRUE(enter_stage(state, "input-2", "attempt-2", "classifying", kNow + 40));
  // Everything not listed here is back at its default. That includes the chunk size given to
  // start_run, along with the translation key and the reading.
  ContentState expected;
  expected.input_key = "input-2";
  expected.stage = "classifying";
  expected.stage_started_at = kNow + 40;
  expected.stage_attempt_id = "attempt-2";
  EXPECT_EQ(state, expected);
}

// A summary is extended above 500 characters in English and above 180 otherwise, an empty language
// included. The limit itself is not extended.
TEST(ContentPipeline, ExtendedSummariesCountCharacters) {
  const std::string en_500(500, 'a');
  EXPECT_FALSE(summary_is_extended(en_500, "en"));
  EXPECT_TRUE(summary_is_extended(en_500 + "a", "en"));
  std::string zh_180;
  // Counted in bytes, this text would be far over the limit.
  for (int i = 0; i < 180; ++i) zh_180 += "字";  // 540 bytes
  EXPECT_FALSE(summary_is_extended(zh_180, "zh"));
  EXPECT_TRUE(summary_is_extended(zh_180 + "字", "zh"));
  EXPECT_TRUE(summary_is_extended(std::string(181, 'a'), ""));
}

TEST(ContentPipeline, AFinishedRunIsReadyAndPicksTheTranslationState) {
  ContentState with_mail = start_run("input-1", 512);
  // 181 characters are one above the limit for zh, so the run is marked as extended. The last
  // argument alone separates pending from not_needed in the two halves of this test.
  finish_run(with_mail, std::string(181, 'a'), "zh", true);
  EXPECT_EQ(with_mail.stage, "ready");
  EXPECT_TRUE(with_mail.extended);
  EXPECT_EQ(with_mail.translation_state, "pending");

  ContentState without = start_run("input-1", 512);
  finish_run(without, "short", "en", false);
  EXPECT_FALSE(without.extended);
  EXPECT_EQ(without.translation_state, "not_needed");
}

// Builds a reading that matches the current version and "key-1", so a case starts a new task only
// because of its state, its age or the one thing it changes.
Reading reading_in(std::string_view state, std::optional<std::int64_t> started_at) {
  Reading reading;
  reading.version = std::string(kReadingVersion);
  reading.key = "key-1";
  reading.language = "zh";
  reading.state = std::string(state);
  reading.started_at = started_at;
  return reading;
}

// A ready reading is kept whatever its age, even when a retry is asked for. A failed one starts
// again only on a retry, and a pending one only after 90,000 ms without a new start time or when
// it has none. Another key or version starts a new task in any state.
TEST(ReadingTask, WhenAStartBeginsANewTask) {
  struct Case {
    const char* name;
    Reading reading;
    std::string_view key;
    bool retry;
    bool start;
  };
  Reading other_version = reading_in("ready", kNow);
  other_version.version = "reading-v0";
  const Case cases[] = {
      {"ready stays", reading_in("ready", kNow - 1'000'000), "key-1", true, false},
      {"failed stays", reading_in("failed", kNow), "key-1", false, false},
      {"failed retried", reading_in("failed", kNow), "key-1", true, true},
      {"pending, 89,999 ms", reading_in("pending", kNow - 89'999), "key-1", false, false},
      {"pending, 90,000 ms", reading_in("pending", kNow - 90'000), "key-1", false, true},
      {"pending without time", reading_in("pending", std::nullopt), "key-1", false, true},
      {"never started", reading_in("", std::nullopt), "key-1", false, true},
      {"other key", reading_in("ready", kNow), "key-2", false, true},
      {"other version", other_version, "key-1", false, true},
      {"empty reading", Reading{}, "key-1", false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(reading_start_needed(c.reading, c.key, c.retry, kNow), c.start) << c.name;
  }
}

// Follows one reading through start, heartbeat, finish, a second start and a failure. Each step
// depends on the token left by the one before.
TEST(ReadingTask, StartHeartbeatAndEnd) {
  Reading reading = reading_in("failed", kNow - 5);
  // Leftovers of an earlier task; the comparison below shows that a start clears both the error
  // and the points.
  reading.error = "old failure";
  reading.points.push_back(ReadingPoint{"t", "s", {1}});
  start_reading(reading, "key-2", "en", kToken, kNow);
  Reading expected;
  expected.version = "reading-v1";
  expected.key = "key-2";
  expected.language = "en";
  expected.state = "pending";
  expected.token = kToken;
  expected.started_at = kNow;
  EXPECT_EQ(reading, expected);

  // Key and token must both match, and a refused heartbeat leaves the time alone.
  EXPECT_FALSE(reading_heartbeat(reading, "key-2", kOtherToken, kNow + 5));
  EXPECT_FALSE(reading_heartbeat(reading, "key-1", kToken, kNow + 5));
  EXPECT_EQ(reading.started_at, kNow);
  EXPECT_TRUE(reading_heartbeat(reading, "key-2", kToken, kNow + 5));
  // The heartbeat moves started_at itself, so the 90,000 ms limit on a pending task runs from its
  // last sign of life.
  EXPECT_EQ(reading.started_at, kNow + 5);

  const std::vector<ReadingPoint> points{{"Topic", "Summary", {1, 2}}};
  EXPECT_FALSE(finish_reading(reading, "key-2", kOtherToken, points));
  EXPECT_EQ(reading.state, "pending");
  ASSERT_TRUE(finish_reading(reading, "key-2", kToken, points));
  EXPECT_EQ(reading.state, "ready");
  // Clearing the token is what shuts out the late failure tried below.
  EXPECT_EQ(reading.token, std::nullopt);
  EXPECT_EQ(reading.error, std::nullopt);
  EXPECT_EQ(reading.points, points);
  // Once ended, the task's later writes are ignored.
  EXPECT_FALSE(fail_reading(reading, "key-2", kToken, "late"));
  EXPECT_EQ(reading.state, "ready");

  // start_reading does not ask whether a start is needed; it replaces even a ready reading, so
  // callers have to check first.
  start_reading(reading, "key-2", "en", kOtherToken, kNow + 10);
  ASSERT_TRUE(fail_reading(reading, "key-2", kOtherToken, "AI refused"));
  EXPECT_EQ(reading.state, "failed");
  EXPECT_EQ(reading.token, std::nullopt);
  EXPECT_EQ(reading.error, "AI refused");
}

// Age plays no part: the task started at kNow is ended as well, because no task of an earlier run
// can still be working.
TEST(ReadingTask, ServiceStartEndsPendingTasks) {
  Reading pending = reading_in("pending", kNow);
  pending.token = kToken;
  ASSERT_TRUE(interrupt_reading(pending));
  EXPECT_EQ(pending.state, "failed");
  EXPECT_EQ(pending.token, std::nullopt);
  EXPECT_EQ(pending.error, "上次要点整理已中断，成功步骤已保留，可重试要点");

  // Any state other than pending, including one never set, is left exactly as it was.
  for (std::string_view state : {"ready", "failed", ""}) {
    Reading other = reading_in(state, kNow);
    const Reading before = other;
    EXPECT_FALSE(interrupt_reading(other));
    EXPECT_EQ(other, before);
  }
}

}  // namespace
}  // namespace tovu::domain::model::jobs
