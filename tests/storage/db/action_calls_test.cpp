// The action, automation, briefing and local API calls on a real database.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "domain/mail_review/review_item.h"
#include "domain/mail_review/review_run.h"
#include "domain/model/clock.h"
#include "domain/model/jobs/automation.h"
#include "domain/model/jobs/job.h"
#include "storage/config_file.h"
#include "storage/db/automation.h"
#include "storage/db/briefings.h"
#include "storage/db/job_rows.h"
#include "storage/db/jobs_store.h"
#include "storage/db/mail_review.h"
#include "storage/config_file_fixture.h"
#include "storage/db_fixture.h"

namespace {

namespace db = tovu::storage::db;
using tovu::domain::model::jobs::AutomationRule;
using tovu::domain::model::jobs::AutomationRun;
using tovu::domain::model::jobs::Job;
using tovu::testing::await;
using tovu::testing::close_database;
using tovu::testing::column_of;
using tovu::testing::open_database;
using tovu::testing::outcome;
using tovu::testing::scalar;
using tovu::testing::TempDir;

using Rows = std::vector<std::string>;

constexpr const char* kConflict = "CONFIGURATION_CONFLICT: Configuration changed; reload before saving";

// Everything but id, status and kind is fixed, with both times at 100. Tests can therefore build
// the same job twice and compare whole records.
Job job(const std::string& id, const std::string& status, const std::string& kind = "event") {
  Job j;
  j.id = id;
  j.source_id = "src";
  j.kind = kind;
  j.status = status;
  j.title = "Title";
  j.text = "Text";
  j.priority = "normal";
  j.sensitivity = "normal";
  j.created_at = 100;
  j.ready_at = 100;
  return j;
}

AutomationRule rule(const std::string& id) {
  AutomationRule r;
  r.id = id;
  r.name = "Announce";
  r.trigger = "message.received";
  r.enabled = true;
  r.executable = "/usr/bin/true";
  r.timeout_seconds = 10;
  return r;
}

// Runs each call through a real database handle and checks the outcome mostly with separate
// queries on the file. Since dir_ is declared before handle_, the handle is destroyed first, while
// the directory object still exists.
class ActionCalls : public ::testing::Test {
 protected:
  void SetUp() override { handle_.emplace(open_database(file())); }
  void TearDown() override { close_database(*handle_); }
  std::filesystem::path file() const { return dir_ / "tovu.sqlite"; }
  void sql(const std::string& text) {
    auto done = handle_->call_blocking([text](db::Connection& c) { return c.execute_batch(text); });
    ASSERT_EQ(outcome(done), "ok") << text;
  }
  void store(const Job& j) {
    auto done = handle_->call_blocking([j](db::Connection& c) { return db::write_job(c, j); });
    ASSERT_EQ(outcome(done), "ok");
  }
  // A failed lookup is recorded as a test failure and answered with a default Job, so the caller's
  // later checks still run instead of dereferencing an error.
  Job stored(const std::string& id) {
    auto found = handle_->call_blocking([id](db::Connection& c) { return db::job_from(c, id); });
    EXPECT_EQ(outcome(found), "ok") << id;
    return found ? *found : Job{};
  }
  // A key without a row reads as "<no row>", which lets tests tell "never written" from an empty
  // or false value.
  std::string meta(const std::string& key) {
    return scalar(file(), "SELECT value FROM meta WHERE key='" + key + "'");
  }
  // A dispatch of `rule_id` whose operation is in `state`, with its run.
  void dispatch(const std::string& id, const std::string& rule_id, const std::string& state,
                const std::string& source_id = "src") {
    // One id serves as dispatch, operation and run, so later queries can find all three rows by
    // it.
    AutomationRun run;
    run.id = id;
    run.operation_id = id;
    run.state = state;
    run.rule_id = rule_id;
    run.rule_name = "Announce";
    run.event = "message.received";
    // The state is written twice, in the operation row and inside the run's JSON, and the two must
    // agree at the start. Values are pasted into the SQL text, so ids passed here can't contain a
    // single quote.
    sql("INSERT INTO control_operations VALUES('" + id + "','automation','" + id + "','automation.run','f','" +
        state + "',1,1);"
        "INSERT INTO automation_dispatches VALUES('" + id + "','event-" + id + "','" + rule_id +
        "','v','{}','{\"source_id\":\"" + source_id + "\"}');"
        "INSERT INTO automation_runs VALUES('" + id + "',1,'" + run.write_json() + "');");
  }
  // Operation state, whether the dispatch still has its payload, run state.
  Rows dispatch_state(const std::string& id) {
    // The three values are read together because a cancellation has to change them as one: a
    // waiting dispatch reads accepted, 1, accepted and a cancelled one cancelled, 0, cancelled.
    return {scalar(file(), "SELECT state FROM control_operations WHERE id='" + id + "'"),
            scalar(file(), "SELECT payload_json IS NOT NULL FROM automation_dispatches WHERE id='" + id + "'"),
            scalar(file(), "SELECT json_extract(data,'$.state') FROM automation_runs WHERE id='" + id + "'")};
  }

