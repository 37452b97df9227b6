// The mail worker against the loopback Dovecot: the first baseline, new
// mail while the worker waits in IDLE, a refused folder beside a good one,
// a backlog of 120 drained as 50, 50 and 20, a mail with a 1 MB subject
// set aside and named in the status, subjects and sender names read whole
// and on one line, mail that lands while the one
// before is classified, and a source disabled during IDLE, whose worker then
// ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <thread>

#include "app/scheduler/mail/mail_fixture.h"
#include "domain/model/jobs/job.h"
#include "support/line_reading_model.h"
#include "support/posing_headers.h"

namespace tovu::app::scheduler::mail_worker {
namespace {

using namespace std::chrono_literals;
using testing::fakes::Dovecot;

// Folder names and subjects made here end in the fixture's `tag`, so a query by title or a cursor
// by folder finds what this test made. The same `WorkerState` is passed to successive cycles, as a
// running worker would do.
class MailDovecotTest : public testing::MailWorkerTest {
 protected:
  // A folder of this test's own on the server.
  std::string folder(const std::string& name) {
    const std::string made = name + "-" + tag;
    harness.dovecot().create_mailbox(Dovecot::kUser, made);
    return made;
  }
  // Takes the bare subject: "new-1" reaches the server as "new-1-" plus the tag, which is the
  // title to look for afterwards.
  void put(const std::string& folder, const std::string& subject) {
    harness.dovecot().save(Dovecot::kUser, folder, testing::plain_mail(subject + "-" + tag, "请确认合同。"));
  }
};

TEST_F(MailDovecotTest, TheFirstPollSetsABaselineAndLaterMailBecomesItems) {
  const std::string box = folder("Base");
  // Already in the folder before the first poll, so the baseline has a mail to pass over.
  put(box, "old");
  const auto source = mail_source("base", box);
  WorkerState state = worker(source.id);
  ASSERT_TRUE(cycle(state, testing::no_idle()));
  EXPECT_EQ(status(source.id), kBaseline);
  EXPECT_EQ(jobs_of(source.id), 0);
  ASSERT_TRUE(cursor(source.id, box).has_value());
  // The old mail has UID 1. The baseline records it as seen without making a job, and the two
  // later mails, UIDs 2 and 3, become the two jobs.
  EXPECT_EQ(cursor(source.id, box)->last_uid, 1u);
  put(box, "new-1");
  put(box, "new-2");
  ASSERT_TRUE(cycle(state, testing::no_idle()));
  EXPECT_EQ(status(source.id), kConnected);
  EXPECT_EQ(jobs_of(source.id), 2);
  EXPECT_EQ(cursor(source.id, box)->last_uid, 3u);
  EXPECT_EQ(count("SELECT COUNT(*) FROM events WHERE source_id='" + source.id +
                  "' AND json_extract(data,'$.title')='new-1-" + tag + "'"),
            1);
}

TEST_F(MailDovecotTest, ARefusedFolderLeavesTheGoodOneWatched) {
  const std::string good = folder("Good");
  // Never created on the server, which is what makes it the refused folder.
  const std::string missing = "Missing-" + tag;
  // The source's folder setting is a list, here parted by a full-width comma.
  const auto source = mail_source("pair", good + "，" + missing);
  // Stands for a refresh waiting on this source, so the folder's failure has to reach
  // `refresh.errors` as well as the status text.
  core.runtime().lock_anyway()->refresh.pending.insert(source.id);
  WorkerState state = worker(source.id);
  ASSERT_TRUE(cycle(state, testing::no_idle()));
  const std::string text = status(source.id);
  // Checked from both ends, because the server's own wording stands in between.
  EXPECT_TRUE(text.starts_with("部分文件夹检查失败（" + missing + ": IMAP")) << text;
  EXPECT_TRUE(text.ends_with("），其余文件夹正常监听")) << text;
  EXPECT_TRUE(cursor(source.id, good).has_value());
  EXPECT_FALSE(cursor(source.id, missing).has_value());
  EXPECT_TRUE(core.runtime().lock_anyway()->refresh.errors.contains(source.id));
  put(good, "after");
  ASSERT_TRUE(cycle(state, testing::no_idle()));
  EXPECT_EQ(jobs_of(source.id), 1);
}

TEST_F(MailDovecotTest, ABacklogDrainsInBatchesOfFiftyWithoutWaiting) {
  // `deliver` names no folder, so the source watches INBOX. Mail already there falls under the
  // baseline and does not count toward the 120.
  const auto source = mail_source("bulk", "INBOX");
  WorkerState state = worker(source.id);
  Ops ops;  // a wait for new mail would fail the test by its time
  ops.idle_wait = [](const auto&, auto&, const auto&, std::uint64_t, std::uint32_t, const auto&) {
    ADD_FAILURE() << "waited with mail left";
    return Result<integrations::mail::IdleOutcome>(integrations::mail::IdleOutcome::timed_out);
  };
  ASSERT_TRUE(cycle(state, testing::no_idle()));  // baseline
  std::vector<std::string> mails;
  for (int i = 0; i < 120; ++i) mails.push_back(testing::plain_mail("bulk-" + std::to_string(i) + "-" + tag, "正文"));
  harness.dovecot().deliver(Dovecot::kUser, mails);
  // After the first cycle 50 are taken and 70 are left, after the second 100 and 20. Mail is left
  // both times, so neither cycle may wait, and `ops` fails the test if one does.
  for (std::int64_t expected : {50, 100}) {
    ASSERT_TRUE(cycle(state, ops));
    EXPECT_EQ(jobs_of(source.id), expected);
  }
  // The last 20 leave nothing behind, so a wait is in order now and the failing `ops` is not used.
  ASSERT_TRUE(cycle(state, testing::no_idle()));
  EXPECT_EQ(jobs_of(source.id), 120);
  EXPECT_EQ(status(source.id), kConnected);
}

TEST_F(MailDovecotTest, AMailWithAHugeSubjectIsSetAsideAndNamedInTheStatus) {
  const std::string box = folder("Huge");
  const auto source = mail_source("huge", box);
  WorkerState state = worker(source.id);
  ASSERT_TRUE(cycle(state, testing::no_idle()));  // baseline
  // The subject is 1 << 20, that is 1,048,576, characters on one unfolded line.
  harness.dovecot().save(Dovecot::kUser, box,
                         "From: Sender <sender@example.com>\r\nSubject: " + std::string(1 << 20, 's') +
                             "\r\nMessage-ID: <huge@example.com>\r\n\r\nbody\r\n");
  // Put after the huge mail, to show that the one set aside does not block those behind it.
  put(box, "after");
  ASSERT_TRUE(cycle(state, testing::no_idle()));
  EXPECT_EQ(status(source.id), kHeaderLimitNote);
  // The note is still there after a second cycle, and only the third brings the status back to
  // connected. The job is counted after the second, so the mail behind may be taken in either of
  // the two.
  ASSERT_TRUE(cycle(state, testing::no_idle()));
  EXPECT_EQ(status(source.id), kHeaderLimitNote);
  EXPECT_EQ(jobs_of(source.id), 1) << "the mail after it";
  ASSERT_TRUE(cycle(state, testing::no_idle()));
  EXPECT_EQ(status(source.id), kConnected);
}

// Subjects and senders become the title and the "发件人：" line whole and
// on one line, and the model's request sets them out one field per line:
// a long subject and sender name as Python's email package writes them,
// several padded base64 words on folded lines, and headers whose line
// breaks, controls and bidi overrides would pose as another line or another
// sender. A model that reads the request line by line then shows each mail
// as it is, and its answer is taken.
TEST_F(MailDovecotTest, HeadersBecomeTheTitleAndSenderLineWholeOnOneLine) {
  std::vector<testing::MailHeaders> cases = {testing::folded_greek_headers()};
  cases.insert(cases.end(), testing::posing_headers().begin(), testing::posing_headers().end());
  testing::fakes::ChatFake model;
  core.settings().lock_anyway()->summary.base_url = model.base_url();
  // The opening 40 bytes of the system prompt pick out the classification requests. The answer is
  // worked out from each request's own lines, so a header that posed as another line would change
  // it.
  model.answer_from(integrations::services::classification::mail_system_prompt("zh", false).substr(0, 40),
                    [](const testing::fakes::ChatRequest& request) {
                      return testing::line_read_classification(request, "一封普通邮件");
                    });
  const std::string box = folder("Headers");
  const auto source = mail_source("headers", box);
  WorkerState state = worker(source.id);
  ASSERT_TRUE(cycle(state, testing::no_idle()));  // baseline
  // Fixed and the same for each mail, so the request's third line can be compared with it exactly.
  const std::string date = "Tue, 05 Mar 2024 10:00:00 +0000";
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // The case's index goes into the Message-ID, giving each mail an identity of its own, and into
    // the body, tying the mail to its case. The two escaped bytes are the UTF-8 form of the "é"
    // expected further down.
    harness.dovecot().save(Dovecot::kUser, box,
                           "From: " + cases[i].from + "\r\nSubject: " + cases[i].subject + "\r\nDate: " + date +
                               "\r\nMessage-ID: <headers-" + std::to_string(i) + "-" + tag +
                               "@example.test>\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nKal\xC3\xA9 " +
                               std::to_string(i) + ".\r\n");
  }
  ASSERT_TRUE(cycle(state, testing::no_idle()));
  ASSERT_EQ(jobs_of(source.id), static_cast<std::int64_t>(cases.size()));
  std::map<std::string, domain::model::jobs::Job> jobs;
  auto ids = core.db().call_blocking([&](storage::db::Connection& c) {
    // The query helper returns one text value, so the ids are gathered into a single JSON array
    // and parsed below.
    return storage::db::query_nullable_text(c, "SELECT json_group_array(id) FROM jobs WHERE source_id=?1", {source.id});
  });
  ASSERT_TRUE(ids && *ids);
  const auto listed = json::parse(**ids);
  ASSERT_TRUE(listed && listed->as_array());
  for (const json::Value& id : *listed->as_array()) {
    auto job = harness.run(core.db().job(*id.as_string()));
    ASSERT_TRUE(job) << job.error().message;
    // Keyed by title, so the cases need titles that differ: a second job with the same title would
    // replace the first.
    jobs[job->title] = *job;
  }
  const auto requests = model.requests();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const testing::MailHeaders& c = cases[i];
    SCOPED_TRACE(c.title);
    const std::string body = "Kalé " + std::to_string(i) + ".";
    const auto job = jobs.find(c.title);
    if (job == jobs.end()) {
      std::string titles;
      // Written as JSON so that line breaks and controls in a wrong title show up as escapes in
      // the failure message.
      for (const auto& [title, _] : jobs) titles += json::write_compact(json::Value(title)) + " ";
      ADD_FAILURE() << "no job of that title among " << titles;
    } else {
      EXPECT_TRUE(job->second.original_text.starts_with("发件人：" + c.sender + "\n" + body))
          << job->second.original_text;
    }
    const bool asked = std::any_of(requests.begin(), requests.end(), [&](const auto& request) {
      const std::vector<std::string> lines = testing::request_lines(request);
      return lines.size() >= 4 && lines[0] == c.title && lines[1] == c.sender && lines[2] == date &&
             lines[3].starts_with(body);
    });
    EXPECT_TRUE(asked) << "no request reads subject, sender, date and body one per line";
  }
  // Decisions are matched by the mail identity kept in this source's events, which leaves out
  // those of other sources.
  const std::string decided = "SELECT COUNT(*) FROM live_mail_decisions WHERE key IN (SELECT "
                              "json_extract(data,'$.mail_identity') FROM events WHERE source_id='" + source.id + "')";
  // On a mismatch the count without the state is printed too, which tells a mail never decided
  // from one decided as something else.
  EXPECT_EQ(count(decided + " AND state='ordinary'"), static_cast<std::int64_t>(cases.size()))
      << count(decided) << " decided; every answer is taken";
}

