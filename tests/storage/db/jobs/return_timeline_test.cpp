// Timeline briefings on a real database, with the local time zone pinned
// to UTC: which jobs qualify, the composed text and the preparation.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "domain/model/clock.h"
#include "storage/db/notification_policy.h"
#include "storage/db/return_timeline.h"
#include "tests/storage/db/jobs/store_fixture.h"

namespace {

namespace db = tovu::storage::db;
namespace rt = tovu::storage::db::return_timeline;
namespace jobs = tovu::domain::model::jobs;
using tovu::testing::await;
using tovu::testing::make_event;
using tovu::testing::make_job;
using tovu::testing::make_source;
using tovu::testing::StoreTest;

// Seeds sources, summarised event jobs and briefings through the store fixture, then checks what
// the return-timeline functions make of them. compose, eligible and needed pass job values
// straight to those functions on a connection, so a test can alter a copy without storing it. The
// preparation tests go through the database object instead and read the briefing and its members
// back. member has to run before briefing, which copies the members' event ids and links them by
// job id. The two fixed times and the source names reappear literally in the expected texts.
constexpr std::int64_t kNineOhFive = 1'709'543'100'000;  // 2024-03-04 09:05 UTC
constexpr std::int64_t kHalfPastTen = 1'709'548'200'000;  // 2024-03-04 10:30 UTC

class TimelineTest : public StoreTest {
 public:
  jobs::Source mail_ = make_source("mail", "mail");
  jobs::Source notices_ = make_source("notices", "notification", R"({"sender_only":true})");

  // tzset has to follow setenv, because it is the call that makes the C library take up TZ. In
  // another zone kNineOhFive would not come out as 09:05 in the composed texts.
  void SetUp() override {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    // The names are set before the sources are stored because the composed text prints them, as in
    // "Mail：first summary".
    mail_.name = "Mail";
    notices_.name = "Chat";
    put_source(mail_);
    put_source(notices_);
  }

  // A summarised event job with one event at `at`.
  jobs::Job member(std::string id, const jobs::Source& source, std::int64_t at,
                   std::string summary = "summary", std::string language = "zh") {
    // The event id is built while id still holds its value, since make_job below takes it by move.
    // Member "a" gets the event "ev-a".
    jobs::EventRecord event = make_event("ev-" + id, source.id, at);
    event.source_kind = source.kind;
    // The second element is the name an announcement speaks, as in "来自Ann".
    event.conversation_id = R"(["notification_sender","Ann"])";
    put_event(event);
    jobs::Job job = make_job(std::move(id), source.id, "queued");
    job.event_ids = {event.id};
    job.text = std::move(summary);
    job.output_language = std::move(language);
    job.summary_mode = "ai";
    // The job takes its event's time, so a member has one time whichever of the two is read.
    job.created_at = at;
    put_job(job);
    return job;
  }

  // A timeline briefing of the members, waiting for its preparation.
  jobs::Job briefing(const std::vector<jobs::Job>& members, std::string id = "brief") {
    // make_job builds an event job, so the kind is set by hand. pending_summary is the state from
    // which a preparation can queue the briefing.
    jobs::Job b = make_job(id, "local", "pending_summary");
    b.kind = "briefing";
    for (const auto& m : members) b.event_ids.insert(b.event_ids.end(), m.event_ids.begin(), m.event_ids.end());
    put_job(b);
    int ordinal = 0;
    for (const auto& m : members) {
      // The ordinal follows the order of the arguments, from 0. The "timeline:" prefix in the
      // third column is what tells these rows from those of an ordinary briefing.
      sql("INSERT INTO briefing_members VALUES('" + id + "','" + m.id + "','timeline:ep'," +
          std::to_string(ordinal++) + ")");
    }
    return b;
  }

  // The outer Result carries a store failure; the inner optional is empty when the members give no
  // text.
  tovu::Result<std::optional<std::string>> compose(const std::vector<jobs::Job>& members,
                                                   std::string language) {
    return on_db([&](db::Connection& c) { return rt::compose_text(c, members, language); });
  }

  tovu::Result<bool> eligible(const jobs::Job& job) {
    return on_db([&](db::Connection& c) { return rt::eligible(c, job); });
  }

  tovu::Result<bool> needed(const std::vector<jobs::Job>& backlog) {
    return on_db([&](db::Connection& c) { return rt::needed(c, backlog); });
  }

