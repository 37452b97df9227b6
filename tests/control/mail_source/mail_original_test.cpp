// get_mail_original and recover_mail_summary over the control socket.
#include <chrono>
#include <future>
#include <string>

#include "app/history.h"
#include "app/mail_review/read_timings.h"
#include "storage/db/summary.h"
#include "tests/control/mail_source/mail_source_fixture.h"
#include "tests/support/fakes/held_proxy.h"
#include "tests/support/fakes/imap_fake.h"

namespace tovu::testing {
namespace {

using namespace std::chrono_literals;

// Reads the mail of stored jobs again from an IMAP server and checks both the answer and the state
// the job is left in. A test typically puts a mail in a server folder, then stores a source and a
// job that name it by folder, UID validity and UID. Commands sent with call come back as the
// socket gives them, while dispatched shows the unredacted error texts. To look at a job in the
// middle of a read, a test starts the recovery on a second thread and lets a proxy hold the
// connection until the checks are done.
class MailOriginalRows : public MailSourceTest {
 protected:
  // The read timings are set through a free function and outlive the test object. Resetting them
  // here, which gtest does even after a failed ASSERT, keeps the 500 ms limit of one test out of
  // the next.
  void TearDown() override { app::mail_review::set_read_timings({}); }
  static json::Value params(const MailJob& job) {
    return json::Value(json::Object{{"job_id", job.job_id}, {"event_id", job.event_id}});
  }
  // Joins status and wait reason so that one comparison covers both, as in
  // "failed/summary_needs_attention"; a job without a wait reason ends in "/-".
  std::string state_of(const std::string& job_id) {
    auto job = stored_job(job_id);
    return job.status + "/" + job.wait_reason.value_or("-");
  }
};

TEST_F(MailOriginalRows, TheOriginalOfAStoredMailJobComesFromDovecot) {
  folder_with_mail("Socket", 6001, "Socket subject", "the body on the server");
  auto source = put_source(config("socket-src", "Socket", dovecot_port()));
  // Folder, validity 6001 and UID 1 must match the mail put on the server above, as the job has no
  // other pointer to it.
  auto job = mail_job(source, "Socket", 6001, 1, "Socket subject");
  auto original = call("get_mail_original", params(job));
  ASSERT_TRUE(original) << original.error().message;
  EXPECT_EQ(*original->find("subject")->as_string(), "Socket subject");
  // The job was stored with the fixture's default text "stored body", so finding this text shows
  // that the body was read from the server.
  EXPECT_NE(original->find("body")->as_string()->find("the body on the server"), std::string::npos);
  EXPECT_EQ(original->find("uid")->as_u64(), std::optional<std::uint64_t>(1));
}

// A mail read again shows with its codes masked, whatever its job was
// settled as: a job still waiting, and one settled as holding a code.
TEST_F(MailOriginalRows, TheOriginalOfAJobThatHoldsACodeComesWithTheCodeMasked) {
  // The code stands in both subject and body, so masking only one of them would still fail the
  // test.
  folder_with_mail("Codes", 6003, "Your verification code is 551250", "Your verification code is 551250.");
  auto source = put_source(config("codes-src", "Codes", dovecot_port()));
  auto job = mail_job(source, "Codes", 6003, 1, "Your verification code is 551250");
  auto plain = call("get_mail_original", params(job));
  ASSERT_TRUE(plain) << plain.error().message;
  // Searches the whole serialised answer, so a code left in any field is found, not just in
  // subject or body.
  EXPECT_EQ(json::write_compact(*plain).find("551250"), std::string::npos) << json::write_compact(*plain);

  // Changes the stored job in place to the settled state; the mail on the server stays the same,
  // so only the job's state differs between the two reads.
  auto settled = stored_job(job.job_id);
  settled.status = "skipped";
  settled.wait_reason = std::string(storage::db::summary::wait_reason::holds_code);
  write(settled);
  auto masked = call("get_mail_original", params(job));
  ASSERT_TRUE(masked) << masked.error().message;
  EXPECT_EQ(json::write_compact(*masked).find("551250"), std::string::npos) << json::write_compact(*masked);
  // Six digits become six dots, and the words around them stay; in the body the full stop after
  // the code survives too.
  EXPECT_EQ(*masked->find("subject")->as_string(), "Your verification code is ••••••");
  EXPECT_NE(masked->find("body")->as_string()->find("Your verification code is ••••••."), std::string::npos);
}

TEST_F(MailOriginalRows, ARecoveryQueuesTheSummaryWithTheFreshTextAndASecondWaitsForIt) {
  folder_with_mail("Recover", 6002, "Recover subject", "fresh text of the mail");
  fakes::HeldProxy proxy(dovecot_port());
  // The source watches two folders; the mail lies in the second.
  auto source = put_source(config("recover-src", "INBOX\nRecover", proxy.port()));
  auto job = mail_job(source, "Recover", 6002, 1, "Recover subject");
  // The recovery blocks until its read ends, so it runs on a second thread while this one looks at
  // the job.
  auto first = std::async(std::launch::async, [&] { return call("recover_mail_summary", params(job)); });
  // Without this wait the state below could be read before the recovery has reached the server.
  ASSERT_TRUE(proxy.wait_held(1));
  EXPECT_EQ(state_of(job.job_id), "pending_summary/mail_refresh_in_progress");
  // Must come before proxy.open(): once the first read ends, the job leaves
  // mail_refresh_in_progress and a second request no longer meets a running one.
  EXPECT_EQ(text_of(dispatched("recover_mail_summary", params(job))), "err 正在重新读取原文，请稍候");
  proxy.open();
  auto recovered = first.get();
  ASSERT_TRUE(recovered) << recovered.error().message;
  ASSERT_NE(recovered->find("subject"), nullptr) << json::write_compact(*recovered);
  EXPECT_EQ(*recovered->find("subject")->as_string(), "Recover subject");
  EXPECT_EQ(state_of(job.job_id), "pending_summary/summary_queued_after_reload");
  // The job was stored with "stored body", so this text in the summary input can only come from
  // the new read.
  EXPECT_NE(scalar("SELECT message_json FROM mail_summary_inputs WHERE job_id='" + job.job_id + "'")
                .find("fresh text of the mail"),
            std::string::npos);
}

TEST_F(MailOriginalRows, AHandledJobIsNotRecoveredAndATimedOutReadLeavesTheJobFailed) {
  // The script stalls at UID FETCH, so the client gets as far as asking for the mail and then runs
  // into its time limit.
  fakes::ImapFake silent(fixture.ca, {{"UID FETCH", "%STALL%"}});
  auto source = put_source(config("silent-src", "INBOX", silent.port()));
  auto handled = mail_job(source, "INBOX", 7, 1, "Handled subject");
  auto job = stored_job(handled.job_id);
  job.handled = true;
  write(job);
  // Keeps the whole job as text, so the comparison after the refusal notices a change in any
  // field, not only in the status.
  const std::string before = stored_job(handled.job_id).to_text();
  EXPECT_EQ(text_of(dispatched("recover_mail_summary", params(handled))),
            "err " + std::string(storage::db::summary::kNoReloadNeeded));
  EXPECT_EQ(stored_job(handled.job_id).to_text(), before);

  // UID 2 makes this a different mail from the handled job, which shares its source, folder and
  // validity 7.
  auto timed = mail_job(source, "INBOX", 7, 2, "Timed subject");
  app::mail_review::set_read_timings({.original_read = 500ms});
  EXPECT_EQ(text_of(dispatched("recover_mail_summary", params(timed))), "err 邮件原文读取超时，请重试；未发起 AI 请求");
  // The first 18 characters are exactly "err action_failed:"; what follows the prefix is left
  // open.
  EXPECT_EQ(text_of(call("recover_mail_summary", params(timed))).substr(0, 18), "err action_failed:") << "redacted";
  EXPECT_EQ(state_of(timed.job_id), "failed/summary_needs_attention");
  EXPECT_EQ(stored_job(timed.job_id).error, std::optional<std::string>(storage::db::summary::kRereadFailed));
}

// History locked by another session while the proxy holds the read: the
// re-read is closed as failed (the read itself re-checks the lock, so no
// mail text is stored either), and the answer is the lock's text.
TEST_F(MailOriginalRows, HistoryLockedDuringTheReadAnswersTheLocksText) {
  folder_with_mail("Locked", 6003, "Locked subject", "locked body");
  fakes::HeldProxy proxy(dovecot_port());
  auto source = put_source(config("locked-src", "Locked", proxy.port()));
  auto job = mail_job(source, "Locked", 6003, 1, "Locked subject");
  auto recovery = std::async(std::launch::async, [&] { return dispatched("recover_mail_summary", params(job)); });
  ASSERT_TRUE(proxy.wait_held(1));
  // The guard from lock_anyway() is a temporary and ends with this statement, so the runtime is
  // free again before the proxy lets the recovery go on.
  core.runtime().lock_anyway()->history = app::history::HistoryLock(std::string("hash"));
  proxy.open();
  // Waiting for the answer before the history lock is lifted below makes sure that the recovery
  // ends while history is still locked.
  EXPECT_EQ(text_of(recovery.get()), "err 请先解锁历史消息");
  // The runtime belongs to the core shared by the program's tests, so a lock left behind would
  // reach later ones.
  core.runtime().lock_anyway()->history = app::history::HistoryLock();
  EXPECT_EQ(state_of(job.job_id), "failed/summary_needs_attention");
}

}  // namespace
}  // namespace tovu::testing