TEST_F(MailDovecotTest, NewMailDuringIdleArrivesAndDisablingEndsTheWorker) {
  const std::string box = folder("Idle");
  // Kept non-const because it is changed and saved again below; `source` is a read-only name for
  // the same object.
  auto watched = mail_source("idle", box);
  const auto& source = watched;
  app::tasks::BackgroundTasks tasks = core.tasks();
  // Here the worker's own loop runs as a background task with default operations, so the waiting
  // is done against the server instead of being cut short.
  auto handle = tasks.spawn(run(harness.shared(), source.id, {}, timing), "mail-worker-test");
  ASSERT_TRUE(eventually([&] { return status(source.id) == kBaseline; }));
  // The baseline status is written before the wait begins. Without this pause the mail could land
  // ahead of IDLE and be found without it.
  std::this_thread::sleep_for(500ms);  // inside IDLE by now
  put(box, "while-idle");
  EXPECT_TRUE(eventually([&] { return jobs_of(source.id) == 1; }, 10s));
  EXPECT_FALSE(handle.is_finished());

  std::this_thread::sleep_for(500ms);
  watched.enabled = false;
  // Saved before the change is announced, so a worker woken by the announcement already finds the
  // source disabled.
  ASSERT_TRUE(harness.run(core.db().save_source(watched, std::nullopt)));
  const auto disabled_at = std::chrono::steady_clock::now();
  core.credentials_changed(true);
  // The wait allows 5s so that a slow end is still seen, and the next check then holds it to 3s.
  EXPECT_TRUE(eventually([&] { return handle.is_finished(); }, 5s));
  EXPECT_LT(std::chrono::steady_clock::now() - disabled_at, 3s);
}