  // A member of the chat announced as its sender's announcement.
  jobs::Job announcement(std::string id, std::int64_t at) {
    // member stores the job as an "ai" one, and put_job then overwrites that row with the new
    // mode. The old text differs from what the event would give, so a test can tell whether a
    // preparation rewrote it.
    jobs::Job chat = member(std::move(id), notices_, at, "an old announcement");
    chat.summary_mode = "notification_sender";
    put_job(chat);
    return chat;
  }

  // An error is thrown, so it ends the test and cannot pass for one of the outcomes. Tests that
  // need holds_until call this directly, as prepare drops it.
  rt::Preparation preparation(std::string id, std::string language) {
    auto prepared = await(db_.prepare_return_timeline(std::move(id), std::move(language)));
    if (!prepared) throw std::runtime_error(prepared.error().message);
    return *prepared;
  }
  rt::Prepared prepare(std::string language) { return preparation("brief", std::move(language)).outcome; }
};

TEST_F(TimelineTest, EligibleJobs) {
  // Read once, before the cases. When eligible runs the clock has reached this value, so a job
  // expiring at now is out, while now + 3'600'000 leaves it an hour.
  const std::int64_t now = tovu::domain::model::now_ms();
  jobs::Source unsummarised = make_source("plain", "webhook");
  unsummarised.summary_enabled = false;
  put_source(unsummarised);
  // Sender-only like notices_, but with summaries off. Its job stays eligible because an
  // announcement needs no summary, unlike the job of "plain".
  jobs::Source quiet_notices = notices_;
  quiet_notices.id = "quiet";
  quiet_notices.summary_enabled = false;
  put_source(quiet_notices);
  struct Case {
    const char* name;
    std::function<void(jobs::Job&)> change;
    bool eligible;
  } cases[] = {
      {"summarised event", [](jobs::Job&) {}, true},
      {"waiting for its summary", [](jobs::Job& j) { j.status = "pending_summary"; }, true},
      {"expires later", [now](jobs::Job& j) { j.expires_at = now + 3'600'000; }, true},
      {"expires now", [now](jobs::Job& j) { j.expires_at = now; }, false},
      {"playback started", [](jobs::Job& j) { j.speech.next = 1; }, false},
      {"a reminder", [](jobs::Job& j) { j.kind = "reminder"; }, false},
      {"handled", [](jobs::Job& j) { j.handled = true; }, false},
      {"archived", [](jobs::Job& j) { j.archived = true; }, false},
      {"playing", [](jobs::Job& j) { j.status = "playing"; }, false},
      {"source without summaries", [](jobs::Job& j) { j.source_id = "plain"; }, false},
      {"sender-only source without summaries", [](jobs::Job& j) { j.source_id = "quiet"; }, true},
      {"source gone", [](jobs::Job& j) { j.source_id = "gone"; }, false},
  };
  const jobs::Job base = member("m", mail_, kNineOhFive);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case alters its own copy and never stores it, so one case cannot affect the next.
    jobs::Job job = base;
    c.change(job);
    auto answer = eligible(job);
    ASSERT_TRUE(answer) << answer.error().message;
    EXPECT_EQ(*answer, c.eligible);
  }
  // This row comes last because it changes the answer for the unaltered base, which the first case
  // found eligible. A playback run rules the job out although its speech.next is untouched.
  sql("INSERT INTO playback_runs VALUES('run','m','m','k',1,2,NULL)");
  EXPECT_FALSE(*eligible(base));
}

TEST_F(TimelineTest, NeededForTwoJobsWithOneReady) {
  jobs::Job a = member("a", mail_, kNineOhFive);
  jobs::Job b = member("b", mail_, kHalfPastTen);
  // Changed in memory while the stored rows stay queued. The false for {a, b} below therefore
  // shows that the values passed in decide.
  a.status = "pending_summary";
  b.status = "pending_summary";
  EXPECT_FALSE(*needed({}));
  EXPECT_FALSE(*needed({a}));
  EXPECT_FALSE(*needed({a, b}));
  jobs::Job queued = b;
  queued.status = "queued";
  // A ready job alone is not enough: there must be two jobs, and one of them ready.
  EXPECT_FALSE(*needed({queued}));
  EXPECT_TRUE(*needed({a, queued}));
  // A job still waiting for its summary counts as ready once an attempt has been made.
  jobs::Job attempted = b;
  attempted.summary_retry.attempts = 1;
  EXPECT_TRUE(*needed({a, attempted}));
  // Pending and without an attempt, yet ready, because its source is sender-only.
  jobs::Job notified = member("n", notices_, kHalfPastTen);
  notified.status = "pending_summary";
  EXPECT_TRUE(*needed({a, notified}));
}

