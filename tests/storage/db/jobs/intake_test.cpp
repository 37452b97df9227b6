// The event intake on a real database: source checks, repeated requests,
// text limits, the source's rules, conversation merging and the hand-off to
// webhook batches.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "domain/model/jobs/incoming.h"
#include "storage/db/connection.h"
#include "storage/db/intake.h"
#include "storage/db/receipts.h"
#include "tests/storage/db/jobs/store_fixture.h"

namespace {

namespace db = tovu::storage::db;
namespace jobs = tovu::domain::model::jobs;
using db::jobs_store::IngestResult;
using tovu::Result;
using tovu::testing::make_source;
using tovu::testing::StoreTest;

// The body goes in with a fixed title and text is left unset, so a kind that reads text must fill
// that field itself. An empty conversation means the item cannot merge into a waiting job.
jobs::Incoming item(std::string body, std::string conversation = "") {
  jobs::Incoming incoming;
  incoming.title = "Title";
  incoming.body = std::move(body);
  incoming.conversation_id = std::move(conversation);
  return incoming;
}

// Counts pieces, not bytes: repeat("字", 10000) is 10000 characters but 30000 bytes in UTF-8. The
// limit tests depend on that difference.
std::string repeat(std::string_view piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// Fixture whose tests all begin with the plain webhook source stored, so an intake from webhook_
// passes the source checks. Tests that need other sources must store them with put_source first.
class IntakeTest : public StoreTest {
 public:
  jobs::Source webhook_ = make_source("hook", "webhook");

  void SetUp() override { put_source(webhook_); }

  // Runs one intake inside its own transaction and hands back the Result untouched, so a test can
  // look at a refusal. The operation id travels beside the request, not in it. The default window
  // of 60 seconds is long enough for two calls in a row to merge.
  Result<IngestResult> ingest(const jobs::Incoming& incoming, const jobs::Source& source,
                              std::string kind = "event", std::optional<std::string> key = {},
                              std::uint64_t window = 60,
                              std::optional<std::string> operation = {}) {
    // The fields are filled by position: item, source, kind, key, window.
    db::jobs_store::Ingest request{incoming, source, std::move(kind), std::move(key), window};
    return on_db([&](db::Connection& c) {
      return db::transaction(c, [&] { return db::jobs_store::ingest_in(c, request, operation); });
    });
  }

  // For intakes that a test expects to succeed. It throws with the refusal's message because
  // gtest's ASSERT macros work only in functions returning void, and this one returns the result.
  IngestResult accepted(const jobs::Incoming& incoming, const jobs::Source& source,
                        std::string kind = "event", std::optional<std::string> key = {},
                        std::uint64_t window = 60) {
    auto result = ingest(incoming, source, std::move(kind), std::move(key), window);
    if (!result) throw std::runtime_error(result.error().message);
    return std::move(*result);
  }

  // Yields the count as text, which is why the tests compare it with strings such as "1".
  std::string count(const std::string& table) { return one("SELECT COUNT(*) FROM " + table); }
};

// The source passed with a request is the caller's own copy, and intake compares it with the
// stored row. Each case makes the two disagree in one way, apart from the last, where the
// difference must not matter.
TEST_F(IntakeTest, SourceChecksRefuseBeforeAnythingIsStored) {
  jobs::Source disabled = make_source("off", "webhook");
  disabled.enabled = false;
  put_source(disabled);
  jobs::Source mail = make_source("mail", "mail", R"({"host":"imap.example.com","username":"u"})");
  put_source(mail);
  // Only the caller's copy changes; the stored row keeps the old host. This is the state of a
  // connection that outlives a change of its account settings.
  jobs::Source moved = mail;
  moved.config = tovu::testing::json_of(R"({"host":"imap.other.com","username":"u"})");
  // Same account, since the host differs in letter case alone.
  jobs::Source same_account = mail;
  same_account.config = tovu::testing::json_of(R"({"host":"IMAP.example.com","username":"u"})");

  struct Case {
    const char* name;
    jobs::Source source;
    std::string refusal;  // empty: accepted
  } cases[] = {
      {"deleted", make_source("gone", "webhook"), "来源已删除"},
      {"disabled", disabled, "来源已停用"},
      {"mail account changed", moved, "邮箱配置已改变，忽略旧连接结果"},
      {"mail host in other case", same_account, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = ingest(item("hello"), c.source);
    if (c.refusal.empty()) {
      ASSERT_TRUE(result) << result.error().message;
    } else {
      ASSERT_FALSE(result);
      EXPECT_EQ(result.error().message, c.refusal);
    }
  }
  // Three of the four cases are refused, so one event and one job mean that the refusals wrote
  // neither.
  EXPECT_EQ(count("events"), "1");
  EXPECT_EQ(count("jobs"), "1");
}

// A key seen before is answered according to content: the same content returns the earlier job
// with created false, and different content is a conflict. Neither path may add an event or a job.
TEST_F(IntakeTest, RepeatedRequestsAnswerTheirEarlierResult) {
  const IngestResult first = accepted(item("hello"), webhook_, "event", "k1");
  EXPECT_TRUE(first.created);

  auto again = ingest(item("hello"), webhook_, "event", "k1");
  ASSERT_TRUE(again) << again.error().message;
  EXPECT_FALSE(again->created);
  EXPECT_EQ(again->job.id, first.job.id);

  auto changed = ingest(item("hello, changed"), webhook_, "event", "k1");
  ASSERT_FALSE(changed);
  EXPECT_EQ(changed.error().message, "IDEMPOTENCY_CONFLICT: 相同幂等键对应不同内容");

  // Without a key the item's own event id is the key.
  jobs::Incoming keyed = item("other");
  // No explicit key is passed below, so the receipt has to be filed under e-7.
  keyed.event_id = "e-7";
  const IngestResult by_event_id = accepted(keyed, webhook_);
  auto repeated = ingest(keyed, webhook_);
  ASSERT_TRUE(repeated);
  EXPECT_FALSE(repeated->created);
  EXPECT_EQ(repeated->job.id, by_event_id.job.id);
  EXPECT_EQ(one("SELECT job_id FROM receipts WHERE key='e-7'"), by_event_id.job.id);

  // Five intakes ran, but only "hello" under k1 and "other" under e-7 were new.
  EXPECT_EQ(count("events"), "2");
  EXPECT_EQ(count("jobs"), "2");
}

// The receipt outlives its job. Once retire_missing has run, the receipt alone must be enough to
// answer the repeat, so a sender that retries late does not create the job again.
TEST_F(IntakeTest, RepeatedRequestOfARemovedJobAnswersItsTombstone) {
  const IngestResult first = accepted(item("hello"), webhook_, "event", "k1");
  sql("DELETE FROM jobs WHERE id='" + first.job.id + "'");
  auto retired = on_db([](db::Connection& c) { return db::receipts::retire_missing(c); });
  ASSERT_TRUE(retired);

  auto again = ingest(item("hello"), webhook_, "event", "k1");
  ASSERT_TRUE(again) << again.error().message;
  EXPECT_FALSE(again->created);
  EXPECT_EQ(again->job.id, first.job.id);
  EXPECT_EQ(again->job.kind, "receipt");
  EXPECT_EQ(again->job.status, "expired");
  EXPECT_TRUE(again->job.deleted);
  // The first intake's event is still there, and the repeat added no second one.
  EXPECT_EQ(count("events"), "1");
}

TEST_F(IntakeTest, RepeatedRequestWhileBufferedAnswersTheBatchPlaceholder) {
  jobs::Source debounced = make_source("deb", "webhook", R"({"debounce_enabled":true})");
  put_source(debounced);
  const IngestResult first = accepted(item("hello"), debounced, "event", "k1");
  EXPECT_TRUE(first.created);
  EXPECT_EQ(first.job.kind, "webhook_batch");
  EXPECT_EQ(first.job.status, "buffered");
  EXPECT_EQ(first.job.wait_reason, "等待同来源后续消息");

  auto again = ingest(item("hello"), debounced, "event", "k1");
  ASSERT_TRUE(again) << again.error().message;
  EXPECT_FALSE(again->created);
  EXPECT_EQ(again->job.id, first.job.id);
  EXPECT_EQ(count("jobs"), "0");
  // The repeat must not be counted as another request of the batch.
  EXPECT_EQ(one("SELECT request_count FROM external_batches"), "1");
}

// Both items share key and body and differ only in the sender held in the conversation id. If the
// conversation were part of the fingerprint, the second call would end in IDEMPOTENCY_CONFLICT.
TEST_F(IntakeTest, NotificationFingerprintIgnoresTheConversation) {
  jobs::Source notices = make_source("n", "notification");
  put_source(notices);
  jobs::Incoming a = item("ping", R"(["notification_sender","Ann"])");
  jobs::Incoming b = item("ping", R"(["notification_sender","Bob"])");
  const IngestResult first = accepted(a, notices, "event", "k");
  auto second = ingest(b, notices, "event", "k");
  ASSERT_TRUE(second) << second.error().message;
  EXPECT_FALSE(second->created);
  EXPECT_EQ(second->job.id, first.job.id);
}

// Mail has a second guard against repeats beside the receipts: its ledger row, found by
// mail_identity, records the job that first announced it. The row has to exist before the intake,
// which then fills in notification_job and notification_snapshot.
TEST_F(IntakeTest, MailAlreadyAnnouncedAnswersItsFirstJob) {
  jobs::Source mail = make_source("mail", "mail", R"({"host":"h","username":"u"})");
  put_source(mail);
  sql("INSERT INTO mail_ledger(key,account,mailbox,uid_validity,uid) VALUES('m1','a','INBOX',1,1)");
  jobs::Incoming first_item = item("a mail");
  first_item.mail_identity = "m1";
  const IngestResult first = accepted(first_item, mail);
  EXPECT_EQ(one("SELECT notification_job FROM mail_ledger WHERE key='m1'"), first.job.id);
  auto snapshot = jobs::Job::from_text(
      one("SELECT notification_snapshot FROM mail_ledger WHERE key='m1'"));
  ASSERT_TRUE(snapshot);
  // The snapshot is a neutral record, not a copy of the job: fixed title, finished and handled,
  // without events and with a zero creation time.
  EXPECT_EQ(snapshot->title, "已接收邮件");
  EXPECT_EQ(snapshot->status, "completed");
  EXPECT_TRUE(snapshot->handled);
  EXPECT_TRUE(snapshot->event_ids.empty());
  EXPECT_EQ(snapshot->created_at, 0);

  // The body differs from the first one on purpose. The identity decides here, so changed content
  // gives the earlier job and not a conflict.
  jobs::Incoming repeat_item = item("the same mail, fetched again");
  repeat_item.mail_identity = "m1";
  auto again = ingest(repeat_item, mail);
  ASSERT_TRUE(again) << again.error().message;
  EXPECT_FALSE(again->created);
  EXPECT_EQ(again->job.id, first.job.id);

  // With the job row gone, the snapshot answers.
  sql("DELETE FROM jobs");
  auto from_snapshot = ingest(repeat_item, mail);
  ASSERT_TRUE(from_snapshot);
  EXPECT_FALSE(from_snapshot->created);
  EXPECT_EQ(from_snapshot->job.title, "已接收邮件");
  EXPECT_EQ(count("events"), "1");
}

// Two rules meet here: which field supplies the content, and how long it may be. Speak reads text
// alone, while an event reads body and falls back to text when body is blank. Other sources are
// limited by characters, mail by bytes.
TEST_F(IntakeTest, ContentLimits) {
  jobs::Source mail = make_source("mail", "mail", R"({"host":"h","username":"u"})");
  put_source(mail);
  // Leaves the title empty and sets both content fields, so a case can show which of them was
  // used.
  auto with_text = [](std::string text, std::string body) {
    jobs::Incoming incoming;
    incoming.text = std::move(text);
    incoming.body = std::move(body);
    return incoming;
  };
  // The mail limit is 0x220000, or 2228224 bytes. The 20000 characters of the mail case come to
  // 60000 bytes, well inside it, though twice what a webhook may send.
  struct Case {
    const char* name;
    jobs::Incoming item;
    const jobs::Source* source;
    std::string kind;
    bool accepted;
  } cases[] = {
      {"speak uses its text only", with_text("", "body"), &webhook_, "speak", false},
      {"event with a blank body uses its text", with_text("text", " \n"), &webhook_, "event", true},
      {"blank everything", with_text(" ", "\t"), &webhook_, "event", false},
      {"10000 characters", with_text("", repeat("字", 10000)), &webhook_, "event", true},
      {"10001 characters", with_text("", repeat("字", 10001)), &webhook_, "event", false},
      {"mail of 20000 characters", with_text("", repeat("字", 20000)), &mail, "event", true},
      {"mail at the byte limit", with_text("", repeat("a", 0x220000)), &mail, "event", true},
      {"mail over the byte limit", with_text("", repeat("a", 0x220001)), &mail, "event", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = ingest(c.item, *c.source, c.kind);
    if (c.accepted) {
      ASSERT_TRUE(result) << result.error().message;
    } else {
      ASSERT_FALSE(result);
      // One message serves every refusal, blank or too long, including mail, whose real limit is
      // not the one named in the text.
      EXPECT_EQ(result.error().message, "VALIDATION: 文本须为 1 至 10000 字符");
    }
  }
  // The table only shows that this item is accepted; this second run shows that text was stored
  // and not the blank body.
  auto blank_body = ingest(with_text("text", " \n"), webhook_, "event");
  ASSERT_TRUE(blank_body);
  EXPECT_EQ(blank_body->job.original_text, "text");
}

// A webhook title is cut to 300 characters, while mail keeps all 301. A blank title is replaced by
// the start of the content, so 50 characters of body give a title of 44. Cuts count characters,
// since each of these takes three bytes.
TEST_F(IntakeTest, TitlesComeFromTheItemOrTheContent) {
  jobs::Incoming long_title = item("body");
  long_title.title = repeat("题", 301);
  EXPECT_EQ(accepted(long_title, webhook_).job.title, repeat("题", 300));

  jobs::Source mail = make_source("mail", "mail", R"({"host":"h","username":"u"})");
  put_source(mail);
  EXPECT_EQ(accepted(long_title, mail).job.title, repeat("题", 301));

  jobs::Incoming untitled = item(repeat("文", 50));
  untitled.title = "  ";
  EXPECT_EQ(accepted(untitled, webhook_).job.title, repeat("文", 44));
}

// Priority is settled from the item and the source's urgent and VIP lists, and filters may then
// turn the job into a skipped one that keeps its text. Matching against the lists ignores case;
// the item's own priority must be exactly "urgent".
TEST_F(IntakeTest, PriorityAndFilterRules) {
  // The urgent list is untidy on purpose. "  Alarm  " must match after trimming, and the number is
  // ignored. A blank entry that was kept would be contained in any text and make every item
  // urgent. The empty include list must set no condition.
  const std::string rules = R"({
    "urgent_keywords": ["  Alarm  ", "   ", 7],
    "vip_senders": ["alice"],
    "muted_senders": ["spam bot"],
    "exclude_keywords": ["lottery"],
    "include_keywords": []
  })";
  jobs::Source ruled = make_source("ruled", "webhook", rules);
  put_source(ruled);
  // Same rules as the webhook source above, so the differing outcome can only come from the source
  // type.
  jobs::Source sms = make_source("sms", "sms", rules);
  put_source(sms);
  jobs::Source only_work = make_source("work", "webhook", R"({"include_keywords":["Work"]})");
  put_source(only_work);

  // Fills body and text alike, because speak reads text and event reads body. The copy into item
  // comes before the move, so body is still intact there.
  auto titled = [](std::string title, std::string body, std::string priority = "normal") {
    jobs::Incoming incoming = item(body);
    incoming.text = std::move(body);
    incoming.title = std::move(title);
    incoming.priority = std::move(priority);
    return incoming;
  };
  // Some items match more than one rule, and wait_reason tells which one decided. "Spam Bot" with
  // the body "lottery" is both muted and excluded, and the muted reason must win. The sender is
  // taken from the title or from a 发件人 line that opens the body.
  struct Case {
    const char* name;
    jobs::Incoming item;
    const jobs::Source* source;
    std::string kind;
    std::string priority;
    std::string status;
    std::optional<std::string> wait_reason;
  } cases[] = {
      {"urgent in capitals is normal", titled("t", "b", "URGENT"), &webhook_, "event", "normal",
       "pending_summary", std::nullopt},
      {"urgent exactly", titled("t", "b", "urgent"), &webhook_, "event", "urgent",
       "pending_summary", std::nullopt},
      {"urgent keyword in the title", titled("ALARM now", "b"), &ruled, "event", "urgent",
       "pending_summary", std::nullopt},
      {"VIP sender line", titled("t", "发件人：Alice <a@x>\nhello"), &ruled, "event", "urgent",
       "pending_summary", std::nullopt},
      {"muted sender wins over keywords", titled("Spam Bot", "lottery"), &ruled, "event",
       "normal", "skipped", "已按来源静音发送方规则过滤，原文保留"},
      {"excluded keyword", titled("t", "your LOTTERY win"), &ruled, "event", "normal", "skipped",
       "已按来源关键词规则过滤，原文保留"},
      {"include keyword missing", titled("t", "holiday"), &only_work, "event", "normal",
       "skipped", "已按来源关键词规则过滤，原文保留"},
      {"include keyword present", titled("t", "work item"), &only_work, "event", "normal",
       "pending_summary", std::nullopt},
      {"sms is never filtered", titled("t", "lottery"), &sms, "event", "normal",
       "pending_summary", std::nullopt},
      {"speak is never filtered", titled("t", "lottery"), &ruled, "speak", "normal", "queued",
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const IngestResult result = accepted(c.item, *c.source, c.kind);
    EXPECT_EQ(result.job.priority, c.priority);
    EXPECT_EQ(result.job.status, c.status);
    EXPECT_EQ(result.job.wait_reason, c.wait_reason);
    // A skipped job is not waiting for a summary, so its text is already the original and it is
    // ready from the moment it was created.
    if (c.status == "skipped") {
      EXPECT_EQ(result.job.text, result.job.original_text);
      EXPECT_EQ(result.job.ready_at, result.job.created_at);
    }
  }
}

// Times on a job are milliseconds, while the window and ttl_seconds are seconds. A window of 45
// therefore becomes 45'000, and the default lifetime of one day becomes 86'400'000.
TEST_F(IntakeTest, NewJobsWaitForTheirWindowAndCarryTheItemsTimes) {
  const IngestResult waiting = accepted(item("b", "conv"), webhook_, "event", {}, 45);
  EXPECT_EQ(waiting.job.status, "pending_summary");
  EXPECT_EQ(waiting.job.ready_at - waiting.job.created_at, 45'000);
  EXPECT_EQ(waiting.job.merge_until, waiting.job.ready_at);
  EXPECT_EQ(waiting.job.expires_at, waiting.job.created_at + 86'400'000);

  jobs::Incoming long_lived = item("b");
  // Thirty days are asked for, but the lifetime is capped at 604'800'000 ms, which is seven days.
  long_lived.ttl_seconds = 30 * 86'400;
  const IngestResult capped = accepted(long_lived, webhook_);
  EXPECT_EQ(capped.job.expires_at, capped.job.created_at + 604'800'000);

  jobs::Incoming timed = item("b");
  // The override is an absolute time and replaces the computed one, even when it lies far in the
  // past. Without a ttl the job has no expiry at all.
  timed.ready_at_override = 1'234;
  timed.ttl_seconds.reset();
  const IngestResult overridden = accepted(timed, webhook_);
  EXPECT_EQ(overridden.job.ready_at, 1'234);
  EXPECT_FALSE(overridden.job.expires_at);

  // Spoken kinds need no summary: the text is ready at once and the window of 60 is ignored.
  const IngestResult spoken = accepted(item("say this"), webhook_, "reminder");
  EXPECT_EQ(spoken.job.status, "queued");
  EXPECT_EQ(spoken.job.text, "say this");
  EXPECT_EQ(spoken.job.ready_at, spoken.job.created_at);

  // With summaries off there is nothing to wait for, so neither the conversation nor the window
  // delays the job. The wait reason tells the user why it is not read out.
  jobs::Source quiet = make_source("quiet", "webhook", R"({"debounce_enabled":false})");
  quiet.summary_enabled = false;
  put_source(quiet);
  const IngestResult unsummarised = accepted(item("b", "conv"), quiet, "event", {}, 60);
  EXPECT_EQ(unsummarised.job.ready_at, unsummarised.job.created_at);
  EXPECT_EQ(unsummarised.job.wait_reason, "未启用 AI 整理；消息已保留，不自动播报原文");
}

// A notice text changes the kind to mail_notice, even for a webhook source and a request of kind
// event. The notice becomes the text to speak, and the body is kept as the original.
TEST_F(IntakeTest, NoticeTextMakesAMailNotice) {
  jobs::Incoming noticed = item("the mail", "conv");
  noticed.notice_text = "You have mail";
  noticed.output_language = "en";
  const IngestResult result = accepted(noticed, webhook_);
  EXPECT_EQ(result.job.kind, "mail_notice");
  EXPECT_EQ(result.job.status, "queued");
  EXPECT_EQ(result.job.text, "You have mail");
  EXPECT_EQ(result.job.summary_mode, "notice");
  EXPECT_EQ(result.job.output_language, "en");
  EXPECT_EQ(result.job.original_text, "the mail");

  // A mail identity alone does not make a notice.
  jobs::Source mail = make_source("mail", "mail", R"({"host":"h","username":"u"})");
  put_source(mail);
  jobs::Incoming plain = item("a mail");
  plain.mail_identity = "m9";
  EXPECT_EQ(accepted(plain, mail).job.kind, "event");
}

// The operation row must exist first, since linking resources to an unknown operation makes the
// intake fail.
TEST_F(IntakeTest, EventsOfAConversationMergeWithinTheWindow) {
  sql("INSERT INTO control_operations VALUES('op','owner','rk','m','fp','running',0,0)");
  auto first = ingest(item("first", "conv"), webhook_, "event", {}, 60, "op");
  ASSERT_TRUE(first) << first.error().message;
  auto second = ingest(item("second", "conv"), webhook_, "event", {}, 60, "op");
  ASSERT_TRUE(second) << second.error().message;

  // created speaks of the event, not the job: a merged item is new although its job already
  // existed.
  EXPECT_TRUE(second->created);
  EXPECT_EQ(second->job.id, first->job.id);
  ASSERT_EQ(second->job.event_ids.size(), 2u);
  EXPECT_EQ(second->job.original_text, "first\n\nsecond");
  EXPECT_EQ(second->job.status, "pending_summary");
  EXPECT_EQ(second->job.ready_at, first->job.ready_at);  // the window runs from the first
  EXPECT_EQ(count("jobs"), "1");
  // Each intake links its own event. The first also links the job as created, the second links the
  // same job as target.
  EXPECT_EQ(rows("SELECT kind||':'||relation FROM operation_resources ORDER BY kind,relation"),
            (std::vector<std::string>{"event:created", "event:created", "job:created",
                                      "job:target"}));

  // An urgent message of the same conversation is a job of its own, ready now.
  jobs::Incoming urgent = item("third", "conv");
  urgent.priority = "urgent";
  const IngestResult alone = accepted(urgent, webhook_);
  EXPECT_NE(alone.job.id, first->job.id);
  EXPECT_EQ(alone.job.ready_at, alone.job.created_at);
}

// Each condition a merge target must meet, broken once.
TEST_F(IntakeTest, MergeTargetsThatFailOneTestArePassedOver) {
  using Breaker = std::function<void(IntakeTest&, jobs::Job&)>;
  // Builds a breaker that changes the loaded job and writes it back, so the next intake sees the
  // change in the database.
  auto edit = [](std::function<void(jobs::Job&)> change) -> Breaker {
    return [change](IntakeTest& t, jobs::Job& job) {
      change(job);
      t.put_job(job);
    };
  };
  // The defaults describe an item that would merge. Each case departs from them, or from a
  // mergeable target, in one point, so a failure names the condition that was lost.
  struct Case {
    const char* name;
    Breaker breaker;
    std::string conversation = "conv";
    std::uint64_t window = 60;
    bool urgent = false;
    bool notice = false;
  };
  // Times set to 1 are one millisecond after the epoch and so long past. The event list is padded
  // with its own first id up to 20, the size at which a job takes no more. A text of 9993 plus a
  // two-character separator plus "second" makes 10001, one over the limit.
  std::vector<Case> cases = {
      {"another conversation", [](IntakeTest&, jobs::Job&) {}, "other"},
      {"no conversation", [](IntakeTest&, jobs::Job&) {}, ""},
      {"window 0", [](IntakeTest&, jobs::Job&) {}, "conv", 0},
      {"urgent item", [](IntakeTest&, jobs::Job&) {}, "conv", 60, true},
      {"notice item", [](IntakeTest&, jobs::Job&) {}, "conv", 60, false, true},
      {"summary attempted", edit([](jobs::Job& j) { j.summary_retry.attempts = 1; })},
      {"mail being re-read", edit([](jobs::Job& j) { j.summary_retry.mail_reload_id = "r"; })},
      {"mail summary inputs",
       [](IntakeTest& t, jobs::Job& j) {
         t.sql("INSERT INTO mail_summary_inputs VALUES('" + j.id + "','" + j.event_ids[0] +
               "','{}',0)");
       }},
      {"not an event job", edit([](jobs::Job& j) { j.kind = "reminder"; })},
      {"urgent target", edit([](jobs::Job& j) { j.priority = "urgent"; })},
      {"window passed", edit([](jobs::Job& j) { j.merge_until = 1; })},
      {"handled", edit([](jobs::Job& j) { j.handled = true; })},
      {"20 events", edit([](jobs::Job& j) { j.event_ids.resize(20, j.event_ids[0]); })},
      {"text too long", edit([](jobs::Job& j) { j.original_text = repeat("x", 9993); })},
      {"not waiting", edit([](jobs::Job& j) { j.status = "completed"; })},
      {"ready already", edit([](jobs::Job& j) { j.ready_at = 1; })},
      {"first event gone",
       [](IntakeTest& t, jobs::Job& j) { t.sql("DELETE FROM events WHERE id='" + j.event_ids[0] + "'"); }},
      {"in a briefing",
       [](IntakeTest& t, jobs::Job& j) {
         t.put_job(tovu::testing::make_job("brief", "hook", "queued"));
         t.sql("INSERT INTO briefing_members VALUES('brief','" + j.id + "','e',0)");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Everything from the previous case is removed; otherwise an untouched job of the same
    // conversation could take the second item.
    sql("DELETE FROM briefing_members; DELETE FROM mail_summary_inputs; DELETE FROM jobs; "
        "DELETE FROM events;");
    IngestResult first = accepted(item("first", "conv"), webhook_);
    c.breaker(*this, first.job);
    jobs::Incoming next = item("second", c.conversation);
    if (c.urgent) next.priority = "urgent";
    if (c.notice) next.notice_text = "notice";
    const IngestResult second = accepted(next, webhook_, "event", {}, c.window);
    // A different id and a single event together show that a fresh job was made.
    EXPECT_NE(second.job.id, first.job.id);
    EXPECT_EQ(second.job.event_ids.size(), 1u);
  }
  // The text limit counts characters: 9992 + "second" still fits.
  sql("DELETE FROM jobs; DELETE FROM events;");
  // 9992 plus 2 for the blank line plus 6 is exactly 10000. In bytes the text would be close to
  // 30000, so a byte count would wrongly refuse the merge.
  IngestResult first = accepted(item("first", "conv"), webhook_);
  first.job.original_text = repeat("字", 9992);
  put_job(first.job);
  EXPECT_EQ(accepted(item("second", "conv"), webhook_).job.id, first.job.id);
}

// Notifications differ from webhooks in three ways: the source's debounce_seconds replaces the
// window of the request, each merge restarts that window, and the merged originals are ordered by
// when they occurred.
TEST_F(IntakeTest, NotificationWindowSlidesAndOriginalsFollowTheirTimes) {
  jobs::Source notices = make_source("n", "notification", R"({"debounce_seconds":5})");
  put_source(notices);
  const std::string conversation = R"(["notification_sender","Ann"])";
  const IngestResult first = accepted(item("later", conversation), notices, "event", {}, 600);
  EXPECT_EQ(first.job.ready_at - first.job.created_at, 5'000);  // the source's own window
  // The title is the sender in the conversation id, not the "Title" that the item carries.
  EXPECT_EQ(first.job.title, "Ann");

  jobs::Incoming earlier = item("earlier", conversation);
  // Sent second but dated a minute before the first, so its text and event id have to move to the
  // front.
  earlier.occurred_at = first.job.created_at - 60'000;
  const IngestResult second = accepted(earlier, notices, "event", {}, 600);
  ASSERT_EQ(second.job.id, first.job.id);
  // Both intakes may fall in the same millisecond, so equal times are allowed.
  EXPECT_GE(second.job.ready_at, first.job.ready_at);
  EXPECT_EQ(second.job.merge_until, second.job.ready_at);
  EXPECT_EQ(second.job.ready_at - second.job.updated_at, 5'000);
  EXPECT_EQ(second.job.original_text, "earlier\n\nlater");
  ASSERT_EQ(second.job.event_ids.size(), 2u);
  EXPECT_EQ(second.job.event_ids[1], first.job.event_ids[0]);
  EXPECT_EQ(stored(first.job.id).original_text, "earlier\n\nlater");
}

// Neither item has a conversation, yet both get the same id, because the batch gathers by source.
// The events are stored at once, while the jobs table stays empty.
TEST_F(IntakeTest, DebouncingWebhooksGoToTheirBatch) {
  jobs::Source debounced = make_source("deb", "webhook", R"({"debounce_enabled":true})");
  put_source(debounced);
  const IngestResult a = accepted(item("one"), debounced);
  const IngestResult b = accepted(item("two"), debounced);
  EXPECT_EQ(a.job.id, b.job.id);
  EXPECT_EQ(count("jobs"), "0");
  EXPECT_EQ(count("events"), "2");
  EXPECT_EQ(count("external_batch_members"), "2");

  // A speak item of the same source is not batched.
  jobs::Incoming spoken;
  spoken.text = "say";
  EXPECT_EQ(accepted(spoken, debounced, "speak").job.kind, "speak");
}

// Goes through the storage object's own ingest, without the transaction that the fixture supplies,
// and reads the rows back in later calls. A refusal must come through that route with its message
// unchanged.
TEST_F(IntakeTest, TheStorageCallCommitsTheItem) {
  db::jobs_store::Ingest request{item("hello"), webhook_, "event", "k", 60};
  auto result = tovu::testing::await(db_.ingest(request));
  ASSERT_TRUE(result) << result.error().message;
  EXPECT_TRUE(result->created);
  EXPECT_EQ(stored(result->job.id).original_text, "hello");
  EXPECT_EQ(one("SELECT job_id FROM receipts WHERE key='k'"), result->job.id);
  auto refused = tovu::testing::await(db_.ingest({item("changed"), webhook_, "event", "k", 60}));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "IDEMPOTENCY_CONFLICT: 相同幂等键对应不同内容");
}

// The failure comes late, so the transaction has to undo rows already written. The second item
// shares the conversation and would join the first job; a single event id there shows that the
// merge was undone as well.
TEST_F(IntakeTest, RefusedItemsLeaveNoTrace) {
  put_source(make_source("mail", "mail", R"({"host":"h","username":"u"})"));
  sql("INSERT INTO control_operations VALUES('op','owner','rk','m','fp','running',0,0)");
  jobs::Incoming first = item("a", "conv");
  ASSERT_TRUE(ingest(first, webhook_, "event", "k", 60, "op"));
  // A bad operation link fails the second intake after its event was written.
  auto failed = ingest(item("b", "conv"), webhook_, "event", "k2", 60, "missing-op");
  ASSERT_FALSE(failed);
  EXPECT_EQ(count("events"), "1");
  EXPECT_EQ(count("receipts"), "1");
  EXPECT_EQ(stored(one("SELECT id FROM jobs")).event_ids.size(), 1u);
}

}  // namespace