TEST_F(MailDovecotTest, MailArrivingWhileThePreviousIsClassifiedIsTakenAtOnce) {
  const std::string box = folder("Busy");
  const auto source = mail_source("busy", box);
  testing::fakes::ChatFake held;  // holds the first mail's classification
  testing::fakes::Gate release;
  testing::fakes::Reply first = testing::fakes::ChatFake::completion(testing::ordinary_answer());
  first.hold = release;
  const std::string prompt = integrations::services::classification::mail_system_prompt("zh", false).substr(0, 40);
  // Only the first mail's answer is held back. The other requests get theirs at once, so any delay
  // of the second mail comes from the worker.
  held.answer_when(prompt, "first-" + tag, first);
  held.answer_when(prompt, "", testing::fakes::ChatFake::completion(testing::ordinary_answer()), true);
  core.settings().lock_anyway()->summary.base_url = held.base_url();
  app::tasks::BackgroundTasks tasks = core.tasks();
  auto handle = tasks.spawn(run(harness.shared(), source.id, {}, timing), "mail-worker-test");
  ASSERT_TRUE(eventually([&] { return status(source.id) == kBaseline; }));
  std::this_thread::sleep_for(500ms);  // inside IDLE by now
  put(box, "first");
  // Once the model has the first request, the worker is known to be classifying, so the second
  // mail arrives in the middle of it and not before.
  ASSERT_TRUE(held.server().wait_for_requests(1));
  put(box, "second");
  const auto delivered = std::chrono::steady_clock::now();
  // The 200ms during which the first answer stays held count toward the 2s limit below.
  std::this_thread::sleep_for(200ms);
  release.open();
  EXPECT_TRUE(eventually([&] { return jobs_of(source.id) == 2; }, 10s));
  EXPECT_LT(std::chrono::steady_clock::now() - delivered, 2s) << "the second mail waited for the next poll";
  // The worker talks to `held`, a local of this test, so it is aborted and then joined before that
  // object goes away.
  handle.abort();
  (void)harness.run(handle.join());
}