TEST_F(TimelineTest, ComposedTextInEachLanguage) {
  // The ids sort against the times and the later job is passed first, so the expected order can
  // come from the times alone.
  jobs::Job later = member("a-later", mail_, kHalfPastTen, "second summary");
  jobs::Job earlier = member("b-earlier", mail_, kNineOhFive, "first summary");
  auto zh = compose({later, earlier}, "zh");
  ASSERT_TRUE(zh) << zh.error().message;
  EXPECT_EQ(*zh, "03月04日 09:05，Mail：first summary\n\n03月04日 10:30，Mail：second summary");
  // The star unwraps the Result, so what is checked is an empty optional: no text, not an error.
  EXPECT_FALSE(*compose({earlier}, "en")) << "a summary in zh does not serve en";
  jobs::Job japanese = member("j", mail_, kNineOhFive, "要約", "ja");
  EXPECT_EQ(*compose({japanese}, "ja"), "03月04日 09:05，Mail：要約");
  // An empty language matches a request for the empty language, and the text takes the same layout
  // as zh and ja.
  jobs::Job unlabelled = member("u", mail_, kNineOhFive, "none", "");
  EXPECT_EQ(*compose({unlabelled}, ""), "03月04日 09:05，Mail：none");
  jobs::Job english = member("c", mail_, kNineOhFive, "in English", "en");
  auto en = compose({english}, "en");
  ASSERT_TRUE(en);
  // English has a layout of its own: "03/04" for the date, then an ASCII comma and colon, each
  // followed by a space.
  EXPECT_EQ(*en, "03/04 09:05, Mail: in English");

  // Equal times are ordered by job id; sender-only members are announced.
  jobs::Job chat = member("a-chat", notices_, kNineOhFive, "ignored");
  auto mixed = compose({earlier, chat}, "zh");
  ASSERT_TRUE(mixed);
  EXPECT_EQ(*mixed, "03月04日 09:05，Chat收到来自Ann的1条新消息。\n\n03月04日 09:05，Mail：first summary");

  jobs::Job unready = earlier;
  // One member without a finished summary withholds the whole text, even though the other is
  // ready.
  unready.summary_mode = "pending";
  EXPECT_FALSE(*compose({later, unready}, "zh"));
  jobs::Job missing_event = earlier;
  // An event id without a row in the store has the same effect, although the member has its
  // summary.
  missing_event.event_ids.push_back("nowhere");
  EXPECT_FALSE(*compose({missing_event}, "zh"));
}

TEST_F(TimelineTest, PrepareQueuesTheBriefingWhenEveryMemberIsReady) {
  jobs::Job a = member("a", mail_, kNineOhFive, "first");
  // Set on one member of the two; the briefing is expected to take it over.
  a.content.extended = true;
  put_job(a);
  jobs::Job b = member("b", mail_, kHalfPastTen, "second");
  briefing({a, b});
  // Audio stored for the briefing before it had this text. Preparation must delete it, or speech
  // of the old content would remain.
  sql("INSERT INTO speech_audio VALUES('brief','part',x'00')");
  EXPECT_EQ(prepare("zh"), rt::Prepared::changed);
  const jobs::Job done = stored("brief");
  EXPECT_EQ(done.status, "queued");
  EXPECT_EQ(done.summary_mode, "timeline");
  EXPECT_EQ(done.output_language, "zh");
  EXPECT_EQ(done.text, "03月04日 09:05，Mail：first\n\n03月04日 10:30，Mail：second");
  EXPECT_EQ(done.summary_event_ids, done.event_ids);
  EXPECT_TRUE(done.content.extended);
  EXPECT_EQ(done.content.translation_state, "not_needed");
  EXPECT_EQ(one("SELECT COUNT(*) FROM speech_audio"), "0");

  auto current = on_db([&](db::Connection& c) { return rt::is_current(c, done); });
  ASSERT_TRUE(current && *current);
  // The replay is never stored. It is judged by its text against the members of the briefing that
  // replay_of names.
  jobs::Job replay = done;
  replay.id = "replay";
  replay.replay_of = "brief";
  auto replay_current = on_db([&](db::Connection& c) { return rt::is_current(c, replay); });
  ASSERT_TRUE(replay_current && *replay_current);
  // One added space is enough to make the text out of date, so the comparison is exact.
  replay.text += " ";
  EXPECT_FALSE(*on_db([&](db::Connection& c) { return rt::is_current(c, replay); }));

  // A queued briefing is not prepared again.
  EXPECT_EQ(prepare("zh"), rt::Prepared::unchanged);
}

