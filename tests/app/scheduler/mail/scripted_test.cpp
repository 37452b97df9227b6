// The mail worker's cycle against scripted IMAP outcomes and a mail second
// of one millisecond: both back-off sequences, a message that cannot be
// recorded, the status texts, items the intake refuses for themselves
// next to a storage outage, mails the poll sets aside, and log lines that
// carry no failure text.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include "app/scheduler/mail/mail_fixture.h"
#include "support/capture.h"

namespace tovu::app::scheduler::mail_worker {
namespace {

using integrations::mail::IdleOutcome;
using integrations::mail::MailCursor;
using integrations::mail::MailMessage;
using integrations::mail::PollOutcome;

constexpr const char* kDetail = "detail-7f3a";  // a failure text no log line may carry

MailMessage message(std::uint32_t uid, std::string body = "请确认合同。") {
  return {uid, "合同 " + std::to_string(uid), "Sender <sender@example.com>", "Tue, 05 Mar 2024 10:00:00 +0000",
          std::move(body)};
}

// The cursor's first number is fixed at 7, which the expected cursors and the ledger key repeat.
// Since IDLE is reported as supported, a cycle goes on to the wait, which the tests then script.
PollOutcome outcome(std::vector<MailMessage> messages, std::uint32_t last, std::optional<std::string> notice = {}) {
  PollOutcome polled;
  polled.messages = std::move(messages);
  polled.cursor = MailCursor{7, last};
  polled.notice = std::move(notice);
  polled.idle_supported = true;
  return polled;
}

// Scripted polls, one per call, the last one repeated.
Ops scripted(std::vector<Result<PollOutcome>> polls, std::shared_ptr<std::atomic<int>> calls = nullptr) {
  Ops ops = testing::no_idle();
  // Script and counter are shared, so copies of the operations continue one sequence instead of
  // each starting over.
  auto script = std::make_shared<std::vector<Result<PollOutcome>>>(std::move(polls));
  if (!calls) calls = std::make_shared<std::atomic<int>>(0);
  ops.poll = [script, calls](const auto&, std::optional<MailCursor>) {
    const int n = calls->fetch_add(1);
    // With three polls, calls 0 to 3 give entries 0, 1, 2 and 2. The script needs at least one
    // entry. The cursor that the worker passes is ignored, so a repeated poll offers the same
    // mails again.
    return (*script)[std::min<std::size_t>(n, script->size() - 1)];
  };
  return ops;
}

class MailCycleTest : public testing::MailWorkerTest {};

TEST(MergeFolderPollOutcome, FoldsFailuresIntoTheErrorOrTheNotice) {
  struct Case {
    // Whether at least one folder could be checked. This decides where the failures go: into the
    // error if none could, otherwise into the notice.
    bool any;
    std::vector<std::string> failures;
    std::optional<std::string> notice;
    std::optional<std::string> error, after;
  };
  // With no good folder, "A: x" and "B: y" are joined into the error and the notice stays as it
  // was. With a good one there is no error, and the failures are appended to an existing notice
  // after a separator.
  const std::vector<Case> cases = {
      {true, {}, std::nullopt, std::nullopt, std::nullopt},
      {false, {}, "N", std::nullopt, "N"},
      {false, {"A: x", "B: y"}, "N", "A: x；B: y", "N"},
      {true, {"B: y"}, std::nullopt, std::nullopt, "部分文件夹检查失败（B: y），其余文件夹正常监听"},
      {true, {"B: y", "C: z"}, "N", std::nullopt, "N；部分文件夹检查失败（B: y；C: z），其余文件夹正常监听"},
      {true, {"B: y"}, "", std::nullopt, "部分文件夹检查失败（B: y），其余文件夹正常监听"},
  };
  // Taken by value because the call changes the notice in place, and the next line compares the
  // changed one.
  for (auto c : cases) {
    EXPECT_EQ(merge_folder_poll_outcome(c.any, c.failures, c.notice), c.error);
    EXPECT_EQ(c.notice, c.after);
  }
}

TEST_F(MailCycleTest, ConnectionFailuresBackOffToFiveMinutesAndAGoodCycleResets) {
  const auto source = mail_source("backoff", "INBOX");
  testing::LogCapture log;
  const std::string error = std::string("IMAP 连接：连接被拒绝 ") + kDetail;
  Ops ops = scripted({fail(error)});
  WorkerState state = worker(source.id);
  // The delay doubles from 5 up to 160; the next step would be 320 and is held at 300, where it
  // stays.
  const std::vector<std::uint32_t> shown = {5, 10, 20, 40, 80, 160, 300, 300};
  for (std::uint32_t seconds : shown) {
    // A failed connection does not end the worker: the cycle still returns true.
    ASSERT_TRUE(cycle(state, ops));
    EXPECT_EQ(status(source.id), "连接失败：" + error + "；" + std::to_string(seconds) + " 秒后重试");
  }
  EXPECT_EQ(state.connection_backoff, 300u);
  // The same state goes through one good cycle, so the reset comes from the cycle and not from a
  // new worker.
  ASSERT_TRUE(cycle(state, scripted({outcome({}, 0)})));
  EXPECT_EQ(status(source.id), kConnected);
  EXPECT_EQ(state.connection_backoff, 5u);
  const auto lines = log.lines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.starts_with("MAIL_FOLDER_POLL_FAILED source="); }),
            8);
  // The status shown to the user carries the failure text, as checked above, while the log must
  // not.
  for (const auto& line : lines) EXPECT_EQ(line.find(kDetail), std::string::npos) << line;
}