  TempDir dir_;
  std::optional<db::Database> handle_;
};

TEST_F(ActionCalls, RecordSampleRemembersTheJobAndItsCompletion) {
  // An unknown job is refused before anything is remembered, hence the check that no sample id was
  // written.
  EXPECT_EQ(outcome(await(handle_->record_sample("missing"))), "任务不存在");
  EXPECT_EQ(meta("sample_job_id"), "<no row>");
  store(job("first", "queued"));
  ASSERT_EQ(outcome(await(handle_->record_sample("first"))), "ok");
  EXPECT_EQ(meta("sample_job_id"), "first");
  // A sample that is still queued writes no completion row at all, not a "false" one.
  EXPECT_EQ(meta("sample_completed"), "<no row>");
  store(job("done", "completed"));
  ASSERT_EQ(outcome(await(handle_->record_sample("done"))), "ok");
  EXPECT_EQ(meta("sample_job_id"), "done");
  EXPECT_EQ(meta("sample_completed"), "true");
  // A later sample that has not completed keeps the earlier completion.
  store(job("again", "playing"));
  ASSERT_EQ(outcome(await(handle_->record_sample("again"))), "ok");
  EXPECT_EQ(meta("sample_job_id"), "again");
  EXPECT_EQ(meta("sample_completed"), "true");
}

TEST_F(ActionCalls, SaveRuleAdvancesTheRevisionOnlyForARealChange) {
  // The second argument is the revision the caller believes is stored and the third is the
  // operation to link. Leaving both out saves without a conflict check, and a new rule starts at
  // revision 1.
  auto created = await(handle_->save_rule(rule("r"), std::nullopt, std::nullopt));
  ASSERT_EQ(outcome(created), "ok");
  EXPECT_EQ(created->revision, 1u);
  // The stored text has to equal the returned rule, revision included, so the caller holds exactly
  // what a later read would give.
  EXPECT_EQ(scalar(file(), "SELECT data FROM automations WHERE id='r'"), created->write_json());
  EXPECT_EQ(scalar(file(), "SELECT revision FROM configuration_revisions WHERE kind='automation_rule' AND id='r'"),
            "1");

  // Only "waiting" both belongs to rule r and has not started. The other two show that a change to
  // r cancels neither running work nor another rule's dispatches.
  dispatch("waiting", "r", "accepted");
  dispatch("started", "r", "running");
  dispatch("other-rule", "q", "accepted");

  // The same rule again (its stored revision member aside) changes nothing.
  AutomationRule same = rule("r");
  // The revision inside the rule takes no part in the comparison. Despite the 77 the rule counts
  // as unchanged, the answer is the stored revision 1, and the waiting dispatch survives.
  same.revision = 77;
  auto unchanged = await(handle_->save_rule(same, 1, std::nullopt));
  ASSERT_EQ(outcome(unchanged), "ok");
  EXPECT_EQ(unchanged->revision, 1u);
  EXPECT_EQ(dispatch_state("waiting"), (Rows{"accepted", "1", "accepted"}));

  AutomationRule renamed = rule("r");
  renamed.name = "Announce louder";
  // Expecting 0 while 1 is stored is a conflict, and the check on the name shows that the refused
  // text was not written.
  EXPECT_EQ(outcome(await(handle_->save_rule(renamed, 0, std::nullopt))), kConflict);
  EXPECT_EQ(scalar(file(), "SELECT json_extract(data,'$.name') FROM automations"), "Announce");

  // The operation row exists before the save that names it, so the link from operation to rule
  // checked at the end has both sides.
  sql("INSERT INTO control_operations VALUES('op','owner','key','save_automation','f','running',1,1)");
  auto changed = await(handle_->save_rule(renamed, 1, std::string("op")));
  ASSERT_EQ(outcome(changed), "ok");
  EXPECT_EQ(changed->revision, 2u);
  EXPECT_EQ(scalar(file(), "SELECT json_extract(data,'$.revision') FROM automations WHERE id='r'"), "2");
  // A real change takes waiting work with it: operation and run are cancelled and the payload is
  // dropped, because that dispatch was made for the rule as it stood before.
  EXPECT_EQ(dispatch_state("waiting"), (Rows{"cancelled", "0", "cancelled"}));
  EXPECT_EQ(scalar(file(), "SELECT json_extract(data,'$.error') FROM automation_runs WHERE id='waiting'"),
            "Cancelled before execution");
  // The run also gets an end time, so it reads as finished and not merely as stopped.
  EXPECT_NE(scalar(file(), "SELECT json_extract(data,'$.finished_at') FROM automation_runs WHERE id='waiting'"),
            "NULL");
  EXPECT_EQ(dispatch_state("started"), (Rows{"running", "1", "running"}));
  EXPECT_EQ(dispatch_state("other-rule"), (Rows{"accepted", "1", "accepted"}));
  EXPECT_EQ(column_of(file(), "SELECT operation_id||' '||kind||' '||resource_id||' '||relation FROM "
                              "operation_resources"),
            (Rows{"op automation_rule r result"}));
}

TEST_F(ActionCalls, RefusedRuleSavesLeaveNothingBehind) {
  // This dispatch waits on the very rule id that two of the cases use. If a refused save cancelled
  // pending work before failing, its state would show it.
  dispatch("waiting", "bad\x01", "accepted");
  struct Case {
    const char* name;
    std::string id;
    std::optional<std::uint64_t> expected;
    std::optional<std::string> operation;
    std::string answer;
  };
  // In the first case no revision is stored for the rule, so expecting 3 conflicts. The other
  // three fail on the id alone, and only because an operation is to be linked to it: an empty id,
  // one with a control character and one of 257 characters can't name a resource.
  const Case cases[] = {
      {"stale revision", "bad\x01", 3, std::nullopt, kConflict},
      {"empty id with an operation", "", std::nullopt, "op", "Invalid operation resource identity"},
      {"control character with an operation", "bad\x01", std::nullopt, "op", "Invalid operation resource identity"},
      {"long id with an operation", std::string(257, 'x'), std::nullopt, "op", "Invalid operation resource identity"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(outcome(await(handle_->save_rule(rule(c.id), c.expected, c.operation))), c.answer) << c.name;
    // Each refusal must leave the rule table, the revision table and the waiting dispatch as they
    // were, so a save that fails part of the way has to undo its earlier writes.
    EXPECT_EQ(scalar(file(), "SELECT COUNT(*) FROM automations"), "0") << c.name;
    EXPECT_EQ(scalar(file(), "SELECT COUNT(*) FROM configuration_revisions"), "0") << c.name;
    EXPECT_EQ(dispatch_state("waiting"), (Rows{"accepted", "1", "accepted"})) << c.name;
  }
  // Without an operation the same id is stored.
  EXPECT_EQ(outcome(await(handle_->save_rule(rule("bad\x01"), std::nullopt, std::nullopt))), "ok");
  // A rule at the last revision cannot change any more.
  sql("INSERT INTO configuration_revisions VALUES('automation_rule','last',9223372036854775807)");
  // The stored revision is the largest value a signed 64-bit integer holds, so there is no next
  // one. The save fails instead of wrapping around, and no rule row remains.
  EXPECT_EQ(outcome(await(handle_->save_rule(rule("last"), std::nullopt, std::nullopt))),
            "Configuration revision exhausted");
  EXPECT_EQ(scalar(file(), "SELECT COUNT(*) FROM automations WHERE id='last'"), "0");
}

TEST_F(ActionCalls, CancelPendingSelectsByRuleAndBySource) {
  // The four dispatches cross two rules with two sources, so each filter has something to hit and
  // something to miss. The fourth matches the source filter used below but is past waiting, as its
  // outcome is unknown.
  dispatch("a", "r", "accepted", "one");
  dispatch("b", "r", "accepted", "two");
  dispatch("c", "q", "accepted", "one");
  dispatch("d", "q", "outcome_unknown", "one");
  // An empty filter means "don't restrict by this", so each call below selects by one side only.
  // The cancellation runs inside a transaction that the caller opens.
  const auto cancel = [&](std::optional<std::string> rule_id, std::optional<std::string> source_id) {
    auto done = handle_->call_blocking([rule_id, source_id](db::Connection& c) {
      return db::transaction(c, [&] { return db::automation::cancel_pending(c, rule_id, source_id); });
    });
    ASSERT_EQ(outcome(done), "ok");
  };
  const auto states = [&] {
    return column_of(file(), "SELECT state FROM control_operations ORDER BY id");
  };
  cancel(std::nullopt, "one");
  // Source "one" matches a, c and d. The first two are cancelled, d keeps its unknown outcome, and
  // b belongs to source "two".
  EXPECT_EQ(states(), (Rows{"cancelled", "accepted", "cancelled", "outcome_unknown"}));
  cancel("r", std::nullopt);
  // Rule r matches a and b; a was already cancelled, so only b changes.
  EXPECT_EQ(states(), (Rows{"cancelled", "cancelled", "cancelled", "outcome_unknown"}));
}

TEST_F(ActionCalls, ValidateBriefingPassesOtherJobsAndSendsStaleBriefingsBack) {
  // A job that is not a briefing passes without a look at its content, and the backlog is not
  // touched.
  store(job("plain", "queued"));
  auto plain = await(handle_->validate_briefing("plain"));
  ASSERT_EQ(outcome(plain), "ok");
  EXPECT_TRUE(*plain);
  EXPECT_EQ(meta("backlog_pending"), "<no row>");
  EXPECT_EQ(outcome(await(handle_->validate_briefing("missing"))), "任务不存在");

  // A briefing that has already ended may not be used either, but it keeps its status. The same id
  // is stored again with each status in turn.
  for (const char* status : {"skipped", "expired", "completed", "cancelled"}) {
    store(job("ended", status, "briefing"));
    auto ended = await(handle_->validate_briefing("ended"));
    ASSERT_EQ(outcome(ended), "ok");
    EXPECT_FALSE(*ended) << status;
    EXPECT_EQ(stored("ended").status, status);
  }
  // Ended briefings must not set off a new round of gathering; only a stale one does, as the next
  // case shows.
  EXPECT_EQ(meta("backlog_pending"), "<no row>");

  // A briefing that gathers nothing (any more) is stale.
  store(job("empty", "pending_summary", "briefing"));
  // This briefing has no member rows. Validation answers false and also cancels the job with a
  // reason, then marks the backlog as pending so that its messages can be gathered again.
  auto empty = await(handle_->validate_briefing("empty"));
  ASSERT_EQ(outcome(empty), "ok");
  EXPECT_FALSE(*empty);
  const Job dissolved = stored("empty");
  EXPECT_EQ(dissolved.status, "cancelled");
  EXPECT_EQ(dissolved.wait_reason, "简报中的消息已过期或发生改变，等待重新整理");
  EXPECT_EQ(meta("backlog_pending"), "true");
  EXPECT_EQ(meta("backlog_episode").size(), 36u);
}

TEST_F(ActionCalls, SetBacklogPendingKeepsTheEpisodeOfThePeriod) {
  ASSERT_EQ(outcome(await(handle_->set_backlog_pending())), "ok");
  const std::string episode = meta("backlog_episode");
  EXPECT_EQ(meta("backlog_pending"), "true");
  EXPECT_EQ(episode.size(), 36u);
  // Only the flag is reset here and the episode row stays, so marking the backlog again continues
  // the same episode.
  sql("UPDATE meta SET value='false' WHERE key='backlog_pending'");
  ASSERT_EQ(outcome(await(handle_->set_backlog_pending())), "ok");
  EXPECT_EQ(meta("backlog_pending"), "true");
  EXPECT_EQ(meta("backlog_episode"), episode);
  // With both rows gone the next call has no episode to continue and must create a different one.
  sql("DELETE FROM meta WHERE key IN ('backlog_pending','backlog_episode')");
  ASSERT_EQ(outcome(await(handle_->set_backlog_pending())), "ok");
  EXPECT_NE(meta("backlog_episode"), episode);
}

TEST_F(ActionCalls, InvalidateSourceReleasesTheOriginalsOfOpenBriefings) {
  // All the originals belong to "src" except the last, and each differs from "held" in one
  // respect. Each way of being left out of the release is thus tested by itself.
  Job held = job("held", "briefing_member");
  Job gone = job("gone", "briefing_member");
  // An expiry time of 1 lies long in the past, so this original ends as expired instead of waiting
  // for a new briefing.
  gone.expires_at = 1;
  Job handled = job("handled", "briefing_member");
  handled.handled = true;
  Job queued = job("queued", "queued");
  Job elsewhere = job("elsewhere", "briefing_member");
  // Its briefing "unrelated" carries source "src" itself, like every job built here. That briefing
  // staying intact shows that the source of the originals decides, not the briefing's own.
  elsewhere.source_id = "other";
  for (const Job& j : {held, gone, handled, queued, elsewhere, job("open", "queued", "briefing"),
                       job("played", "completed", "briefing"), job("old", "briefing_member"),
                       job("unrelated", "queued", "briefing")}) {
    store(j);
  }
  // "open" gathers four originals, "played" has already completed, and "unrelated" holds only the
  // original from another source.
  sql("INSERT INTO briefing_members VALUES('open','held','e',0),('open','gone','e',1),"
      "('open','handled','e',2),('open','queued','e',3),('played','old','e',0),"
      "('unrelated','elsewhere','e',0)");
  // Like cancel_pending above, the call is wrapped in a transaction, so the briefing, its
  // originals and the member rows change together or not at all.
  auto done = handle_->call_blocking(
      [](db::Connection& c) { return db::transaction(c, [&] { return db::briefings::invalidate_source(c, "src"); }); });
  ASSERT_EQ(outcome(done), "ok");

  // A released original goes back to waiting for a summary, and its text is emptied so that the
  // old wording isn't reused.
  const Job released = stored("held");
  EXPECT_EQ(released.status, "pending_summary");
  EXPECT_EQ(released.text, "");
  EXPECT_EQ(released.wait_reason, "等待重新整理简报");
  EXPECT_EQ(stored("gone").status, "expired");
  EXPECT_FALSE(stored("gone").wait_reason);
  // The handled and the queued original keep their status although the briefing that listed them
  // is dissolved and its member rows are gone.
  EXPECT_EQ(stored("handled").status, "briefing_member");
  EXPECT_EQ(stored("queued").status, "queued");
  const Job briefing = stored("open");
  EXPECT_EQ(briefing.status, "cancelled");
  EXPECT_EQ(briefing.wait_reason, "来源已改变，简报需要重新整理");
  // The released originals need a new briefing, so the backlog is marked as pending in the same
  // step.
  EXPECT_EQ(meta("backlog_pending"), "true");
  // The ended briefing and the briefing of another source keep their members.
  EXPECT_EQ(column_of(file(), "SELECT briefing_job_id||'/'||original_job_id FROM briefing_members ORDER BY 1"),
            (Rows{"played/old", "unrelated/elsewhere"}));
  EXPECT_EQ(stored("old").status, "briefing_member");
}

TEST_F(ActionCalls, SourceLastReceivedIsAMetaRowPerSource) {
  // The second call replaces the first value under the key that ends in the source id, so repeated
  // receipts don't add rows.
  ASSERT_EQ(outcome(await(handle_->record_source_received("hook", 1700000000123))), "ok");
  ASSERT_EQ(outcome(await(handle_->record_source_received("hook", 1700000000456))), "ok");
  EXPECT_EQ(column_of(file(), "SELECT key||'='||value FROM meta WHERE key GLOB 'source_last_received:*'"),
            (Rows{"source_last_received:hook=1700000000456"}));
}

TEST_F(ActionCalls, EveryCallIsRefusedOnceTheConfigurationIndexDiverged) {
  // The handle has to be attached to the configuration files before they are marked, since the
  // refusal reaches the database calls through them.
  auto files = tovu::testing::open_config_files(dir_.path() / "files");
  ASSERT_TRUE(handle_->attach_config_files(files));
  files->set_index_diverged();
  const std::string refused = "配置与运行索引不一致，已停止使用旧索引；请重启后检查";
  const db::Database& d = *handle_;
  // None of the ids passed below exist in this database. An answer such as "任务不存在" instead of the
  // refusal would mean that a call looked at its data before checking the index.
  EXPECT_EQ(outcome(await(d.record_sample("j"))), refused);
  EXPECT_EQ(outcome(await(d.save_rule(rule("r"), std::nullopt, std::nullopt))), refused);
  EXPECT_EQ(outcome(await(d.validate_briefing("j"))), refused);
  EXPECT_EQ(outcome(await(d.set_backlog_pending())), refused);
  EXPECT_EQ(outcome(await(d.record_source_received("s", 1))), refused);
  EXPECT_EQ(outcome(await(d.finish_mail_setup("a", "failed"))), refused);
  EXPECT_EQ(outcome(await(d.draft_uses_credential("s", "c", "v"))), refused);
  EXPECT_EQ(outcome(await(d.review_progress("run"))), refused);
  EXPECT_EQ(outcome(await(d.review_member_items("run", std::nullopt, std::nullopt))), refused);
  EXPECT_EQ(outcome(await(d.review_original("k", "run"))), refused);
  EXPECT_EQ(outcome(await(d.update_review({}))), refused);
  EXPECT_EQ(outcome(await(d.begin_points("j", "k", "zh", false))), refused);
}

TEST_F(ActionCalls, TheCaptionPausesThroughUpdateJobAndStampsEveryJob) {
  store(job("playing", "playing"));
  store(job("queued", "queued"));
  // Taken before both updates, so any stamp written by them is at least this large.
  const std::int64_t before = tovu::domain::model::now_ms();
  ASSERT_EQ(outcome(await(handle_->update_job("playing", db::jobs_store::pause_for_caption))), "ok");
  ASSERT_EQ(outcome(await(handle_->update_job("queued", db::jobs_store::pause_for_caption))), "ok");
  const Job paused = stored("playing");
  EXPECT_EQ(paused.status, "paused");
  EXPECT_EQ(paused.wait_reason, "手动暂停");
  EXPECT_GE(paused.updated_at, before);
  const Job untouched = stored("queued");
  Job expected = job("queued", "queued");
  // The time of the update can't be predicted, so it is copied from the stored job. The comparison
  // then covers every other field: the edit changed nothing, yet update_job stamped the job all
  // the same.
  expected.updated_at = untouched.updated_at;
  EXPECT_GE(untouched.updated_at, before);
  EXPECT_EQ(untouched, expected);
  EXPECT_EQ(outcome(await(handle_->update_job("missing", db::jobs_store::pause_for_caption))), "任务不存在");
}

TEST(CaptionEdit, PausesOnlyAJobBeingSpokenThatIsStillOpen) {
  struct Case {
    const char* status;
    bool deleted;
    bool handled;
    bool paused;
  };
  // The status must be synthesizing or playing, and the job neither handled nor deleted. The two
  // "playing" rows with a flag set show that either flag alone prevents the pause.
  const Case cases[] = {
      {"synthesizing", false, false, true}, {"playing", false, false, true},
      {"playing", false, true, false},      {"playing", true, false, false},
      {"paused", false, false, false},      {"queued", false, false, false},
      {"completed", false, false, false},
  };
  for (const Case& c : cases) {
    Job j = job("j", c.status);
    j.deleted = c.deleted;
    j.handled = c.handled;
    // The marker reveals a stray write: a job that isn't paused has to keep "before", while a
    // paused one has it replaced.
    j.wait_reason = "before";
    Job expected = j;
    if (c.paused) {
      expected.status = "paused";
      expected.wait_reason = "手动暂停";
    }
    ASSERT_EQ(outcome(db::jobs_store::pause_for_caption(j)), "ok");
    EXPECT_EQ(j, expected) << c.status << c.deleted << c.handled;
  }
}

}  // namespace