TEST_F(TimelineTest, PrepareSendsMembersBackForSummariesInTheLanguage) {
  // The briefing is asked for in zh, so this summary does not serve and the other one does.
  jobs::Job english = member("a", mail_, kNineOhFive, "in English", "en");
  jobs::Job chinese = member("b", mail_, kHalfPastTen, "中文");
  briefing({english, chinese});
  // The outcome is "changed" because a member was written, although the briefing itself goes on
  // waiting.
  EXPECT_EQ(prepare("zh"), rt::Prepared::changed);
  EXPECT_EQ(stored("brief").status, "pending_summary");
  const jobs::Job sent_back = stored("a");
  EXPECT_EQ(sent_back.status, "pending_summary");
  EXPECT_EQ(sent_back.text, "");
  // The whole job is compared, so a write to any compared field of the ready member would show.
  EXPECT_EQ(stored("b"), chinese);
  // Nothing more to do until the summary comes back.
  EXPECT_EQ(prepare("zh"), rt::Prepared::unchanged);
  EXPECT_TRUE(*await(db_.timeline_pending()));
  // has_timeline answers for the members of a timeline, not for the briefing that holds them.
  EXPECT_TRUE(*await(db_.has_timeline("a")));
  EXPECT_FALSE(*await(db_.has_timeline("brief")));
}

TEST_F(TimelineTest, PrepareComposesWithoutTouchingReadyAnnouncements) {
  jobs::Job chat = announcement("a", kNineOhFive);
  jobs::Job mail = member("b", mail_, kHalfPastTen, "second");
  briefing({chat, mail});
  // The text is composed from the event before any member is rewritten, so the old announcement
  // stays in the stored job.
  EXPECT_EQ(prepare("zh"), rt::Prepared::changed);
  const jobs::Job done = stored("brief");
  EXPECT_EQ(done.status, "queued");
  EXPECT_EQ(done.text, "03月04日 09:05，Chat收到来自Ann的1条新消息。\n\n03月04日 10:30，Mail：second");
  EXPECT_EQ(stored("a"), chat);
}

// A member pass that leaves nothing to wait for is followed by one more
// composition; when that gives no text either the preparation ends.
TEST_F(TimelineTest, PrepareRewritesAnnouncementsAndComposesOnceMore) {
  jobs::Job chat = announcement("a", kNineOhFive);
  // A text of one space gives nothing to say, so composition fails although the mode and language
  // fit.
  jobs::Job blank = member("b", mail_, kHalfPastTen, " ");
  briefing({chat, blank});
  // "changed" comes from rewriting the announcement. The second call finds it up to date and the
  // blank member as before, so it has nothing to write.
  EXPECT_EQ(prepare("zh"), rt::Prepared::changed);
  const jobs::Job rewritten = stored("a");
  EXPECT_EQ(rewritten.text, "Chat收到来自Ann的1条新消息。");
  EXPECT_EQ(rewritten.status, "queued");
  EXPECT_EQ(rewritten.summary_event_ids, rewritten.event_ids);
  EXPECT_EQ(stored("brief").status, "pending_summary");
  EXPECT_EQ(stored("b"), blank);
  EXPECT_EQ(prepare("zh"), rt::Prepared::unchanged);
}

