// The delivery of mail review results on a real database: the final state
// of a finished run, its summary job made once per scope and refreshed
// afterwards, the scope's job as the review list shows it, the pending
// list and the replays of a summary.
#include <gtest/gtest.h>

#include "base/json/write.h"
#include "domain/mail_review/review_item.h"

#include <string>
#include <vector>

#include "domain/model/jobs/job.h"
#include "storage/db/job_rows.h"
#include "storage/db/mail_visibility.h"
#include "storage/db/review_delivery.h"
#include "storage/db/review_fixture.h"

namespace {

namespace db = tovu::storage::db;
using tovu::domain::mail_review::ReviewRun;
using tovu::domain::model::jobs::Job;
using tovu::testing::analysis;
using tovu::testing::await;
using tovu::testing::mail;
using tovu::testing::outcome;
using tovu::testing::review_run;

constexpr const char* kRequest = "0b6f3a43-5a3e-4c55-9e68-7f0b3c2d1e0f";
// The braces are deliberate test input: this form of the identifier is accepted too, and the
// replay test expects it to be stored with them.
constexpr const char* kOtherRequest = "{1b6f3a43-5a3e-4c55-9e68-7f0b3c2d1e0f}";

class ReviewDelivery : public tovu::testing::ReviewStoreTest {
 protected:
  // Finishes the stored run with the stored attempt.
  std::string finish(const std::string& id) {
    // The run is read back just before the call, so its attempt matches the stored one and the
    // delivery is not taken for a stale one. "high" ends up as the sensitivity of the job.
    return outcome(await(db().deliver_review_summary(stored_run(id), "high")));
  }
  // The result is dereferenced without a check, so the id must belong to a row that is still in
  // jobs.
  Job job(const std::string& id) {
    return *db().call_blocking([id](db::Connection& c) { return db::job_from(c, id); });
  }
  // Finds the job only for the run that had it made. A later run of the same scope is linked
  // through mail_review_delivery_alias and has no row here.
  std::string own_job(const std::string& run_id) {
    return value("SELECT job_id FROM mail_review_delivery WHERE run_id='" + run_id + "'");
  }
  // Folds the three possible answers into one string: "err" with the message, "none" when the run
  // has no job yet, or the job id followed by the status to show.
  std::string shown(const std::string& run_id) {
    auto answer = await(db().review_delivery_job(run_id));
    if (!answer) return "err " + answer.error().message;
    if (!*answer) return "none";
    return (*answer)->job_id + " " + (*answer)->status;
  }
  // Total, completed and failed of the stored run, as "2/1/1" for two members of which one is done
  // and one failed.
  std::string counts(const std::string& id) {
    const ReviewRun r = stored_run(id);
    return std::to_string(r.total) + "/" + std::to_string(r.completed) + "/" + std::to_string(r.failed);
  }
};

// Each case stores a run, gives it members and delivers it once. The members decide the final
// state, whether a summary job is made, and whether the run stays on the pending list for another
// try.
TEST_F(ReviewDelivery, FinalStateByMembers) {
  struct Case {
    const char* name;
    std::string_view stored;
    std::vector<std::string> members;
    std::optional<std::string> error;
    std::string state;
    std::optional<std::string> error_after;
    bool job;
    bool pending;
  };
  const std::string unfinished = "仍有未完成邮件，请稍后重试；已完成结果保留";
  const std::string none = "没有成功的邮件分析，未生成汇总";
  const std::string cleared = "分析结果已清理，未生成空汇总；请重新检查范围";
  // An old error is cleared on "completed" but kept on "partial". One unsettled member is enough
  // for "interrupted", even beside two done ones, and that is the one outcome here that keeps the
  // pending row. Done members do not guarantee a job: a run made up of promotions fails like one
  // whose results have expired.
  const Case cases[] = {
      {"completed", "running", {"done", "done"}, "old", "completed", std::nullopt, true, false},
      {"partial", "running", {"done", "failed"}, "kept", "partial", "kept", true, false},
      {"unsettled", "running", {"done", "pending", "done"}, std::nullopt, "interrupted", unfinished, false, true},
      {"all failed", "running", {"failed"}, std::nullopt, "failed", none, false, false},
      {"no members", "running", {}, std::nullopt, "failed", none, false, false},
      {"all expired", "running", {"expired"}, "old", "failed", cleared, false, false},
      {"only promotions", "running", {"promo"}, std::nullopt, "failed", cleared, false, false},
      {"cancelled", "cancelled", {"done"}, std::nullopt, "cancelled", std::nullopt, false, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string id = "run" + std::to_string(n++);
    ReviewRun r = review_run(id, c.stored);
    r.error = c.error;
    // The start date is part of the scope. With the same dates the runs would share one scope, and
    // so one job, and the cases would affect each other.
    r.from = id;  // a scope of its own
    store_run(r);
    // Every case starts on the pending list, so a count of 0 afterwards shows that the delivery
    // took the run off it.
    sql("INSERT INTO mail_review_result_pending VALUES(?1)", {id});
    // n has already been advanced, so run0 uses UIDs from 101 and run1 from 201. The ranges must
    // not overlap: add_member keeps an existing ledger row, and a reused UID would bring along the
    // state and analysis of another case.
    std::uint32_t uid = 100 * n;
    for (const auto& m : c.members) {
      ++uid;
      if (m == "done") {
        add_member(id, uid, "done", analysis("important"), mail(uid));
      } else if (m == "promo") {
        add_member(id, uid, "done", tovu::testing::promotion(), mail(uid));
      } else {
        // Any other word is itself the ledger state, such as "failed", "pending" or "expired", and
        // comes without an analysis.
        add_member(id, uid, m, std::nullopt, mail(uid));
      }
    }
    // The caller's copy says running; a cancel stored meanwhile wins.
    ReviewRun copy = stored_run(id);
    copy.state = "running";
    ASSERT_EQ(outcome(await(db().deliver_review_summary(copy, "high"))), "ok") << c.name;
    const ReviewRun after = stored_run(id);
    EXPECT_EQ(after.state, c.state) << c.name;
    if (c.state != "cancelled") {
      EXPECT_EQ(after.error, c.error_after) << c.name;
    }
    // The stored run was created without counts, so the total has to come from counting its
    // members, also when the run fails or was cancelled.
    EXPECT_EQ(after.total, c.members.size()) << c.name;
    EXPECT_EQ(value("SELECT COUNT(*) FROM mail_review_delivery WHERE run_id='" + id + "'"), c.job ? "1" : "0")
        << c.name;
    EXPECT_EQ(value("SELECT COUNT(*) FROM mail_review_result_pending WHERE run_id='" + id + "'"),
              c.pending ? "1" : "0")
        << c.name;
  }
  // run1 is the "partial" case: two members, one done and one failed.
  EXPECT_EQ(counts("run1"), "2/1/1");
  // run0 is the "completed" case. Its job is checked field by field, including the sensitivity
  // passed to the delivery.
  const Job made = job(own_job("run0"));
  EXPECT_EQ(made.kind, "mail_review");
  EXPECT_EQ(made.title, "本次邮件回顾");
  EXPECT_EQ(made.status, "queued");
  EXPECT_EQ(made.source_id, "local-ui");
  EXPECT_EQ(made.sensitivity, "high");
  EXPECT_EQ(made.output_language, "zh");
  EXPECT_EQ(made.summary_mode, "ai");
  EXPECT_FALSE(made.text.empty());
  // Two cases made a job, but the detail text singles out the row of run0. It must equal the
  // original_text of the job, so the scope row and the job describe the same result.
  EXPECT_EQ(value("SELECT COUNT(*) FROM mail_review_scope_delivery WHERE result_version IS NOT NULL AND "
                  "summary_text IS NOT NULL AND detail_text='" + made.original_text + "'"),
            "1");
}

TEST_F(ReviewDelivery, AStaleAttemptOrAnUnreadableAnalysisWritesNothing) {
  store_run(review_run("r"));
  add_done("r", 2);
  ReviewRun stale = stored_run("r");
  // The stored run has "attempt-1". A delivery for another attempt is answered with ok but must
  // not touch the run, which therefore still says "running".
  stale.attempt = "attempt-0";
  ASSERT_EQ(outcome(await(db().deliver_review_summary(stale, "normal"))), "ok");
  EXPECT_EQ(stored_run("r").state, "running");
  // JSON that breaks off after the key cannot be parsed. This time the attempt is current, so the
  // delivery gets as far as reading the analyses and has to fail.
  sql("UPDATE mail_ledger SET analysis_json='{\"summary\":' WHERE uid=2");
  EXPECT_NE(finish("r"), "ok");
  // The whole record is compared with a fresh one, so state, counts, error and times must all be
  // as they were before the failed delivery.
  EXPECT_EQ(stored_run("r"), review_run("r"));
  EXPECT_EQ(value("SELECT COUNT(*) FROM jobs"), "0");
}

TEST_F(ReviewDelivery, OneJobPerScopeRefreshedRatherThanSpokenTwice) {
  store_run(review_run("first"));
  add_done("first", 2);
  add_member("first", 3, "failed", std::nullopt, mail(3));
  ASSERT_EQ(finish("first"), "ok");
  const std::string id = own_job("first");
  const Job made = job(id);
  // The same result again: nothing changes.
  ASSERT_EQ(finish("first"), "ok");
  EXPECT_EQ(value("SELECT COUNT(*) FROM jobs"), "1");
  // The revision counts changes of the result, not deliveries: it stays at 1 here and goes to 2
  // once the failed mail has an analysis.
  EXPECT_EQ(value("SELECT revision FROM mail_review_delivery"), "1");
  EXPECT_EQ(job(id).original_text, made.original_text);
  // The failed mail analysed after all: the detail is replaced, the spoken text kept.
  sql("UPDATE mail_ledger SET analysis_state='done',analysis_json=?1 WHERE uid=3",
      {tovu::domain::record::to_text(analysis("action", "Pay it"), tovu::domain::mail_policy::analysis_table())});
  ASSERT_EQ(finish("first"), "ok");
  const Job refreshed = job(id);
  // rfind with position 0 can match only at the start, so this checks that the detail begins with
  // the notice that the spoken version was kept.
  EXPECT_EQ(refreshed.original_text.rfind("本条语音保留首次汇总版本，不会自动重复播报。以下为最新回顾结果：\n\n", 0), 0u);
  EXPECT_EQ(refreshed.text, made.text);
  EXPECT_EQ(value("SELECT revision FROM mail_review_delivery"), "2");

  // A second run of the scope takes the job over.
  ReviewRun second = review_run("second");
  // Apart from id and creation time this run equals the first, dates and mailbox included, which
  // is what puts both in one scope.
  second.created_at = 5;
  store_run(second);
  // The second run gets the same three ledger rows as members instead of copies, so its result is
  // the one already delivered and the revision below stays at 2.
  for (std::uint32_t uid = 1; uid <= 3; ++uid) {
    sql("INSERT INTO mail_review_members SELECT 'second',key FROM mail_review_members WHERE run_id='first' AND key="
        "(SELECT key FROM mail_ledger WHERE uid=" + std::to_string(uid) + ")");
  }
  // A queued job without a usable text gets the summary.
  sql("UPDATE jobs SET data=json_set(data,'$.text','') WHERE id=?1", {id});
  ASSERT_EQ(finish("second"), "ok");
  // The run is linked to the existing job by an alias; the delivery table keeps its single row.
  // Although the result is unchanged, the emptied text of the queued job has been filled again.
  EXPECT_EQ(value("SELECT job_id FROM mail_review_delivery_alias WHERE run_id='second'"), id);
  EXPECT_EQ(value("SELECT COUNT(*) FROM mail_review_delivery"), "1");
  EXPECT_EQ(value("SELECT revision FROM mail_review_delivery"), "2");
  EXPECT_FALSE(job(id).text.empty());
  EXPECT_EQ(job(id).status, "queued");
  EXPECT_EQ(value("SELECT COUNT(*) FROM jobs"), "1");

  // The chosen job deleted from the job store: still linked, none made.
  sql("DELETE FROM jobs");
  // Emptied so that the check below can tell that this delivery wrote the version again.
  sql("UPDATE mail_review_scope_delivery SET result_version=NULL");
  ASSERT_EQ(finish("second"), "ok");
  EXPECT_EQ(value("SELECT COUNT(*) FROM jobs"), "0");
  // SQLite yields 1 for the true comparison, so the job id with "1" appended means that the link
  // is kept and the version is set.
  EXPECT_EQ(value("SELECT job_id||(result_version IS NOT NULL) FROM mail_review_scope_delivery"), id + "1");
  // The link outlives the job row, and a linked job that no longer exists is shown as "cleared"
  // instead of as an error.
  EXPECT_EQ(shown("second"), id + " cleared");
}

// A mail whose earlier analysis (the live one, stored as an ordinary one
// by an earlier version) named its code has that code kept back: the code
// keyword that labels it makes the review count it among its code mails
// and read out neither the code nor the masked prose, and its item shows
// the code masked. So does the job as it is shown and played, which is summarised
// again without the review's hidden mails (here a code mail of its own).
TEST_F(ReviewDelivery, AMailWhoseEarlierAnalysisNamedItsCodeIsACodeMailOfTheReview) {
  store_run(review_run("r"));
  add_done("r", 1);
  // The code stands in both body and subject, so masking one of them would not be enough for the
  // search at the end.
  tovu::domain::mail_policy::MailMessage kod = mail(2, "Verification code: 551219");
  kod.subject = "Verification code: 551219";
  add_member("r", 2, "done", analysis("important", "Your sign-in code is the code."), kod);
  // The withheld codes of a mail are stored under its ledger key as a JSON array in text form.
  sql("INSERT INTO mail_withheld_codes SELECT key,'[\"551219\"]' FROM mail_ledger WHERE uid=2");
  tovu::domain::mail_policy::MailMessage hidden = mail(3, "您的验证码是 482913");
  tovu::domain::mail_policy::Analysis code_mail = tovu::testing::verification();
  code_mail.category = "low";
  add_member("r", 3, "done", code_mail, hidden);
  sql("INSERT INTO mail_visibility SELECT key,'verification' FROM mail_ledger WHERE uid=3");
  ASSERT_EQ(finish("r"), "ok");
  const Job summary = job(own_job("r"));
  // The 2 stands for mail 2, recognised by its withheld code, and mail 3, analysed as a
  // verification mail. Mail 1 is the ordinary one that remains.
  EXPECT_NE(summary.text.find("其中2封为推广或验证码邮件，不播报。"), std::string::npos) << summary.text;
  EXPECT_EQ(summary.text.find("sign-in code"), std::string::npos) << summary.text;
  auto played = db().call_blocking([id = summary.id](db::Connection& c) -> tovu::Result<std::optional<Job>> {
    auto stored = db::job_from(c, id);
    // A job that cannot be read becomes an empty optional, so it fails the second assertion below;
    // the first one reports errors of the projection.
    if (!stored) return std::optional<Job>();
    return db::mail_visibility::project(c, *stored);
  });
  ASSERT_TRUE(played) << played.error().message;
  ASSERT_TRUE(*played);
  EXPECT_EQ((*played)->text, summary.text);
  auto items = await(db().review_member_items("r", std::nullopt, std::nullopt));
  ASSERT_TRUE(items) << items.error().message;
  // The items are written out as JSON and searched as one text, so the code is found in whatever
  // field it might appear.
  const std::string sent = tovu::json::write_compact(tovu::domain::record::to_value(
      *items, tovu::domain::record::list_of(tovu::domain::mail_review::review_item_table())));
  EXPECT_EQ(sent.find("551219"), std::string::npos) << sent;
  // Six bullets stand for the six digits, and the label in front of them stays readable.
  EXPECT_NE(sent.find("Verification code: ••••••"), std::string::npos) << sent;
}

// A mail with a real notice stays an ordinary mail of the review although
// its analysis (one without a purpose) named a code: the code is masked in
// what a client is sent of it all the same.
TEST_F(ReviewDelivery, ANoticeWhoseAnalysisNamedACodeIsSentWithTheCodeMasked) {
  store_run(review_run("r"));
  tovu::domain::mail_policy::MailMessage notice = mail(1, "检测到异常登录，Kod: 551219");
  notice.subject = "异常登录 Kod: 551219";
  add_member("r", 1, "done", analysis("important", "Sign-in code the code after an unusual sign-in."), notice);
  sql("INSERT INTO mail_withheld_codes SELECT key,'[\"551219\"]' FROM mail_ledger WHERE uid=1");
  auto items = await(db().review_member_items("r", std::nullopt, std::nullopt));
  ASSERT_TRUE(items) << items.error().message;
  ASSERT_EQ(items->size(), 1u);
  ASSERT_TRUE(items->front().analysis);
  // No purpose and an unchanged category show that the withheld code alone did not turn this
  // notice into a code mail, yet the masking below still applies.
  EXPECT_FALSE(items->front().analysis->purpose);
  EXPECT_EQ(items->front().analysis->category, "important");
  const std::string sent = tovu::json::write_compact(tovu::domain::record::to_value(
      *items, tovu::domain::record::list_of(tovu::domain::mail_review::review_item_table())));
  EXPECT_EQ(sent.find("551219"), std::string::npos) << sent;
  EXPECT_NE(sent.find("异常登录 Kod: ••••••"), std::string::npos) << sent;
}

TEST_F(ReviewDelivery, TheListShowsTheScopesJobWithItsLatestStatus) {
  store_run(review_run("r"));
  EXPECT_EQ(shown("r"), "none");
  add_done("r", 2);
  ASSERT_EQ(finish("r"), "ok");
  const std::string id = own_job("r");
  EXPECT_EQ(shown("r"), id + " queued");
  // Every member hidden as a promotion: the job is filtered.
  sql("INSERT INTO mail_visibility SELECT key,'promotion' FROM mail_review_members");
  // The status shown is worked out from the visibility of the members: the job itself is still
  // queued, and no statement here has changed it.
  EXPECT_EQ(shown("r"), id + " filtered");
  sql("DELETE FROM mail_visibility");
  // The status is kept in a column and again in the JSON record, so both are set to keep the two
  // in agreement.
  sql("UPDATE jobs SET status='completed',data=json_set(data,'$.status','completed')");
  auto replay = await(db().replay_review_summary("r", kRequest));
  ASSERT_EQ(outcome(replay), "ok");
  EXPECT_NE(*replay, id);
  // The replay is a job of its own, but the list keeps the id of the scope's first job and
  // combines it with the status of the replay. That is why a completed job is shown as "queued"
  // here and as "playing" further down.
  EXPECT_EQ(shown("r"), id + " queued");
  sql("UPDATE jobs SET status='playing',data=json_set(data,'$.status','playing') WHERE id=?1", {*replay});
  EXPECT_EQ(shown("r"), id + " playing");
  // An unknown run is an error, while a known run without a job gives "none".
  EXPECT_EQ(shown("nowhere"), "err Query returned no rows");
}

// The request identifier makes a replay repeatable: the same one leads back to the same job, a new
// one makes another job.
TEST_F(ReviewDelivery, ReplaysAreRecordedPerRequest) {
  store_run(review_run("r", "completed"));
  add_done("r", 1);
  // The run already says "completed", but no summary has been delivered for it, and the replay
  // depends on the summary.
  EXPECT_EQ(outcome(await(db().replay_review_summary("r", kRequest))), "汇总尚未就绪");
  EXPECT_EQ(outcome(await(db().replay_review_summary("r", "abc"))), "重播请求标识无效");
  ASSERT_EQ(finish("r"), "ok");
  sql("UPDATE jobs SET status='completed',data=json_set(data,'$.status','completed')");
  auto first = await(db().replay_review_summary("r", kRequest));
  ASSERT_EQ(outcome(first), "ok");
  auto again = await(db().replay_review_summary("r", kRequest));
  ASSERT_EQ(outcome(again), "ok");
  EXPECT_EQ(*again, *first);
  EXPECT_EQ(value("SELECT COUNT(*) FROM mail_review_replays"), "1");
  // Without a WHERE clause this completes the first replay as well as the original job before the
  // next request arrives.
  sql("UPDATE jobs SET status='completed',data=json_set(data,'$.status','completed')");
  auto other = await(db().replay_review_summary("r", kOtherRequest));
  ASSERT_EQ(outcome(other), "ok");
  EXPECT_NE(*other, *first);
  // The scope remembers the latest replay, so this has moved on from the first job to the second.
  EXPECT_EQ(value("SELECT last_replay_job FROM mail_review_scope_delivery"), *other);
  EXPECT_EQ(value("SELECT request_id FROM mail_review_replays WHERE job_id='" + *other + "'"), kOtherRequest);
  // json('true') stores a JSON boolean; a plain 'true' would be stored as a string. Asking again
  // with the request of the deleted replay is then refused instead of making a new job.
  sql("UPDATE jobs SET data=json_set(data,'$.deleted',json('true')) WHERE id=?1", {*first});
  EXPECT_EQ(outcome(await(db().replay_review_summary("r", kRequest))), "该次重播已删除");
}

TEST_F(ReviewDelivery, PendingListAndHeaderOnlyCount) {
  EXPECT_EQ(outcome(await(db().pending_result_runs())), "ok");
  EXPECT_TRUE(await(db().pending_result_runs())->empty());
  store_run(review_run("r"));
  ASSERT_EQ(outcome(await(db().mark_result_pending("r"))), "ok");
  // Marking a run that is already on the list succeeds and adds no second entry.
  ASSERT_EQ(outcome(await(db().mark_result_pending("r"))), "ok");
  EXPECT_EQ(*await(db().pending_result_runs()), (std::vector<std::string>{"r"}));
  EXPECT_NE(outcome(await(db().mark_result_pending("nowhere"))), "ok");
  auto headers = analysis("important");
  headers.basis = "headers";
  // Two analyses rest on headers, but only the mail in state "done" counts; the failed one and the
  // ordinary mail with UID 3 do not, which leaves 1.
  add_member("r", 1, "done", headers, mail(1));
  add_member("r", 2, "failed", headers, mail(2));
  add_done("r", 1, 3);
  EXPECT_EQ(*await(db().header_only_count("r")), 1u);
  // The key is built from the same account, mailbox, validity and UID that add_member used. The
  // same mail is no member of another run.
  EXPECT_TRUE(*await(db().is_review_member("r", tovu::domain::mail_review::identity("account", "INBOX", 7, 1))));
  EXPECT_FALSE(*await(db().is_review_member("other", tovu::domain::mail_review::identity("account", "INBOX", 7, 1))));
}

}  // namespace