TEST_F(MailCycleTest, IdleFailuresBackOffToAMinute) {
  const auto source = mail_source("idle", "INBOX");
  testing::LogCapture log;
  // The poll succeeds throughout, so the failures come from the wait alone and count in their own
  // back-off.
  Ops ops = scripted({outcome({}, 0)});
  ops.idle_wait = [](const auto&, auto&, const auto&, std::uint64_t, std::uint32_t, const auto&) {
    return Result<IdleOutcome>(fail(std::string("IMAP IDLE：连接中断 ") + kDetail));
  };
  WorkerState state = worker(source.id);
  // The values are those left for the next failure: the first cycle starts at 5 and leaves 10, and
  // after 40 the doubled 80 is held at 60.
  for (std::uint32_t next : {10u, 20u, 40u, 60u, 60u}) {
    ASSERT_TRUE(cycle(state, ops));
    EXPECT_EQ(state.wait_backoff, next);
  }
  ASSERT_TRUE(cycle(state, scripted({outcome({}, 0)})));
  EXPECT_EQ(state.wait_backoff, 5u);
  const auto lines = log.lines();
  // The marker stops before the category's value, so the test fixes the line's form but not which
  // category was chosen.
  const std::string marker = "MAIL_IDLE_WAIT_FAILED source=" + source.id + " category=";
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(marker); }), 5);
  for (const auto& line : lines) EXPECT_EQ(line.find(kDetail), std::string::npos) << line;
}

TEST_F(MailCycleTest, AMessageThatCannotBeRecordedKeepsTheCursorAndIsRetried) {
  const auto source = mail_source("record", "INBOX");
  // The trigger makes the ledger refuse just the second of three mails, as a disk error would.
  sql("CREATE TRIGGER fail_second BEFORE INSERT ON mail_ledger WHEN NEW.uid=2 BEGIN "
      "SELECT RAISE(ABORT,'disk I/O error'); END;");
  Ops ops = scripted({outcome({message(1), message(2), message(3)}, 3)});
  WorkerState state = worker(source.id);
  ASSERT_TRUE(cycle(state, ops));
  // The first mail is kept although the second failed, and the third has to wait behind it. The
  // cursor stays unset, because a cursor at 3 would skip the mails not yet recorded.
  EXPECT_EQ(jobs_of(source.id), 1);
  EXPECT_EQ(cursor(source.id, "INBOX"), std::nullopt);
  EXPECT_EQ(status(source.id), kSaveFailed);
  sql("DROP TRIGGER fail_second;");
  // The script offers all three mails again. The first is already in the ledger, so there are
  // three jobs and not four.
  ASSERT_TRUE(cycle(state, ops));
  EXPECT_EQ(jobs_of(source.id), 3) << "the first mail makes no second item";
  EXPECT_EQ(cursor(source.id, "INBOX"), (MailCursor{7, 3}));
  EXPECT_EQ(status(source.id), kConnected);
}