TEST_F(MailDovecotTest, TheSchedulerKeepsOneWorkerPerEnabledSource) {
  const std::string box = folder("Sched");
  const auto source = mail_source("sched", box);
  // Watches the same folder as the enabled source, so mail is there to be found if the scheduler
  // should start a worker for it.
  const auto off = mail_source("off", box, false);
  // Atomic because the polls run on the core's threads while the test reads it here.
  std::atomic<int> polls_of_off{0};
  Ops ops;
  // Counts polls of the disabled source and otherwise passes straight on to the real poll. The id
  // is copied into the function, while the counter is held by reference.
  ops.poll = [&, id = off.id](const integrations::mail::MailConfig& c, std::optional<integrations::mail::MailCursor> k) {
    if (c.id == id) ++polls_of_off;
    return integrations::mail::run_poll(c, std::move(k));
  };
  auto handle = mail::start_task(harness.shared(), ops, timing);
  ASSERT_TRUE(eventually([&] { return status(source.id) == kBaseline; }));
  std::this_thread::sleep_for(300ms);  // many scheduler passes
  put(box, "one");
  EXPECT_TRUE(eventually([&] { return jobs_of(source.id) == 1; }, 10s));
  // Gives a second worker, if there were one, the time to take the same mail before the count is
  // checked again.
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(jobs_of(source.id), 1) << "a second worker would make a second item or fail the intake";
  EXPECT_EQ(polls_of_off.load(), 0);
  // `ops` refers to the local counter, so the scheduler's task has to be over before this function
  // returns.
  handle.abort();
  (void)harness.run(handle.join());
}

}  // namespace
}  // namespace tovu::app::scheduler::mail_worker
