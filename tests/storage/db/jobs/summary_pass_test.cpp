// The summary worker's job-store calls on a real database: the recovery
// sweep, the expiry of mail re-reads, the candidate list and the storing of
// a finished summary.
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <random>
#include <tuple>
#include <string>
#include <vector>

#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/intake.h"
#include "storage/db/queries/counts_cache.h"
#include "storage/db/rows.h"
#include "storage/db/store_stamp.h"
#include "storage/db/summary_pass.h"
#include "tests/storage/db/jobs/store_fixture.h"

namespace {

namespace db = tovu::storage::db;
namespace jobs = tovu::domain::model::jobs;
using tovu::testing::await;
using tovu::testing::make_event;
using tovu::testing::make_job;
using tovu::testing::make_source;

// Checks the steps that move jobs in and out of pending_summary: the recovery sweep, the timeout
// of mail re-reads, the paged candidate list and the saving of a summary. Jobs are seeded through
// the fixture, one call is made with the time passed in, and the stored jobs are read back, so
// limits can be tested to the millisecond. Two random walks compare a sweep that may skip work
// with one that reads everything. SaveSummaryTest adds a job in the middle of an attempt, which a
// matching save request then completes or fails to complete.
constexpr std::int64_t kNow = 10'000'000;

class SummaryPassStore : public tovu::testing::StoreTest {
 public:
  // The jobs of these tests mostly belong to "s", an enabled source with summaries, unless a test
  // sets up its own.
  void SetUp() override { put_source(make_source("s", "webhook")); }