TEST_F(MailCycleTest, StatusTextsFollowTheCycle) {
  const auto source = mail_source("status", "INBOX");
  PollOutcome baseline = outcome({}, 40);
  baseline.baseline_reset = true;
  struct Case {
    std::string name;
    PollOutcome polled;
    std::string status;
    // A notice from the server counts as a failed check even though the cycle itself went through.
    bool failed;
  };
  const std::vector<Case> cases = {
      {"baseline", baseline, std::string(kBaseline), false},
      {"connected", outcome({}, 40), std::string(kConnected), false},
      {"notice", outcome({}, 40, "服务器提示：邮箱将满"), "服务器提示：邮箱将满", true},
  };
  WorkerState state = worker(source.id);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      auto held = core.runtime().lock_anyway();
      // Puts the source into a running check, so that the cycle has to report its status there
      // too. The guard ends with the block, since the cycle needs the same lock.
      held->refresh.pending.insert(source.id);
      held->refresh.errors.erase(source.id);
    }
    ASSERT_TRUE(cycle(state, scripted({c.polled})));
    EXPECT_EQ(status(source.id), c.status);
    auto held = core.runtime().lock_anyway();
    EXPECT_EQ(held->refresh.results[source.id], c.status);
    EXPECT_EQ(held->refresh.errors.contains(source.id), c.failed);
  }
  // A configuration that no longer reads ends the worker with the reader's text.
  auto broken = source;
  // A port that is not a number makes the stored configuration unreadable, and the cycle answers
  // false.
  broken.config["port"] = "imap";
  ASSERT_TRUE(harness.run(core.db().save_source(broken, std::nullopt)));
  EXPECT_FALSE(cycle(state, scripted({outcome({}, 40)})));
  EXPECT_NE(status(source.id), kConnected);
  // Copied from the intact source, not from the broken one, so the enabled flag alone is what ends
  // the worker.
  auto disabled = source;
  disabled.enabled = false;
  ASSERT_TRUE(harness.run(core.db().save_source(disabled, std::nullopt)));
  EXPECT_FALSE(cycle(state, scripted({outcome({}, 40)})));
  ASSERT_TRUE(harness.run(core.db().delete_source(source.id)));
  EXPECT_FALSE(cycle(state, scripted({outcome({}, 40)})));
}

