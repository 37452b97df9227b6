// Re-reading a spoken mail's original from its server, against the test's
// own Dovecot, and the scripted fake where the server must hold the read.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "app/core/connection_tests.h"
#include "app/mail_review/original_mailbox.h"
#include "app/mail_review/read_timings.h"
#include "storage/db/connection.h"
#include "storage/db/summary.h"
#include "tests/support/mail_core.h"
#include "tests/support/capture.h"
#include "tests/support/fakes/held_proxy.h"
#include "tests/support/fakes/imap_fake.h"

namespace tovu::testing {
namespace {

using namespace std::chrono_literals;
using app::mail_review::read_original;
using domain::mail_policy::MailMessage;

// The tests share the harness's core and Dovecot, so each one uses source ids of its own, and each
// folder made on the server has its own name and UIDVALIDITY. A new test should do the same, or it
// may meet another's mail.
class ReadOriginal : public ::testing::Test {
 protected:
  MailCore& harness = MailCore::get();
  // The timings are set through a free function and outlive a test. Resetting them here also
  // covers a test that stops early at a failed assertion, so a short limit cannot reach the next
  // one.
  void TearDown() override { app::mail_review::set_read_timings({}); }

  // Waits for the read to end, so a test that must act during a read has to call this on another
  // thread.
  Result<MailMessage> read(const MailJob& job) {
    return harness.run(read_original(harness.core(), job.job_id, job.event_id));
  }
  // The prefix keeps the two outcomes apart: a mail whose subject happened to equal a failure text
  // would still not compare equal to it.
  static std::string text_of(const Result<MailMessage>& read) {
    return read ? "subject " + read->subject : read.error().message;
  }
};

TEST_F(ReadOriginal, AnswersTheOriginalOfAStoredMailJobFromItsServer) {
  harness.folder_with_mail("Orig", 5001, plain_mail("Orig subject", "fresh body"));
  auto source = harness.put_source(MailCore::config("orig-src", "INBOX\nOrig", harness.dovecot().port()));
  // The job points to UID 1 under UIDVALIDITY 5001, the first mail of the folder just made. Both
  // numbers must fit the server's, or the read is refused.
  auto job = harness.mail_job(source, "Orig", 5001, 1, "Orig subject");
  LogCapture log;
  auto original = read(job);
  ASSERT_TRUE(original) << original.error().message;
  EXPECT_EQ(original->uid, 1u);
  EXPECT_EQ(original->subject, "Orig subject");
  EXPECT_NE(original->body.find("fresh body"), std::string::npos) << original->body;
  bool completed = false;
  // Only the start of the line is compared, since the number of milliseconds differs from run to
  // run.
  for (const auto& line : log.lines()) completed = completed || line.starts_with("MAIL_ORIGINAL_COMPLETED elapsed_ms=");
  EXPECT_TRUE(completed);
}

TEST_F(ReadOriginal, AMailStoredUnderInboxInAnyCaseIsReadFromTheConfiguredInbox) {
  harness.folder_with_mail("INBOX", 5002, plain_mail("Inbox subject", "inbox body"));
  auto source = harness.put_source(MailCore::config("inbox-src", "INBOX", harness.dovecot().port()));
  // The ledger has the folder as "inbox" while the source is configured with "INBOX". IMAP treats
  // this one name without regard to case, so the read must go through.
  auto job = harness.mail_job(source, "inbox", 5002, 1, "Inbox subject");
  EXPECT_EQ(text_of(read(job)), "subject Inbox subject");
}

TEST_F(ReadOriginal, AFolderMadeAgainOnTheServerIsNotRead) {
  harness.folder_with_mail("Remade", 5003, plain_mail("Remade subject", "body"));
  auto source = harness.put_source(MailCore::config("remade-src", "Remade", harness.dovecot().port()));
  auto job = harness.mail_job(source, "Remade", 5003, 1, "Remade subject");
  // Done after the job was stored with 5003. UID 1 is still there, but under a new UIDVALIDITY an
  // old UID no longer identifies the same mail, so the read must refuse and not return whatever
  // has that number now.
  harness.dovecot().doveadm({"mailbox", "update", "-u", fakes::Dovecot::kUser, "--uid-validity", "5004", "Remade"});
  EXPECT_EQ(text_of(read(job)), "邮箱版本已改变，请重新检查日期范围；没有修改实时游标");
}

// The source checked again once the mail was read: a source deleted while
// the proxy held the read answers its text, not the mail.
TEST_F(ReadOriginal, ASourceDeletedDuringTheReadAnswersNoMail) {
  harness.folder_with_mail("Gone", 5006, plain_mail("Gone subject", "body"));
  fakes::HeldProxy proxy(harness.dovecot().port());
  // The source gets the proxy's port and not Dovecot's, so the read has to pass through the proxy
  // and can be stopped on its way.
  auto source = harness.put_source(MailCore::config("gone-src", "Gone", proxy.port()));
  auto job = harness.mail_job(source, "Gone", 5006, 1, "Gone subject");
  auto reading = std::async(std::launch::async, [&] { return read(job); });
  // Waiting for the held connection makes the order certain: the read has passed its first look at
  // the source before the source is deleted. Deleted sooner, it would be refused at the start and
  // the second check would go untested.
  ASSERT_TRUE(proxy.wait_held(1));
  ASSERT_TRUE(harness.run(harness.core().db().delete_source(source.id)));
  // Must come before the result is awaited, since the read cannot go on while the proxy holds it.
  proxy.open();
  EXPECT_EQ(text_of(reading.get()), app::core::connection_tests::kSourceMissing);
}

// Every refusal that comes before the server: the fake sees no connection.
TEST_F(ReadOriginal, RefusesWhatNoLongerHoldsBeforeAnyServerContact) {
  // The script is empty, as no conversation is expected. Its port is the one the sources are
  // configured with, so a read that did reach out would leave its commands here for the last
  // check.
  fakes::ImapFake server(harness.ca(), {});
  const auto config = MailCore::config("checks-src", "INBOX\nKept", server.port());
  auto source = harness.put_source(config);
  auto job = harness.mail_job(source, "Kept", 7, 1, "Kept subject");
  auto other_source = harness.put_source(MailCore::config("checks-other", "INBOX", server.port()));
  auto other = harness.mail_job(other_source, "INBOX", 7, 2, "Other subject");

  // An event without a server location.
  domain::model::jobs::Incoming plain;
  plain.title = "no key";
  plain.conversation_id = "no key";
  // The missing location is passed as nullopt, so this event gets a job but nothing that says
  // where its mail lies on a server.
  auto unlocated = harness.run(harness.core().ingest(source, plain, "event", std::nullopt));
  ASSERT_TRUE(unlocated) << unlocated.error().message;
  auto unlocated_events = harness.run(harness.core().db().visible_event(unlocated->job));
  ASSERT_TRUE(unlocated_events && !unlocated_events->empty());

  struct Case {
    const char* what;
    MailJob job;
    std::string expected;
  };
  // read passes on only the job and event ids; the key in each row merely fills the struct. In the
  // first row both ids exist, but the event belongs to the other source's job.
  const Case cases[] = {
      {"an event of another job", {job.job_id, other.event_id, job.key}, std::string(storage::db::summary::kNotInJob)},
      {"no such job", {"no-such-job", job.event_id, job.key}, "任务不存在"},
      {"an event without a mail key",
       {unlocated->job.id, unlocated_events->back().id, ""},
       std::string(storage::db::summary::kNoServerLocation)},
  };
  for (const Case& c : cases) EXPECT_EQ(text_of(read(c.job)), c.expected) << c.what;

  // The folder edited away, then the account (the port), then the source
  // no longer a mail source, then gone.
  auto edited = config;
  edited.mailbox = "INBOX";
  harness.put_source(edited);
  EXPECT_EQ(text_of(read(job)), storage::db::summary::kScopeChanged) << "folder edited away";
  // Starts again from the first config, so the folder "Kept" is back and the port is the only
  // difference. The new port is never connected to, because the changed account is refused first.
  edited = config;
  edited.port = static_cast<std::uint16_t>(server.port() + 1);
  harness.put_source(edited);
  EXPECT_EQ(text_of(read(job)), storage::db::summary::kScopeChanged) << "another account";
  // Copied from the source as first stored, so folder and account fit the job again and the kind
  // alone is the reason for the refusal.
  auto renamed = source;
  renamed.kind = "webhook";
  ASSERT_TRUE(harness.run(harness.core().db().save_source(renamed, std::nullopt)));
  EXPECT_EQ(text_of(read(job)), app::mail_review::kSourceNotMail);
  ASSERT_TRUE(harness.run(harness.core().db().delete_source(source.id)));
  EXPECT_EQ(text_of(read(job)), app::core::connection_tests::kSourceMissing);

  // A mail whose ledger row went.
  ASSERT_TRUE(harness.core().db().call_blocking([key = other.key](storage::db::Connection& c) {
    return storage::db::execute(c, "DELETE FROM mail_ledger WHERE key=?1", {key});
  }));
  EXPECT_EQ(text_of(read(other)), storage::db::kNoRows);

  EXPECT_TRUE(server.commands().empty());
}

// The fake holds the first read: a second is refused at once; the first
// ends at the limit with the time-out, its connection shut, and the next
// read goes through.
TEST_F(ReadOriginal, OneReadAtATimeWithinItsTimeLimit) {
  // The fake answers until the UID FETCH and then stalls, so the first read is held in the middle
  // of its work, after it has connected.
  fakes::ImapFake server(harness.ca(), {{"UID FETCH", "%STALL%"}});
  auto held_source = harness.put_source(MailCore::config("held-src", "INBOX", server.port()));
  auto held = harness.mail_job(held_source, "INBOX", 7, 3, "Held subject");
  harness.folder_with_mail("After", 5005, plain_mail("After subject", "after body"));
  auto after_source = harness.put_source(MailCore::config("after-src", "After", harness.dovecot().port()));
  // This job lies on the real Dovecot and not on the stalled fake. It is refused while the first
  // read runs and succeeds at the end, so the refusal can only come from the other read being
  // under way.
  auto after = harness.mail_job(after_source, "After", 5005, 1, "After subject");

  // Set before the first read starts, so that the short limit is in force for it.
  app::mail_review::set_read_timings({.original_read = 1500ms});
  LogCapture log;
  const auto started = std::chrono::steady_clock::now();
  auto first = std::async(std::launch::async, [&] { return read(held); });
  // Seeing the fetch arrive proves the first read is under way. Without this wait the second read
  // might start first, and the two answers would change places.
  auto fetching = [&] {
    for (const auto& line : server.commands()) {
      if (line.find("UID FETCH") != std::string::npos) return true;
    }
    return false;
  };
  while (!fetching() && std::chrono::steady_clock::now() - started < 10s) std::this_thread::sleep_for(10ms);
  ASSERT_TRUE(fetching());
  EXPECT_EQ(text_of(read(after)), app::mail_review::kReadBusy);

  // The clock was started before the read, so the time measured cannot be less than the limit. The
  // upper bound is wide and only shows that the stalled server did not keep the read waiting.
  EXPECT_EQ(text_of(first.get()), app::mail_review::kReadTimedOut);
  const auto elapsed = std::chrono::steady_clock::now() - started;
  EXPECT_GE(elapsed, 1500ms);
  EXPECT_LT(elapsed, 10s);
  std::vector<std::string> failures;
  for (const auto& line : log.lines()) {
    if (line.starts_with("MAIL_ORIGINAL_FAILED")) failures.push_back(line);
  }
  // Exactly one line, although two reads failed: the one refused as busy logs no failure of this
  // kind.
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_TRUE(failures[0].starts_with("MAIL_ORIGINAL_FAILED category=")) << failures[0];
  // "elapsed_ms=" has 11 characters, so the number starts right behind it: "elapsed_ms=1503" gives
  // 1503. The conversion stops at the first character that is not a digit.
  const auto ms = std::stoll(failures[0].substr(failures[0].find("elapsed_ms=") + 11));
  EXPECT_GE(ms, 1500);
  EXPECT_LT(ms, 5000);
  // The text for the user must not appear in the log, which names a category instead.
  for (const auto& line : log.lines()) EXPECT_EQ(line.find(app::mail_review::kReadTimedOut), std::string::npos);

  // Goes back to the default limit, so a slow but sound read from Dovecot is not cut off at 1500
  // ms. That it succeeds shows the timed-out read has given up its place.
  app::mail_review::set_read_timings({});
  EXPECT_EQ(text_of(read(after)), "subject After subject");
}

}  // namespace
}  // namespace tovu::testing