  // Builds the job without storing it, so a test can still alter it before put_job.
  jobs::Job failed(const std::string& id, const std::string& kind_text, std::uint32_t attempts) {
    jobs::Job job = make_job(id, "s", "failed");
    job.summary_retry.failure_kind = kind_text;
    job.summary_retry.attempts = attempts;
    job.error = "bad answer";
    return job;
  }
  // True means that the sweep wrote something. An error is thrown, so it cannot be read as
  // "nothing to do".
  bool recover(std::int64_t now = kNow) {
    auto changed = await(db_.recover_jobs(now));
    if (!changed) throw std::runtime_error(changed.error().message);
    return *changed;
  }
};

TEST_F(SummaryPassStore, RecoverySendsBackWhatItMayAndClosesWhatExpired) {
  // The three jobs mark the limits of a retry: a bad answer after two attempts goes back, the same
  // after three stays failed, and an authentication failure stays failed after its first.
  put_job(failed("retry", "invalid_response", 2));
  put_job(failed("exhausted", "invalid_response", 3));
  put_job(failed("final", "authentication", 1));
  jobs::Job late = failed("late", "timeout", 1);
  late.status = "interrupted";
  // Equal to the sweep's time, which already counts as expired. This comes before any retry,
  // although a timeout after one attempt could otherwise go back.
  late.expires_at = kNow;
  late.wait_reason = "held";
  put_job(late);
  jobs::Job archived = failed("archived", "invalid_response", 1);
  // One attempt and a retryable kind, so the flag alone keeps this job as it is.
  archived.archived = true;
  put_job(archived);
  // A merged batch job takes its batch's earlier member expiry.
  jobs::Job merged = failed("batch", "timeout", 1);
  merged.kind = "webhook_batch";
  put_job(merged);
  sql("INSERT INTO external_batches(id,source_id,state,first_at,last_at,due_at,source_json,priority,request_count) "
      "VALUES('batch','s','done',1,1,1,'{}','normal',1)");
  // The batch and its job share the id "batch". The member expires at kNow - 1, and the sweep has
  // to take that time over into the job, which has no expiry of its own.
  sql("INSERT INTO external_batch_members VALUES('batch','e1','h',1," + std::to_string(kNow - 1) + ")");

  EXPECT_TRUE(recover());
  const jobs::Job retried = stored("retry");
  EXPECT_EQ(retried.status, "pending_summary");
  EXPECT_EQ(retried.wait_reason, "summary_retry_scheduled");
  // A retry after two attempts waits 30 seconds: 10'000'000 + 30'000 = 10'030'000.
  EXPECT_EQ(retried.ready_at, kNow + 30'000);
  EXPECT_EQ(retried.summary_retry.attempts, 2u);
  EXPECT_EQ(retried.error, "bad answer");
  EXPECT_EQ(stored("exhausted").status, "failed");
  EXPECT_EQ(stored("final").status, "failed");
  EXPECT_EQ(stored("archived").status, "failed");
  EXPECT_EQ(stored("late").status, "expired");
  // Closing a job clears the reason it was waiting for, here "held".
  EXPECT_EQ(stored("late").wait_reason, std::nullopt);
  EXPECT_EQ(stored("late").updated_at, kNow);
  EXPECT_EQ(stored("batch").status, "expired");
  EXPECT_EQ(stored("batch").expires_at, kNow - 1);
  // The retried job is pending now and the expired ones are closed, so a second sweep at the same
  // time writes nothing.
  EXPECT_FALSE(recover());  // nothing left to do
}

TEST_F(SummaryPassStore, AQueuedJobWithAnUndecidedMailGoesBackToTheAi) {
  // The decision and the ledger row share the key "m1", which the event names in mail_identity.
  // That chain leads from the queued job to a mail still being processed.
  sql("INSERT INTO live_mail_decisions VALUES('m1','processing',1,1)");
  sql("INSERT INTO mail_ledger(key,account,mailbox,uid_validity,uid) VALUES('m1','a','INBOX',1,1)");
  jobs::EventRecord mail = make_event("e1", "s", 1);
  mail.mail_identity = "m1";
  put_event(mail);
  jobs::Job job = make_job("q", "s", "queued");
  job.event_ids = {"e1"};
  job.text = "spoken";
  job.summary_retry.attempts = 2;
  put_job(job);
  EXPECT_TRUE(recover());
  const jobs::Job back = stored("q");
  EXPECT_EQ(back.status, "pending_summary");
  EXPECT_EQ(back.text, "");
  // Unlike a scheduled retry, this one starts afresh: the attempts go back to 0 and the job is
  // ready at once, at kNow.
  EXPECT_EQ(back.summary_retry.attempts, 0u);
  EXPECT_EQ(back.wait_reason, "summary_retry_requested");
  EXPECT_EQ(back.ready_at, kNow);
}

TEST_F(SummaryPassStore, AMailReReadIsHeldFor89999Ms) {
  // The two jobs lie on either side of the limit: 89'999 ms after its start a re-read is still
  // held, and at exactly 90'000 ms it is given up.
  for (const auto& [id, started] : {std::pair<std::string, std::int64_t>{"held", kNow - 89'999},
                                    {"lost", kNow - 90'000}}) {
    jobs::Job job = make_job(id, "s", "pending_summary");
    job.summary_retry.mail_reload_id = "r-" + id;
    job.summary_retry.mail_reload_started_at = started;
    put_job(job);
  }
  ASSERT_TRUE(await(db_.expire_mail_reloads(kNow)));
  EXPECT_EQ(stored("held").status, "pending_summary");
  EXPECT_EQ(stored("held").summary_retry.mail_reload_id, "r-held");
  const jobs::Job lost = stored("lost");
  EXPECT_EQ(lost.status, "failed");
  EXPECT_EQ(lost.error, "原文重读失败，未发起新的 AI 请求");
  // The job ends as failed with a reason that asks for attention, and the re-read id is cleared so
  // the next pass does not find it again.
  EXPECT_EQ(lost.wait_reason, "summary_needs_attention");
  EXPECT_EQ(lost.summary_retry.failure_kind, "mail_read");
  EXPECT_EQ(lost.summary_retry.mail_reload_error, "原文重读已超时或中断，请重试");
  EXPECT_EQ(lost.summary_retry.mail_reload_id, std::nullopt);
}

// The sweep and the re-read expiry skip a store that nobody wrote since
// they last found nothing to do, until the earliest time they passed over
// comes due. Along a random walk of job writes and clock moves, each answer
// is the plain reading's: the same call with its mark forgotten, right
// after, finds nothing left to do.
TEST_F(SummaryPassStore, TheSweepsAnswerAsAPlainSweepAlongARandomWalk) {
  // The fixed seed lets a failing step be met again with the same build.
  std::mt19937 random(64);
  std::int64_t now = kNow;
  const auto stamp = [&] {
    auto read = await(db::store_stamp(db_));
    if (!read) throw std::runtime_error(read.error().message);
    return *read;
  };
  // Counts the steps at which both calls wrote nothing and left their marks, the situation this
  // test is about.
  int marked = 0;
  for (int step = 0; step < 200; ++step) {
    // Ten ids for 200 steps, so writes and deletes often hit a job that is already there.
    const std::string id = "j" + std::to_string(random() % 10);
    // Values 3 to 7 leave the store alone. Without such steps a mark would seldom live long enough
    // to be used.
    switch (random() % 8) {
      case 0: {
        jobs::Job job = failed(id, random() % 2 ? "invalid_response" : "timeout", random() % 4);
        if (random() % 2) job.status = "interrupted";
        // Due between now and 2'999 ms later. The clock moves by up to 2'499 ms a step, so an
        // expiry can be passed over first and come due some steps on.
        if (random() % 2) job.expires_at = now + static_cast<std::int64_t>(random() % 3'000);
        put_job(job);
        break;
      }
      case 1: {
        jobs::Job job = make_job(id, "s", random() % 2 ? "pending_summary" : "failed");
        job.summary_retry.mail_reload_id = "r-" + id;
        // Started up to 94'999 ms ago, so a few re-reads are already past the 90'000 ms limit and
        // the others reach it as the clock moves.
        job.summary_retry.mail_reload_started_at = now - static_cast<std::int64_t>(random() % 95'000);
        put_job(job);
        break;
      }
      case 2: sql("DELETE FROM jobs WHERE id='" + id + "'"); break;
      default: break;  // the store as it was
    }
    now += static_cast<std::int64_t>(random() % 2'500);
    // expire_mail_reloads is checked here for success only, so equal stamps around the two calls
    // are what shows that neither wrote.
    const db::StoreStamp before = stamp();
    const bool swept = recover(now);
    ASSERT_TRUE(await(db_.expire_mail_reloads(now)));
    const db::StoreStamp after = stamp();
    marked += !swept && before == after && db_.counts_cache()->quiet.recover_jobs.lock_anyway()->has_value() &&
              db_.counts_cache()->quiet.mail_reloads.lock_anyway()->has_value();
    // With the marks gone the next calls have to read the store. If the first ones had skipped a
    // job that was due, recover would return true here or the stamp would move.
    db_.counts_cache()->quiet.recover_jobs.lock_anyway()->reset();
    db_.counts_cache()->quiet.mail_reloads.lock_anyway()->reset();
    EXPECT_FALSE(recover(now)) << "step " << step;
    ASSERT_TRUE(await(db_.expire_mail_reloads(now)));
    EXPECT_EQ(stamp(), after) << "step " << step;
  }
  // More than a quarter of the 200 steps must have been quiet ones, or the walk would say little
  // about skipping.
  EXPECT_GT(marked, 50);
}

// The sweep reads only the jobs it may write or whose expiry it watches.
// Along a random walk of jobs (statuses, kinds, flags, expiries, retries),
// merged batches and mail decisions, it writes what the reading of every
// job of the sweep writes and finds the same earliest expiry.
TEST_F(SummaryPassStore, TheNarrowSweepWritesWhatTheSweepOfEveryJobWrites) {
  std::mt19937 random(641);
  const auto pick = [&](std::initializer_list<const char*> options) {
    // Picks evenly among the entries, so a value listed twice is twice as likely: with "queued"
    // two times in six, a third of the picks are queued.
    return std::string(*(options.begin() + random() % options.size()));
  };
  // The mails e0 to e3 and their ledger rows m0 to m3 stay for the whole walk; the decisions about
  // them come and go in its steps.
  for (int m = 0; m < 4; ++m) {
    jobs::EventRecord mail = make_event("e" + std::to_string(m), "s", 1);
    mail.mail_identity = "m" + std::to_string(m);
    put_event(mail);
    sql("INSERT INTO mail_ledger(key,account,mailbox,uid_validity,uid) VALUES('m" + std::to_string(m) +
        "','a','INBOX',1," + std::to_string(m + 1) + ")");
  }
  // The batches take the ids j0 and j1, which the walk also gives to jobs, so a webhook_batch job
  // with such an id has a batch behind it.
  sql("INSERT INTO external_batches(id,source_id,state,first_at,last_at,due_at,source_json,priority,request_count) "
      "VALUES('j0','s','done',1,1,1,'{}','normal',1),('j1','s','done',1,1,1,'{}','normal',1)");
  // What one sweep writes and finds, undone after.
  // (and how many queued jobs it sent back to the AI).
  using Outcome = std::tuple<bool, std::int64_t, std::vector<std::string>>;
  int requeued = 0;
  const auto sent_back = [&](db::Connection& c) {
    auto count = db::query_text(c, "SELECT CAST(COUNT(*) AS TEXT) FROM jobs WHERE json_extract(data,'$.wait_reason')='" +
                                       std::string(db::summary_pass::kRetryRequested) + "'");
    // A failed query and a missing value both count as 0.
    return count && *count ? std::stoi(**count) : 0;
  };
  const auto sweep = [&](std::int64_t now, db::summary_pass::RecoveryScan scan) {
    // The transaction is rolled back after the rows are read, so both scans start from the same
    // store and a sweep here leaves no trace.
    auto outcome = on_db([&](db::Connection& c) -> tovu::Result<Outcome> {
      if (auto begun = c.execute_batch("BEGIN"); !begun) return tovu::fail(std::move(begun.error()));
      // Jobs sent back by an earlier real recover are still in the store, so only the difference
      // belongs to this sweep.
      const int before = sent_back(c);
      auto swept = db::summary_pass::sweep_recovery(c, now, scan);
      // Counted for one of the two scans, as counting both would double each job.
      if (scan == db::summary_pass::RecoveryScan::every) requeued += sent_back(c) - before;
      auto texts = db::Statement::prepare(c, "SELECT id||' '||data FROM jobs ORDER BY id");
      auto rows = texts ? db::text_rows(*texts) : tovu::Result<std::vector<std::string>>(tovu::fail("prepare"));
      (void)c.execute_batch("ROLLBACK");
      // The errors are looked at after the ROLLBACK, so a failed sweep does not leave its
      // transaction open for the next step.
      if (!swept) return tovu::fail(std::move(swept.error()));
      if (!rows) return tovu::fail(std::move(rows.error()));
      return Outcome{swept->changed, swept->due, std::move(*rows)};
    });
    if (!outcome) throw std::runtime_error(outcome.error().message);
    return *outcome;
  };
  std::int64_t now = kNow;
  int changed = 0, watched = 0;
  for (int step = 0; step < 300; ++step) {
    const std::string id = "j" + std::to_string(random() % 8);
    switch (random() % 6) {
      case 0:
      case 1: {
        jobs::Job job =
            make_job(id, "s", pick({"queued", "queued", "failed", "interrupted", "pending_summary", "completed"}));
        job.kind = pick({"event", "event", "webhook_batch", "briefing", "reminder"});
        job.handled = random() % 8 == 0;
        job.deleted = random() % 8 == 0;
        job.archived = random() % 8 == 0;
        // From one second in the past to almost three in the future, so a job may be expired
        // already, expire later in the walk or be replaced before.
        if (random() % 4 == 0) job.expires_at = now + static_cast<std::int64_t>(random() % 4'000) - 1'000;
        if (random() % 3 == 0) job.summary_retry.failure_kind = pick({"invalid_response", "timeout"});
        job.summary_retry.attempts = random() % 4;
        if (random() % 2) job.event_ids.push_back("e" + std::to_string(random() % 4));
        if (random() % 2) job.event_ids.push_back("e" + std::to_string(random() % 4));
        // The walk uses the ids j0 to j7, so this replay names a job that does not exist.
        if (random() % 8 == 0) job.replay_of = "j9";
        put_job(job);
        break;
      }
      case 2: {
        const std::string key = "m" + std::to_string(random() % 4);
        sql("INSERT OR REPLACE INTO live_mail_decisions VALUES('" + key + "','" +
            pick({"processing", "uncertain", "done"}) + "',1,1)");
        // The analysis state and its result are drawn apart, so combinations such as "done"
        // without a result come up too.
        sql("UPDATE mail_ledger SET analysis_state='" + pick({"pending", "done"}) + "',analysis_json=" +
            pick({"NULL", "'{}'"}) + " WHERE key='" + key + "'");
        break;
      }
      case 3:
        // The step number makes the member's event id and hash new each time, so rows of earlier
        // steps never collide with it.
        sql("INSERT INTO external_batch_members VALUES('j" + std::to_string(random() % 2) + "','e" +
            std::to_string(step) + "','h" + std::to_string(step) + "',1," + std::to_string(now + static_cast<std::int64_t>(random() % 4'000) - 1'000) +
            ")");
        break;
      case 4: sql("DELETE FROM jobs WHERE id='" + id + "'"); break;
      default: break;
    }
    now += static_cast<std::int64_t>(random() % 700);
    // The full scan sets the expectation. The narrow one then runs over the rolled-back store at
    // the same time and must agree on the changed flag, the earliest expiry and the data of all
    // jobs.
    const Outcome every = sweep(now, db::summary_pass::RecoveryScan::every);
    EXPECT_EQ(sweep(now, db::summary_pass::RecoveryScan::watched), every) << "step " << step;
    changed += std::get<0>(every);
    // The largest 64-bit value stands for no expiry to watch, so it is not counted.
    watched += std::get<1>(every) != std::numeric_limits<std::int64_t>::max();
    // In about one step of three the sweep is kept, so later steps also start from jobs that a
    // sweep has already written.
    if (random() % 3 == 0) recover(now);  // the store moves on as the worker leaves it
  }
  // These floors make sure that the walk really met changes, watched expiries and requeued jobs.
  // Two scans that both do nothing would agree as well.
  EXPECT_GT(changed, 30);
  EXPECT_GT(watched, 10);
  EXPECT_GT(requeued, 5);
}

// A file from before the sweep's indexes gets them when it opens, and the
// sweeps answer over it as over a new file.
TEST_F(SummaryPassStore, AnOlderFileGetsTheSweepIndexes) {
  put_job(failed("retry", "invalid_response", 1));
  jobs::Job reading = make_job("reading", "s", "pending_summary");
  reading.summary_retry.mail_reload_id = "r";
  reading.summary_retry.mail_reload_started_at = kNow - 90'000;
  put_job(reading);
  // The indexes are dropped while the database is closed, and reopening has to put them back. The
  // new database is assigned to db_, so the fixture's destructor closes that one.
  tovu::testing::close_database(db_);
  tovu::testing::exec_file(file_, "DROP INDEX jobs_recovery_watch; DROP INDEX jobs_mail_reloads;");
  db_ = tovu::testing::open_database(file_);
  EXPECT_EQ(rows("SELECT name FROM sqlite_master WHERE name IN ('jobs_recovery_watch','jobs_mail_reloads') "
                 "ORDER BY name"),
            (std::vector<std::string>{"jobs_mail_reloads", "jobs_recovery_watch"}));
  // Beyond the indexes' presence, one job for each of the two sweeps shows that both still find
  // their work.
  EXPECT_TRUE(recover());
  EXPECT_EQ(stored("retry").status, "pending_summary");
  ASSERT_TRUE(await(db_.expire_mail_reloads(kNow)));
  EXPECT_EQ(stored("reading").status, "failed");
}

TEST_F(SummaryPassStore, CandidatesAreOldestFirstWithoutOrdinaryBriefingOriginals) {
  const auto pending = [&](const std::string& id, std::int64_t created) {
    jobs::Job job = make_job(id, "s", "pending_summary");
    job.created_at = created;
    put_job(job);
  };
  // "b" is stored before "a" with the same time, so the expected "a", "b" shows that ties go by id
  // and not by insertion.
  pending("b", 5);
  pending("a", 5);
  pending("first", 1);
  pending("member", 2);
  pending("timeline-member", 3);
  pending("timeline", 9);
  pending("briefing", 8);
  put_job(make_job("queued", "s", "queued"));
  // "member" belongs to an ordinary briefing and drops out of the list, while "timeline-member"
  // stays because its row starts with "timeline:". The two briefings are candidates themselves.
  sql("INSERT INTO briefing_members VALUES('briefing','member','ep',0),('timeline','timeline-member','timeline:1',0)");
  // In pages of every size, each page beginning where the last one ended;
  // the last page says that none follows.
  for (const std::size_t count : {1, 2, 4, 100}) {
    std::vector<std::string> ids;
    std::optional<tovu::domain::query::Cursor> after;
    int pages = 0;
    for (;;) {
      auto page = await(db_.summary_candidates(after, count));
      ASSERT_TRUE(page) << page.error().message;
      ASSERT_LE(page->jobs.size(), count);
      for (const auto& job : page->jobs) ids.push_back(job.id);
      ++pages;
      if (!page->next) break;
      after = page->next;
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"first", "timeline-member", "a", "b", "briefing", "timeline"}))
        << count;
    // A full page always names a next one, so when the count divides six an empty page follows: 6
    // / 4 + 1 gives 2 pages, and 6 / 2 + 1 gives 4, the last of them empty.
    EXPECT_EQ(pages, 6 / count + 1) << count;
  }
}

// A job held because its source has summaries off is a candidate again
// only once its source, enabled, summarises or announces its senders; the
// candidates of every source keep their order in pages of every size. A
// held job that may expire, one of another kind or another reason is a
// candidate as before, and so is a held job written with another reason.
TEST_F(SummaryPassStore, HeldJobsAreCandidatesOnlyOfASourceThatTakesThemAgain) {
  // Three ways for a source not to summarise: switched off, switched off but announcing its
  // senders, and disabled altogether. The source "s" from SetUp is the ordinary one.
  jobs::Source off = make_source("off", "webhook");
  off.summary_enabled = false;
  jobs::Source sender = make_source("sender", "notification", R"({"sender_only":true})");
  sender.summary_enabled = false;
  jobs::Source disabled = make_source("disabled", "webhook");
  disabled.enabled = false;
  for (const jobs::Source& source : {off, sender, disabled}) put_source(source);
  std::int64_t created = 0;
  // Returns the job unstored, and each call takes the next creation time. The order of the calls
  // is therefore the order expected in the lists.
  const auto pending = [&](const std::string& id, const std::string& source, bool held) {
    jobs::Job job = make_job(id, source, "pending_summary");
    job.created_at = ++created;
    if (held) job.wait_reason = std::string(db::jobs_store::kNoSummary);
    return job;
  };
  for (const std::string source : {"off", "sender", "disabled", "s"}) {
    put_job(pending(source + "-held", source, true));
    put_job(pending(source + "-waiting", source, false));
  }
  // Held and of the switched-off source like "off-held", but its expiry keeps it in the list, as
  // the kind "speak" does for the next one.
  jobs::Job expiring = pending("off-expiring", "off", true);
  expiring.expires_at = kNow;
  put_job(expiring);
  jobs::Job speak = pending("off-speak", "off", true);
  speak.kind = "speak";
  put_job(speak);
  put_job(pending("off-held-later", "off", true));
  // Stored as held first and then again with another reason, so the test covers a row that stops
  // being held through a later write.
  jobs::Job released = pending("off-released", "off", true);
  put_job(released);
  released.wait_reason = "summary_retry_scheduled";
  put_job(released);
  const auto candidates = [&](std::size_t count) {
    std::vector<std::string> ids;
    std::optional<tovu::domain::query::Cursor> after;
    for (;;) {
      auto page = await(db_.summary_candidates(after, count));
      // ASSERT needs a function that returns void, so the lambda records the failure and returns
      // what it has so far.
      EXPECT_TRUE(page) << page.error().message;
      if (!page) return ids;
      EXPECT_LE(page->jobs.size(), count);
      for (const auto& job : page->jobs) ids.push_back(job.id);
      if (!page->next) return ids;
      after = page->next;
    }
  };
  // "off-held", "off-held-later" and "disabled-held" are missing, while "sender-held" is there
  // because its source still announces senders. Jobs that are not held appear whatever their
  // source.
  for (const std::size_t count : {1, 2, 3, 100}) {
    EXPECT_EQ(candidates(count),
              (std::vector<std::string>{"off-waiting", "sender-held", "sender-waiting", "disabled-waiting", "s-held",
                                        "s-waiting", "off-expiring", "off-speak", "off-released"}))
        << count;
  }
  // The two sources swap roles. "off" summarises again, so its two held jobs return to their
  // places by creation time; "sender" loses sender_only with summaries still off, so "sender-held"
  // drops out.
  off.summary_enabled = true;
  put_source(off);
  sender.config = tovu::json::Value::object();
  put_source(sender);
  for (const std::size_t count : {1, 2, 3, 100}) {
    EXPECT_EQ(candidates(count),
              (std::vector<std::string>{"off-held", "off-waiting", "sender-waiting", "disabled-waiting", "s-held",
                                        "s-waiting", "off-expiring", "off-speak", "off-held-later", "off-released"}))
        << count;
  }
  // Only the two indexes of the waiting jobs are read.
  EXPECT_EQ(one("SELECT count(*) FROM sqlite_master WHERE name='jobs_summary_waiting'"), "0");
}

// Adds a job "j" in the middle of attempt "A". save builds the request that fits it, so a test
// changes one side to make them differ.
class SaveSummaryTest : public SummaryPassStore {
 public:
  void SetUp() override {
    // The base comes first because it stores the source "s" to which the job belongs.
    SummaryPassStore::SetUp();
    jobs::Job job = make_job("j", "s", "pending_summary");
    job.event_ids = {"e1"};
    job.summary_retry.attempt_id = "A";
    job.summary_retry.started_at = kNow;
    job.summary_retry.attempts = 1;
    job.summary_retry.failure_kind = "timeout";
    job.wait_reason = "summary_in_progress";
    put_job(job);
  }
  // The attempt id and the event ids must match the stored job for the summary to be taken.
  db::summary_pass::SummarySave save(std::optional<std::string> attempt = "A") {
    db::summary_pass::SummarySave request;
    request.job_id = "j";
    request.event_ids = {"e1"};
    request.summary_event_ids = {"e1"};
    request.output_language = "en";
    request.text = "The summary.";
    request.attempt_id = std::move(attempt);
    request.now = kNow;
    return request;
  }
};

TEST_F(SaveSummaryTest, AStoredSummaryQueuesTheJobAndAnnouncesIt) {
  auto stored_now = await(db_.save_summary(save()));
  ASSERT_TRUE(stored_now) << stored_now.error().message;
  EXPECT_TRUE(*stored_now);
  const jobs::Job job = stored("j");
  EXPECT_EQ(job.status, "queued");
  EXPECT_EQ(job.text, "The summary.");
  EXPECT_EQ(job.summary_mode, "ai");
  EXPECT_EQ(job.output_language, "en");
  EXPECT_EQ(job.summary_event_ids, std::vector<std::string>{"e1"});
  EXPECT_EQ(job.wait_reason, std::nullopt);
  // The finished attempt leaves no id and no failure kind behind, but the count of attempts is
  // kept.
  EXPECT_EQ(job.summary_retry.attempt_id, std::nullopt);
  EXPECT_EQ(job.summary_retry.failure_kind, std::nullopt);
  EXPECT_EQ(job.summary_retry.attempts, 1u);
  EXPECT_EQ(job.updated_at, kNow);
}

// A summary saved after an attempt named a code keeps that code back and
// masks it in the job's title and presentations, as every other text of
// the job shows it.
TEST_F(SaveSummaryTest, ACodeNamedOnTheWayIsMaskedInTheTitleAndPresentations) {
  jobs::EventRecord event = make_event("e1", "s", kNow);
  event.title = "Kod: 551219";
  event.body = "Kod: 551219";
  put_event(event);
  // The statement has no WHERE because "j" is the one job in this store.
  sql("UPDATE jobs SET data=json_set(data,'$.title','Kod: 551219')");
  auto request = save();
  // The code comes with the request, while the title holding it is already stored and the
  // presentation is about to be. Both have to be masked in the same save.
  request.named_codes = {"551219"};
  jobs::MailPresentation presentation;
  presentation.event_id = "e1";
  presentation.title = "Kod: 551219";
  presentation.sender = "Example";
  request.mail_presentations = {presentation};
  auto answer = await(db_.save_summary(std::move(request)));
  ASSERT_TRUE(answer) << answer.error().message;
  EXPECT_TRUE(*answer);
  const jobs::Job job = stored("j");
  // The six digits of 551219 become six dots and the rest of the title stays.
  EXPECT_EQ(job.title, "Kod: ••••••");
  ASSERT_EQ(job.mail_presentations.size(), 1u);
  EXPECT_EQ(job.mail_presentations[0].title, "Kod: ••••••");
  EXPECT_EQ(job.text, "The summary.");
}

TEST_F(SaveSummaryTest, AJobThatMovedOnTakesNoSummary) {
  struct Case {
    const char* name;
    std::function<void()> change;
  } cases[] = {
      {"other attempt", [&] { sql("UPDATE jobs SET data=json_set(data,'$.summary_retry.attempt_id','B')"); }},
      {"handled", [&] { sql("UPDATE jobs SET data=json_set(data,'$.handled',json('true'))"); }},
      {"other events", [&] { sql("UPDATE jobs SET data=json_set(data,'$.event_ids',json('[\"e2\"]'))"); }},
      {"source off", [&] { sql("UPDATE sources SET data=json_set(data,'$.summary_enabled',json('false'))"); }},
      {"source gone", [&] { sql("DELETE FROM sources"); }},
      {"sender only",
       [&] {
         put_source(make_source("s", "notification", R"({"sender_only":true})"));
       }},
  };
  for (const Case& c : cases) {
    // Runs SetUp again before each case, which writes the source and the job afresh and undoes the
    // case before, even the one that deleted the sources.
    SetUp();
    c.change();
    auto answer = await(db_.save_summary(save()));
    ASSERT_TRUE(answer) << c.name << ": " << answer.error().message;
    // Being late is an ordinary answer, not an error: the call succeeds and returns false, and the
    // job is not queued.
    EXPECT_FALSE(*answer) << c.name;
    EXPECT_NE(stored("j").status, "queued") << c.name;
  }
}

TEST_F(SaveSummaryTest, AJobPastItsExpiryIsClosedInstead) {
  // The expiry equals the request's now, so the limit is inclusive here as in the sweep. The
  // attempt still matches, and the summary is refused for the time alone.
  sql("UPDATE jobs SET data=json_set(data,'$.expires_at'," + std::to_string(kNow) + ")");
  auto answer = await(db_.save_summary(save()));
  ASSERT_TRUE(answer) << answer.error().message;
  EXPECT_FALSE(*answer);
  const jobs::Job job = stored("j");
  EXPECT_EQ(job.status, "expired");
  EXPECT_EQ(job.summary_retry.attempt_id, std::nullopt);
  EXPECT_EQ(job.wait_reason, std::nullopt);
}

TEST_F(SummaryPassStore, ExpireJobEditClosesTheJob) {
  put_job(make_job("j", "s", "pending_summary"));
  // The job has no expiry set, so the edit itself closes it without comparing times.
  ASSERT_TRUE(await(db_.update_job("j", db::summary_pass::expire_job())));
  EXPECT_EQ(stored("j").status, "expired");
}

}  // namespace