TEST_F(MailCycleTest, APoisonMailIsSetAsideButAStorageOutageNeverIs) {
  const auto source = mail_source("poison", "INBOX");
  testing::LogCapture log;
  // Storage first: the intake cannot write events, cycle after cycle.
  sql("CREATE TRIGGER no_events BEFORE INSERT ON events BEGIN SELECT RAISE(ABORT,'database or disk is full'); END;");
  Ops stuck = scripted({outcome({message(10)}, 10)});
  WorkerState state = worker(source.id);
  // Four cycles are one more than the three refusals after which the poison mail below is set
  // aside, so a storage failure that was counted the same way would show here.
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(cycle(state, stuck));
    EXPECT_EQ(status(source.id), kSaveFailed);
  }
  EXPECT_EQ(cursor(source.id, "INBOX"), std::nullopt);
  sql("DROP TRIGGER no_events;");

  // A mail the intake refuses for itself (over 2,228,224 bytes), next to a good one.
  Ops poison = scripted({outcome({message(11, std::string(2'228'300, 'x')), message(12)}, 12)});
  // The first two refusals hold back the whole batch: the cursor stays unset although the second
  // mail is good.
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(cycle(state, poison));
    EXPECT_EQ(status(source.id), kSaveFailed);
    EXPECT_EQ(cursor(source.id, "INBOX"), std::nullopt);
  }
  // On the third refusal mail 11 is set aside and the cursor moves past both mails to 12.
  ASSERT_TRUE(cycle(state, poison));
  EXPECT_EQ(cursor(source.id, "INBOX"), (MailCursor{7, 12}));
  EXPECT_EQ(status(source.id), kSetAsideNote);
  EXPECT_EQ(jobs_of(source.id), 1) << "the good one";
  // The ledger's key is built from account, folder and the two numbers of mail 11. The set-aside
  // mail is entered there like a recorded one.
  const std::string key =
      domain::mail_review::identity(domain::mail_review::account(config), "INBOX", 7, 11);
  EXPECT_EQ(count("SELECT COUNT(*) FROM mail_ledger WHERE key='" + key + "'"), 1);
  const auto lines = log.lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "MAIL_INGEST_SET_ASIDE source=" + source.id + " key=" + key), 1);
  // Neither the storage error's text nor the intake's refusal may reach the log, only the source
  // and the key.
  for (const auto& line : lines) {
    EXPECT_EQ(line.find("disk is full"), std::string::npos) << line;
    EXPECT_EQ(line.find("VALIDATION"), std::string::npos) << line;
  }
}

TEST_F(MailCycleTest, AMailThePollSetsAsideIsNamedUntilTheNextWait) {
  using integrations::mail::body::SetAside;
  const struct {
    const char* name;
    SetAside category;
    std::string_view note;
  } cases[] = {
      {"header", SetAside::header_limit, kHeaderLimitNote},
      {"text", SetAside::text_limit, kTextLimitNote},
      {"parse", SetAside::parse, kUnparsedNote},
  };
  std::uint32_t uid = 20;  // the ledger knows a mail by its UID, whatever the source
  for (const auto& c : cases) {
    const auto source = mail_source(std::string("aside-") + c.name, "INBOX");
    // Each round uses three UIDs: 30 to 32, then 40 to 42, then 50 to 52. The steps keep them
    // clear of one another and of the earlier tests.
    uid += 10;
    PollOutcome aside = outcome({message(uid)}, uid + 1);
    // Mail 30 is readable, mail 31 is set aside by the poll itself, and the cursor already stands
    // at 31.
    aside.set_aside = integrations::mail::SetAsideMessage{uid + 1, c.category};
    // More mail pending makes the cycle return without waiting, so the note has to outlast the
    // next poll as well.
    aside.more_pending = true;
    Ops ops = scripted({aside, outcome({message(uid + 2)}, uid + 2), outcome({}, uid + 2)});
    WorkerState state = worker(source.id);
    ASSERT_TRUE(cycle(state, ops));  // goes on at once
    EXPECT_EQ(status(source.id), c.note) << c.name;
    ASSERT_TRUE(cycle(state, ops));  // then waits
    EXPECT_EQ(status(source.id), c.note) << c.name;
    // The wait of the second cycle has passed, so this one clears the note.
    ASSERT_TRUE(cycle(state, ops));
    EXPECT_EQ(status(source.id), kConnected) << c.name;
    EXPECT_EQ(cursor(source.id, "INBOX"), (MailCursor{7, uid + 2})) << c.name;
    // Mails 30 and 32 make jobs; the set-aside 31 makes none.
    EXPECT_EQ(jobs_of(source.id), 2) << c.name;
  }
}

}  // namespace
}  // namespace tovu::app::scheduler::mail_worker