TEST_F(TimelineTest, PrepareDropsFailedMembers) {
  jobs::Job a = member("a", mail_, kNineOhFive, "first");
  jobs::Job failed = member("f", mail_, kHalfPastTen, "broken");
  failed.status = "failed";
  put_job(failed);
  // One minute after the failed member, at 10:31.
  jobs::Job b = member("b", mail_, kHalfPastTen + 60'000, "second");
  briefing({a, failed, b});
  EXPECT_EQ(prepare("zh"), rt::Prepared::changed);
  const jobs::Job done = stored("brief");
  // Title, event ids and member rows are all cut down to the two remaining members, while the
  // failed job keeps its own state.
  EXPECT_EQ(done.title, "返回简报 · 2 条消息");
  EXPECT_EQ(done.event_ids, (std::vector<std::string>{"ev-a", "ev-b"}));
  EXPECT_EQ(done.status, "queued");
  EXPECT_EQ(one("SELECT COUNT(*) FROM briefing_members"), "2");
  EXPECT_EQ(stored("f").status, "failed");
}

// A member whose source is gone is no longer eligible: the validation that
// comes first dissolves the briefing, and the member keeps its state.
TEST_F(TimelineTest, PrepareDissolvesABriefingWhoseMemberLostItsSource) {
  // The summary is in en and the preparation asks for zh. Without the validation coming first, the
  // member would be sent back and lose its text, which the last check would catch.
  jobs::Job a = member("a", mail_, kNineOhFive, "first", "en");
  briefing({a});
  sql("DELETE FROM sources WHERE id='mail'");
  EXPECT_EQ(prepare("zh"), rt::Prepared::changed);
  EXPECT_EQ(stored("brief").status, "cancelled");
  EXPECT_EQ(stored("brief").wait_reason, "简报中的消息已过期或发生改变，等待重新整理");
  EXPECT_EQ(stored("a"), a);
}

// A preparation that left its briefing unchanged is answered again over
// the same store until a member expires; a write of the store, or that
// expiry, has the briefing prepared anew.
TEST_F(TimelineTest, AnUnchangedPreparationHoldsUntilTheStoreChangesOrAMemberExpires) {
  struct Case {
    const char* name;
    std::int64_t expires_in_ms;
    bool summarised;  // the waiting member gets its summary meanwhile
    const char* status;
  };
  // The hour outlasts the test, so that case turns on the write alone. The 300 ms must leave room
  // for both preparations in the loop before the member expires.
  const Case cases[] = {
      {"a member's summary comes", 3'600'000, true, "queued"},
      {"a member expires", 300, false, "cancelled"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The suffix keeps the rows of the two cases apart in the one database; the UPDATE below
    // relies on it when it names waiting-1.
    const std::string n = c.summarised ? "1" : "2";
    jobs::Job ready = member("ready-" + n, mail_, kNineOhFive, "first");
    jobs::Job waiting = member("waiting-" + n, mail_, kHalfPastTen, "");
    waiting.status = "pending_summary";
    waiting.summary_mode.reset();
    // Computed once and kept, so that holds_until can be compared with the exact value.
    const std::int64_t expiry = tovu::domain::model::now_ms() + c.expires_in_ms;
    waiting.expires_at = expiry;
    put_job(waiting);
    briefing({ready, waiting}, "brief-" + n);
    // The second round runs over an unwritten store and must give the same answer and the same
    // limit as the first.
    for (int again = 0; again < 2; ++again) {
      const rt::Preparation held = preparation("brief-" + n, "zh");
      EXPECT_EQ(held.outcome, rt::Prepared::unchanged) << again;
      EXPECT_EQ(held.holds_until, expiry) << again;
    }
    // The first branch writes the store long before the expiry. The other writes nothing and waits
    // until the clock is strictly past it, so time alone has to end the held answer.
    if (c.summarised) {
      // The status lives both in a column and in the JSON data, and both must change together for
      // the job to read as queued.
      sql("UPDATE jobs SET status='queued', data=json_set(data,'$.status','queued','$.text','second',"
          "'$.summary_mode','ai') WHERE id='waiting-1'");
    } else {
      while (tovu::domain::model::now_ms() <= expiry) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(preparation("brief-" + n, "zh").outcome, rt::Prepared::changed);
    EXPECT_EQ(stored("brief-" + n).status, c.status);
  }
}

TEST_F(TimelineTest, PrepareAnswersForOtherBriefings) {
  // Waiting for a summary like a timeline, but without member rows, so it is not taken for one.
  put_job(make_job("brief", "local", "pending_summary"));
  EXPECT_EQ(prepare("zh"), rt::Prepared::not_timeline);
  EXPECT_FALSE(*await(db_.timeline_pending()));
}

}  // namespace

namespace {

// A timeline that reads a sender-only source's announcement may be
// announced while its text is current, the replay of it too.
TEST_F(TimelineTest, TimelineIsAllowedByItsTextNotItsSources) {
  briefing({announcement("a", kNineOhFive), member("b", mail_, kHalfPastTen, "second")});
  ASSERT_EQ(prepare("zh"), rt::Prepared::changed);
  jobs::Job done = stored("brief");
  const auto allowed = [&](const jobs::Job& job) {
    return *on_db([&](db::Connection& c) { return db::notification_policy::allowed(c, job); });
  };
  EXPECT_TRUE(allowed(done));
  // A copy in memory with its own id; replay_of leads back to the stored briefing and its members.
  jobs::Job replay = done;
  replay.id = "replay";
  replay.replay_of = "brief";
  EXPECT_TRUE(allowed(replay));
  // The stored briefing keeps its text. Only the value passed in differs, and that is enough to
  // refuse it.
  done.text += " ";
  EXPECT_FALSE(allowed(done));
}

}  // namespace
