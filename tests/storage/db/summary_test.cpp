// Summary attempts, their failures, the inputs of a summary and the re-read
// of a mail, through the database thread on a real file.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "domain/mail_policy/codes.h"
#include "domain/mail_policy/mail_message.h"
#include "domain/mail_review/keys.h"
#include "domain/model/jobs/mail_config.h"
#include "domain/model/jobs/source.h"
#include "storage/db/store_fixture.h"
#include "storage/db/summary.h"

namespace {

namespace db = tovu::storage::db;
namespace summary = tovu::storage::db::summary;
using tovu::domain::mail_policy::MailMessage;
using tovu::domain::model::jobs::EventRecord;
using tovu::domain::model::jobs::Job;
using tovu::domain::summary_retry::SummaryFailure;
using tovu::domain::summary_retry::SummaryFailureKind;
using tovu::testing::await;
using tovu::testing::event_record;
using tovu::testing::pending_job;
using tovu::testing::StoreTest;

// A fixed time in milliseconds, passed to the calls in place of a clock, so every expected time
// below is exact.
constexpr std::int64_t kNow = 1'700'000'000'000;
// Serves the case in which adding the delay would overflow.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// Calls the rule on a job in memory, with no database. The delay is 30 s after the first attempt
// and 120 s after the second. A wait named by the provider counts only between that delay and 300
// s: after one attempt 45 gives 45 s, 10 is raised to 30 s and 1,000 is cut to 300 s.
TEST(FailureRule, RetriesPassingFailuresAtMostThreeAttemptsInAll) {
  using K = SummaryFailureKind;
  struct Case {
    K kind;
    // Attempts already begun, the failing one included. At 3 even a passing failure ends the job;
    // a kind that needs attention ends it at any count in the table.
    std::uint32_t attempts;
    // In seconds, while the job's times are in milliseconds: 45 moves ready_at by 45'000. It has
    // no effect on a job that ends as failed.
    std::optional<std::uint64_t> retry_after;
    // The last case sits 29'999 below the largest value, so adding 30'000 would pass it by one;
    // ready_at stops at kMax instead.
    std::int64_t now;
    const char* status;
    const char* reason;
    // A job that ends as failed is not scheduled again and keeps its 5.
    std::int64_t ready_at;  // ready_at before: 5
  } cases[] = {
      {K::timeout, 1, std::nullopt, kNow, "pending_summary", "summary_retry_scheduled", kNow + 30'000},
      {K::connection, 0, std::nullopt, kNow, "pending_summary", "summary_retry_scheduled",
       kNow + 30'000},
      {K::rate_limited, 1, 45, kNow, "pending_summary", "summary_retry_scheduled", kNow + 45'000},
      {K::rate_limited, 1, 10, kNow, "pending_summary", "summary_retry_scheduled", kNow + 30'000},
      {K::unavailable, 1, 1'000, kNow, "pending_summary", "summary_retry_scheduled",
       kNow + 300'000},
      {K::invalid_response, 2, std::nullopt, kNow, "pending_summary", "summary_retry_scheduled",
       kNow + 120'000},
      {K::rate_limited, 2, 200, kNow, "pending_summary", "summary_retry_scheduled", kNow + 200'000},
      {K::timeout, 3, std::nullopt, kNow, "failed", "summary_retry_exhausted", 5},
      {K::rate_limited, 3, 45, kNow, "failed", "summary_retry_exhausted", 5},
      {K::authentication, 1, std::nullopt, kNow, "failed", "summary_needs_attention", 5},
      {K::configuration, 0, std::nullopt, kNow, "failed", "summary_needs_attention", 5},
      {K::rejected, 2, 45, kNow, "failed", "summary_needs_attention", 5},
      {K::timeout, 1, std::nullopt, kMax - 29'999, "pending_summary", "summary_retry_scheduled", kMax},
  };
  for (const Case& c : cases) {
    Job job = pending_job("j");
    job.ready_at = 5;
    job.summary_retry.attempts = c.attempts;
    // An open claim, so that the checks for a cleared attempt_id and started_at below have
    // something to clear.
    job.summary_retry.attempt_id = "A";
    job.summary_retry.started_at = 1;
    const std::string label = std::string(tovu::domain::summary_retry::text_form(c.kind)) + " at " +
                              std::to_string(c.attempts);
    summary::record_failure(job, SummaryFailure{c.retry_after, "failure text", c.kind}, c.now);
    EXPECT_EQ(job.status, c.status) << label;
    EXPECT_EQ(job.wait_reason, c.reason) << label;
    EXPECT_EQ(job.ready_at, c.ready_at) << label;
    EXPECT_EQ(job.error, "failure text") << label;
    EXPECT_EQ(job.updated_at, c.now) << label;
    // Recording a failure does not count an attempt; begin_summary_attempt has already done so
    // when it handed out the claim.
    EXPECT_EQ(job.summary_retry.attempts, c.attempts) << label;
    EXPECT_FALSE(job.summary_retry.attempt_id) << label;
    EXPECT_FALSE(job.summary_retry.started_at) << label;
    EXPECT_EQ(job.summary_retry.failure_kind, tovu::domain::summary_retry::text_form(c.kind)) << label;
  }
}

// A job expires only if it is failed or interrupted, not handled, and its expires_at is not later
// than now. The limit itself counts: kNow expires at kNow, kNow + 1 does not.
TEST(FailureRule, ExpiresStoppedJobsOnceTheirTimeHasCome) {
  struct Case {
    const char* status;
    // Without a time the job stays as it is.
    std::optional<std::int64_t> expires_at;
    bool handled;
    bool expired;
  } cases[] = {
      {"failed", kNow, false, true},         {"interrupted", kNow - 1, false, true},
      {"failed", kNow + 1, false, false},    {"failed", std::nullopt, false, false},
      {"failed", kNow, true, false},         {"queued", kNow, false, false},
  };
  for (const Case& c : cases) {
    Job job = pending_job("j");
    job.status = c.status;
    job.expires_at = c.expires_at;
    job.handled = c.handled;
    job.wait_reason = "why";
    // The return value tells whether the job was changed. Expiry also drops the wait reason, which
    // a job left alone keeps.
    EXPECT_EQ(summary::expire_stopped(job, kNow), c.expired) << c.status;
    EXPECT_EQ(job.status, c.expired ? "expired" : c.status);
    EXPECT_EQ(job.wait_reason.has_value(), !c.expired);
    // Expiry leaves the time of the last update alone; 0 is what pending_job started with.
    EXPECT_EQ(job.updated_at, 0);
  }
}

class SummaryStore : public StoreTest {
 protected:
  // An empty result means that no attempt was started. A database error throws instead, so
  // EXPECT_FALSE(begin(...)) cannot pass because of an error.
  std::optional<summary::SummaryClaim> begin(const std::vector<std::string>& ids, std::int64_t now) {
    auto claim = await(db().begin_summary_attempt("j", ids, now));
    if (!claim) throw std::runtime_error(claim.error().message);
    return *claim;
  }
};

// Follows one claim from refusal through start to timeout. The claim blocks others up to 89'999 ms
// after its start; at 90'000 ms the next begin treats it as timed out.
TEST_F(SummaryStore, AnAttemptIsHeldFor89999Milliseconds) {
  Job job = pending_job("j");
  // begin must name the same events as the stored job; a caller that worked from another list gets
  // no claim.
  job.event_ids = {"e1", "e2"};
  job.ready_at = kNow;
  put(job);
  EXPECT_FALSE(begin({"e1", "e2", "e3"}, kNow));  // the events changed
  EXPECT_FALSE(begin({"e1", "e2"}, kNow - 1));    // not due yet
  // Neither refusal may write anything, so the whole job is compared.
  EXPECT_EQ(stored("j"), job);

  auto claim = begin({"e1", "e2"}, kNow);
  ASSERT_TRUE(claim);
  EXPECT_EQ(claim->attempt, 1u);
  EXPECT_EQ(claim->event_ids, job.event_ids);
  EXPECT_EQ(claim->attempt_id.size(), 36u);
  // The claim lives in the job row itself: id and start time are stored, while the status stays
  // pending_summary and only the wait reason shows that work is running.
  Job running = stored("j");
  EXPECT_EQ(running.summary_retry.attempt_id, claim->attempt_id);
  EXPECT_EQ(running.summary_retry.started_at, kNow);
  EXPECT_EQ(running.wait_reason, "summary_in_progress");
  EXPECT_EQ(running.status, "pending_summary");

  EXPECT_FALSE(begin({"e1", "e2"}, kNow + 89'999));
  EXPECT_EQ(stored("j"), running);
  // This call still returns no claim. It closes the old attempt as a timeout and schedules the
  // retry, so a new attempt can start only after the delay.
  EXPECT_FALSE(begin({"e1", "e2"}, kNow + 90'000));
  const Job timed_out = stored("j");
  EXPECT_FALSE(timed_out.summary_retry.attempt_id);
  EXPECT_EQ(timed_out.summary_retry.failure_kind, "timeout");
  EXPECT_EQ(timed_out.error, "Provider request timed out");
  // The delay counts from the moment the timeout was noticed, not from the start of the attempt:
  // 90'000 + 30'000 gives kNow + 120'000.
  EXPECT_EQ(timed_out.ready_at, kNow + 90'000 + 30'000);
  EXPECT_EQ(timed_out.wait_reason, "summary_retry_scheduled");
}

TEST_F(SummaryStore, AFourthAttemptIsNotStarted) {
  Job job = pending_job("j");
  // All three attempts are used up but the job is still pending. begin then does more than refuse:
  // it stores the job as failed. The empty list passed below matches the job's empty event_ids.
  job.summary_retry.attempts = 3;
  put(job);
  EXPECT_FALSE(begin({}, kNow));
  const Job after = stored("j");
  EXPECT_EQ(after.status, "failed");
  EXPECT_EQ(after.wait_reason, "summary_retry_exhausted");
}

// A job of a notification source that announces only who sent it is never
// summarised; neither does its summary pipeline enter a stage.
TEST_F(SummaryStore, ASenderOnlyNotificationJobIsNotSummarised) {
  tovu::domain::model::jobs::Source source;
  source.id = "src";
  source.name = "Chat";
  source.kind = "notification";
  source.enabled = true;
  source.sensitivity = "normal";
  source.config = tovu::json::Value::object();
  (*source.config.as_object())["sender_only"] = true;
  // The id is the source_id that pending_job gives its jobs, which ties the job to this source.
  sql("INSERT INTO sources(id,data) VALUES('src'," + tovu::testing::quoted(source.to_text()) + ")");
  Job job = pending_job("j");
  put(job);
  EXPECT_FALSE(begin({}, kNow));
  // Unlike a job with no attempts left, this one is left exactly as it was.
  EXPECT_EQ(stored("j"), job);
  // Set by hand, since begin gives no claim here. With the matching attempt "A" in place, the
  // refusal below comes from the source and not from a stale attempt.
  job.summary_retry.attempt_id = "A";
  put(job);
  auto entered = await(db().update_content("j", "A", "K", "extracting"));
  ASSERT_FALSE(entered);
  EXPECT_EQ(entered.error().message, "整理任务已更新，旧步骤已停止");

  // json('false') stores a JSON boolean rather than a text. The same call as before then succeeds,
  // which shows that the setting alone had stopped it.
  sql("UPDATE sources SET data=json_set(data,'$.config.sender_only',json('false'))");
  EXPECT_TRUE(await(db().update_content("j", "A", "K", "extracting")));
}

TEST_F(SummaryStore, OnlyTheClaimedAttemptRecordsItsFailure) {
  Job job = pending_job("j");
  job.event_ids = {"e1"};
  put(job);
  auto claim = begin({"e1"}, kNow);
  ASSERT_TRUE(claim);
  const Job running = stored("j");
  // Same job and events but another attempt id, like a worker that reports after its claim was
  // replaced.
  summary::SummaryClaim stale = *claim;
  stale.attempt_id = "old";
  const SummaryFailure refused{std::nullopt, "no", SummaryFailureKind::rejected};
  // The call succeeds although it changes nothing: a late report is ignored, not treated as an
  // error.
  ASSERT_TRUE(await(db().record_failure(stale, refused, kNow + 1)));
  EXPECT_EQ(stored("j"), running);

  ASSERT_TRUE(await(db().record_failure(*claim, refused, kNow + 1)));
  const Job failed = stored("j");
  EXPECT_EQ(failed.status, "failed");
  EXPECT_EQ(failed.wait_reason, "summary_needs_attention");
  EXPECT_EQ(failed.summary_retry.failure_kind, "rejected");
}

// A summary refused for naming a verification code of the job's mail is
// settled at once: skipped, never retried, its codes (the named one and
// the one the mail labels) masked in its title and kept back with its
// event and mail. A refusal an earlier version left waiting for a retry is
// settled the same way at the next start.
TEST_F(SummaryStore, ASummaryRefusedForACodeSettlesTheJobForGood) {
  // One key ties the ledger row, the event's mail_identity and the row of withheld codes together.
  const std::string key = std::string(64, 'a');
  sql("INSERT INTO mail_ledger(key,account,mailbox,uid_validity,uid) VALUES('" + key + "','acc','INBOX',1,7)");
  EventRecord event = event_record("e1", kNow);
  event.title = "Kod: 551219";
  // Holds two codes: 551219, which the summary will name, and 771204, which only the mail's own
  // label gives away.
  event.body = "发件人：Example <no-reply@example.com>\nKod: 551219. Ihr Bestätigungscode: 771204";
  event.mail_identity = key;
  put_event(event);
  Job job = pending_job("j");
  job.title = "Kod: 551219 / 771204";
  job.event_ids = {"e1"};
  job.original_text = event.body;
  put(job);
  auto claim = begin({"e1"}, kNow);
  ASSERT_TRUE(claim);
  SummaryFailure refused = SummaryFailure::from(std::string(tovu::domain::mail_policy::kSpokenCodeRejection));
  // Only the first code is handed over; the second has to be found in the mail. Both are expected
  // back below.
  refused.named_codes = {"551219"};
  ASSERT_TRUE(await(db().record_failure(*claim, refused, kNow + 1)));
  const Job settled = stored("j");
  EXPECT_EQ(settled.status, "skipped");
  EXPECT_EQ(settled.wait_reason, "summary_holds_code");
  // The job is settled rather than failed, so no error text stays on it.
  EXPECT_FALSE(settled.error);
  EXPECT_EQ(settled.title, "Kod: •••••• / ••••••");
  EXPECT_EQ(settled.original_text, event.body) << "the original keeps what the mail says";
  EXPECT_FALSE(settled.summary_retry.attempt_id);
  // The codes are read back twice: through the job, and straight from the row stored under the
  // mail's key.
  auto kept = await(db().withheld_codes_of(settled));
  ASSERT_TRUE(kept) << kept.error().message;
  EXPECT_EQ(*kept, (std::vector<std::string>{"551219", "771204"}));
  EXPECT_EQ(value("SELECT codes FROM mail_withheld_codes WHERE key='" + key + "'"), R"(["551219","771204"])");
  // Nothing asks for it again.
  EXPECT_FALSE(begin({"e1"}, kNow + 600'000));
  // 600 s later is past the longest retry delay of 300 s, so the refusals are not a matter of
  // waiting. A retry asked for explicitly is refused as well.
  EXPECT_FALSE(await(db().request_retry("j", kNow + 600'000)));
  EXPECT_EQ(stored("j").status, "skipped");

  // An earlier version's refusal, failed or waiting for its retry.
  Job failed = pending_job("old-failed");
  failed.status = "failed";
  failed.title = "Kod: 661219";
  // These jobs carry the refusal as stored error text, with no events and no list of named codes.
  // The code to mask stands only in the title.
  failed.error = std::string(tovu::domain::mail_policy::kSpokenCodeRejection);
  failed.summary_retry.attempts = 3;
  failed.summary_retry.failure_kind = "invalid_response";
  put(failed);
  // Differs from the failed job in id, status and attempts: one has used up its attempts, the
  // other still has some left. Recovery must settle both.
  Job waiting = failed;
  waiting.id = "old-waiting";
  waiting.status = "pending_summary";
  waiting.summary_retry.attempts = 1;
  put(waiting);
  ASSERT_TRUE(await(db().recover_interrupted_work()));
  for (const char* id : {"old-failed", "old-waiting"}) {
    const Job recovered = stored(id);
    EXPECT_EQ(recovered.status, "skipped") << id;
    EXPECT_EQ(recovered.wait_reason, "summary_holds_code") << id;
    EXPECT_EQ(recovered.title, "Kod: ••••••") << id;
  }
}

// The events have times 200, 100 and 200, and the job lists e1, missing, e3, e2. The expected
// order is e2, e1, e3: by time, with equal times in the job's order.
TEST_F(SummaryStore, InputsAreTheVisibleEventsByTimeWithReReadMailInPlace) {
  EventRecord first = event_record("e1", 200);
  first.mail_identity = "mail-1";
  EventRecord second = event_record("e2", 100);
  second.mail_identity = "mail-2";
  EventRecord third = event_record("e3", 200);
  // An event that brings its own mail_date and no mail identity keeps that date.
  third.mail_date = "kept";
  for (const auto& event : {first, second, third}) put_event(event);
  Job job = pending_job("j");
  // No event is stored under "missing"; it is left out of the inputs without an error.
  job.event_ids = {"e1", "missing", "e3", "e2"};
  put(job);
  // Gives the mail of e2 two different dates, to show which is taken: the one in header_json.
  sql("INSERT INTO mail_ledger(key,account,mailbox,uid_validity,uid,message_json,header_json) "
      "VALUES('mail-2','a','INBOX',1,2,'{\"date\":\"message date\"}','{\"date\":\"header date\"}')");

  auto plain = await(db().collect_mail_inputs(job));
  ASSERT_TRUE(plain) << plain.error().message;
  ASSERT_EQ(plain->events.size(), 3u);
  EXPECT_EQ(plain->events[0].id, "e2");
  EXPECT_EQ(plain->events[0].mail_date, "header date");
  EXPECT_EQ(plain->events[1].id, "e1");  // equal times keep the job's order
  // e1 names a mail, but the ledger has no row for "mail-1", so there is no date to fill in.
  EXPECT_FALSE(plain->events[1].mail_date);
  EXPECT_EQ(plain->events[2].id, "e3");
  EXPECT_EQ(plain->events[2].mail_date, "kept");
  EXPECT_FALSE(plain->reread_used);

  // A re-read is stored per job and event. This one belongs to e1 only, so the other two events
  // must come out as before.
  sql("INSERT INTO mail_summary_inputs VALUES('j','e1','{\"uid\":9,\"subject\":\"新主题\","
      "\"from\":\"a@b\",\"date\":\"re-read date\",\"body\":\"全文\"}',1)");
  auto reread = await(db().collect_mail_inputs(job));
  ASSERT_TRUE(reread) << reread.error().message;
  EXPECT_TRUE(reread->reread_used);
  const EventRecord& e1 = reread->events[1];
  // The re-read replaces title, body and date of the event in the result. The body is built from
  // two fields: a line with the sender, then the text.
  EXPECT_EQ(e1.title, "新主题");
  EXPECT_EQ(e1.body, "发件人：a@b\n全文");
  EXPECT_EQ(e1.mail_date, "re-read date");
  EXPECT_EQ(reread->events[0].title, second.title);
  EXPECT_EQ(reread->events[2].body, third.body);
}

// A mail job of a mail source whose ledger row names UID 42 of INBOX.
class MailReload : public StoreTest {
 protected:
  // Account and identity are computed from the same config that goes into the source row, so
  // source, ledger row and event agree on where the mail lies.
  void SetUp() override {
    StoreTest::SetUp();
    tovu::domain::model::jobs::MailConfig config;
    config.host = "imap.example.com";
    config.username = "user";
    account_ = tovu::domain::mail_review::account(config);
    identity_ = tovu::domain::mail_review::identity(account_, "INBOX", 7, 42);
    tovu::domain::model::jobs::Source source;
    source.id = "src";
    source.name = "Mail";
    source.kind = "mail";
    source.enabled = true;
    source.sensitivity = "normal";
    source.config = config.to_value();
    sql("INSERT INTO sources(id,data) VALUES('src'," + tovu::testing::quoted(source.to_text()) + ")");
    sql("INSERT INTO mail_ledger(key,account,mailbox,uid_validity,uid) VALUES(" + tovu::testing::quoted(identity_) +
        "," + tovu::testing::quoted(account_) + ",'INBOX',7,42)");
    EventRecord event = event_record("e1", 1);
    event.mail_identity = identity_;
    put_event(event);
    put_event(event_record("e2", 2));  // no server location
    Job job = pending_job("j");
    // A failed, archived job with a summary text. Starting a re-read must make it pending and
    // bring it out of the archive, and the ticket must carry the text along.
    job.status = "failed";
    job.event_ids = {"e1", "e2"};
    job.text = "summary";
    job.archived = true;
    put(job);
  }

  // Returns "ok" or the error message, so that a table can compare either with one string. ticket_
  // is replaced only on success and otherwise keeps the last ticket.
  std::string begin(const std::string& event_id, std::int64_t now = kNow) {
    auto ticket = await(db().begin_mail_reload("j", event_id, now));
    if (!ticket) return ticket.error().message;
    ticket_ = *ticket;
    return "ok";
  }
  // The uid is a parameter because finishing compares it with the mail the ticket was issued for,
  // UID 42.
  MailMessage message(std::uint32_t uid, std::string body = "正文") {
    return MailMessage{uid, "主题", "a@b", "date", std::move(body)};
  }

  std::string account_;
  std::string identity_;
  summary::MailReloadTicket ticket_;
};

// Each case changes a fresh copy of the same job and then asks for a re-read. The order of the
// cases matters: the checks after the loop look at the job and ticket left by the last one.
TEST_F(MailReload, StartsOnlyForAJobThatWasNotSpokenOrHandled) {
  using tovu::domain::model::jobs::SpeechPart;
  struct Case {
    const char* name;
    void (*change)(Job&);
    std::string event;
    std::string_view answer;
  } cases[] = {
      {"handled", [](Job& j) { j.handled = true; }, "e1", summary::kNoReloadNeeded},
      {"deleted", [](Job& j) { j.deleted = true; }, "e1", summary::kNoReloadNeeded},
      {"expired", [](Job& j) { j.expires_at = kNow; }, "e1", summary::kNoReloadNeeded},
      {"completed", [](Job& j) { j.status = "completed"; }, "e1", summary::kNoReloadNeeded},
      {"a reminder", [](Job& j) { j.kind = "reminder"; }, "e1", summary::kNoReloadNeeded},
      {"second part spoken",
       [](Job& j) {
         j.speech.parts = {SpeechPart{"hi", "k0", true}, SpeechPart{"a", "k1", false}};
         // next is the index of the part to be spoken next. With 2 both parts are done and the
         // re-read comes too late; with 1, in a later case, only the welcome has been heard and it
         // is still allowed.
         j.speech.next = 2;
       },
       "e1", summary::kNoReloadNeeded},
      {"re-read running", [](Job& j) { j.summary_retry.mail_reload_id = "r"; }, "e1",
       summary::kReloadRunning},
      {"attempt 89,999 ms old",
       [](Job& j) {
         j.summary_retry.attempt_id = "A";
         // The same limit as for begin_summary_attempt: at 89'999 ms the attempt still blocks the
         // re-read, at 90'000 ms it no longer does.
         j.summary_retry.started_at = kNow - 89'999;
       },
       "e1", summary::kSummaryRunning},
      {"event of another job", [](Job&) {}, "e9", summary::kNotInJob},
      {"mail without location", [](Job&) {}, "e2", summary::kNoServerLocation},
      {"only the welcome spoken",
       [](Job& j) {
         j.speech.parts = {SpeechPart{"hi", "k0", true}, SpeechPart{"a", "k1", false}};
         j.speech.next = 1;
       },
       "e1", "ok"},
      {"attempt 90,000 ms old",
       [](Job& j) {
         j.summary_retry.attempt_id = "A";
         j.summary_retry.started_at = kNow - 90'000;
       },
       "e1", "ok"},
  };
  const Job base = stored("j");
  for (const Case& c : cases) {
    // Starting from base undoes what an earlier accepted case wrote to the job.
    Job job = base;
    c.change(job);
    put(job);
    EXPECT_EQ(begin(c.event), c.answer) << c.name;
    if (c.answer != "ok") {
      // A refused start must leave no trace in the stored job.
      EXPECT_EQ(stored("j"), job) << c.name;
    }
  }
  const Job started = stored("j");
  EXPECT_EQ(started.status, "pending_summary");
  EXPECT_EQ(started.wait_reason, "mail_refresh_in_progress");
  EXPECT_FALSE(started.archived);
  // The last case had the outdated attempt "A"; starting the re-read drops it, so a late result of
  // that attempt no longer matches.
  EXPECT_FALSE(started.summary_retry.attempt_id);
  EXPECT_EQ(started.summary_retry.mail_reload_id, ticket_.reload_id);
  EXPECT_EQ(started.summary_retry.mail_reload_started_at, kNow);
  EXPECT_EQ(ticket_.mail_identity, identity_);
  EXPECT_EQ(ticket_.text, "summary");
}

TEST_F(MailReload, FinishingStoresTheMessageAndQueuesANewSummary) {
  ASSERT_EQ(begin("e1"), "ok");
  // UID 43 is not the mail that was asked for.
  auto other_uid = await(db().finish_mail_reload(ticket_, message(43), kNow + 5));
  ASSERT_FALSE(other_uid);
  EXPECT_EQ(other_uid.error().message, summary::kRereadUnusable);
  // Spaces and the truncation marker alone do not count as a body.
  auto blank = await(db().finish_mail_reload(ticket_, message(42, " [Body excerpt truncated.] "), kNow + 5));
  ASSERT_FALSE(blank);
  EXPECT_EQ(blank.error().message, summary::kRereadUnusable);
  // A refused message leaves the re-read open and stores nothing, which is why the same ticket can
  // still be finished below.
  EXPECT_EQ(stored("j").wait_reason, "mail_refresh_in_progress");
  EXPECT_EQ(value("SELECT COUNT(*) FROM mail_summary_inputs"), "0");

  auto finished = await(db().finish_mail_reload(ticket_, message(42), kNow + 5));
  ASSERT_TRUE(finished) << finished.error().message;
  EXPECT_TRUE(*finished);
  const Job job = stored("j");
  EXPECT_EQ(job.status, "pending_summary");
  EXPECT_EQ(job.wait_reason, "summary_queued_after_reload");
  // All retry state is back to its defaults, so the new summary starts with its full number of
  // attempts and no re-read is marked as running.
  EXPECT_EQ(job.summary_retry, tovu::domain::summary_retry::SummaryRetry{});
  EXPECT_EQ(job.ready_at, kNow + 5);
  EXPECT_TRUE(job.text.empty());
  // Joins both columns into one text, so a single comparison covers the stored message and the
  // time of the re-read.
  EXPECT_EQ(value("SELECT message_json||' '||refreshed_at FROM mail_summary_inputs WHERE job_id='j' "
                  "AND event_id='e1'"),
            R"({"uid":42,"subject":"主题","from":"a@b","date":"date","body":"正文"} )" +
                std::to_string(kNow + 5));
}

TEST_F(MailReload, AJobThatChangedMeanwhileIsNotRequeued) {
  ASSERT_EQ(begin("e1"), "ok");
  Job changed = stored("j");
  // The ticket holds the summary text from the start of the re-read. The reload id still matches
  // here, so the changed text alone makes the ticket outdated.
  changed.text = "another summary";
  put(changed);
  auto finished = await(db().finish_mail_reload(ticket_, message(42), kNow + 5));
  ASSERT_TRUE(finished) << finished.error().message;
  // An outdated ticket is no error: the call succeeds with false, the message is not stored and
  // the job keeps its newer state.
  EXPECT_FALSE(*finished);
  EXPECT_EQ(value("SELECT COUNT(*) FROM mail_summary_inputs"), "0");
  EXPECT_EQ(stored("j"), changed);
}

TEST_F(MailReload, AMovedMailboxRefusesTheReRead) {
  ASSERT_EQ(begin("e1"), "ok");
  // In IMAP a UID is valid only together with the mailbox's UIDVALIDITY. Once that has gone from 7
  // to 8, UID 42 may be a different mail, so the result is refused.
  sql("UPDATE mail_ledger SET uid_validity=8");
  auto finished = await(db().finish_mail_reload(ticket_, message(42), kNow + 5));
  ASSERT_FALSE(finished);
  EXPECT_EQ(finished.error().message, summary::kScopeChanged);
}

TEST_F(MailReload, AFailedReReadNeedsAttention) {
  ASSERT_EQ(begin("e1"), "ok");
  const Job running = stored("j");
  // An id other than that of the running re-read is ignored, though the call succeeds.
  ASSERT_TRUE(await(db().fail_mail_reload("j", "other", "offline", kNow + 7)));
  EXPECT_EQ(stored("j"), running);
  ASSERT_TRUE(await(db().fail_mail_reload("j", ticket_.reload_id, "offline", kNow + 7)));
  const Job job = stored("j");
  EXPECT_EQ(job.status, "failed");
  // The job shows a fixed text as its error, while the reported cause, "offline", is kept apart in
  // mail_reload_error.
  EXPECT_EQ(job.error, summary::kRereadFailed);
  EXPECT_EQ(job.wait_reason, "summary_needs_attention");
  EXPECT_EQ(job.summary_retry.failure_kind, "mail_read");
  EXPECT_EQ(job.summary_retry.mail_reload_error, "offline");
  // With the id cleared, the job no longer counts as having a re-read running.
  EXPECT_FALSE(job.summary_retry.mail_reload_id);
  EXPECT_EQ(job.updated_at, kNow + 7);
}

}  // namespace
