// The notification collection worker on fixture notification history
// databases (real SQLite, the real collection): the first bounds and a
// later switch-on, which source a notification belongs to, origin labels,
// the body cut, an intake failure in the middle of a pass, a notification
// the intake refuses for itself next to a database outage, and a started
// core whose workers turn a notification into a job.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/core/workers.h"
#include "app/scheduler/notifications/worker.h"
#include "app/scheduler/worker_fixture.h"
#include "support/capture.h"
#include "support/notification_db.h"
#include "support/notification_payloads.h"
#include "support/service_process.h"

namespace tovu::app::scheduler::notifications {
namespace {

namespace n = platform::notifications;
using json::Value;

// The worker's clock stands still at this time, which is why the tests can compare bounds and
// cursors exactly.
constexpr std::int64_t kNow = 1'700'000'000'000;
constexpr const char* kDetail = "detail-5c1e";  // a failure text no log line may carry

class NotificationWorkerTest : public testing::WorkerTest {
 protected:
  NotificationWorkerTest() : db(testing::history_path(home.path())) {
    // The database is shared between tests. A cursor or switch-on time left over would move the
    // first lower bound, and old receipts could make a notification look already handled.
    sql("DELETE FROM meta WHERE key IN ('notification_cursor','notification_enabled_at'); DELETE FROM receipts;");
    core.settings().lock_anyway()->notifications_enabled = true;
    timing.clock = [] { return kNow; };
    // The probe's answer is replaced, so the result does not depend on the permissions of the
    // machine running the test.
    sources.access = [] {
      Value record = Value::object();
      record["available"] = true;
      record["message"] = "通知历史可读取";
      return record;
    };
    // Runs the real collection on this test's own history database. Accessibility is reported as
    // missing, so nothing is taken from visible banners.
    sources.collect = [this](std::int64_t since) {
      n::CollectSources from{.candidates = [path = db.path()] { return std::vector{path}; },
                             .accessibility = [] { return false; }};
      // The memory belongs to the fixture and is therefore kept from pass to pass of one test.
      from.memory = &memory;
      return n::collect_since(since, from);
    };
  }

  // A notification of `application` stored at `when` (Unix ms).
  void notify(const std::string& application, std::int64_t when, const std::string& title,
              const std::string& body = "正文") {
    // An application is registered on its first notification; later ones reuse the stored id, so
    // they belong to the same application record.
    if (!apps.contains(application)) apps[application] = db.app(application);
    db.record({.app_id = std::to_string(apps[application]),
               .when = std::to_string(when),
               .data = testing::keyed_archive({{"titl", title}, {"body", body}})});
  }
  domain::model::jobs::Source app_source(const std::string& id, const std::string& bundle, bool enabled = true) {
    // The helper creates the source enabled; a disabled one is then saved a second time with the
    // flag off.
    auto made = source(id, "notification", true, R"({"bundle_id":")" + bundle + R"("})");
    if (!enabled) {
      made.enabled = false;
      auto saved = harness.run(core.db().save_source(made, std::nullopt));
      EXPECT_TRUE(saved);
    }
    return made;
  }
  void meta(const std::string& key, std::int64_t value) {
    ASSERT_TRUE(harness.run(core.db().set_meta_value(key, std::to_string(value))));
  }
  std::optional<std::string> meta(const std::string& key) {
    auto read = harness.run(core.db().meta_value(key));
    // A failed read and a missing key both give nullopt.
    return read ? *read : std::nullopt;
  }
  // The titles of a source's stored events, in title order.
  std::string titles(const std::string& source_id) {
    // Sorted by title and not by time of arrival, so the expected strings do not depend on the
    // order of storing. No events and a failed read both give an empty text.
    auto read = core.db().call_blocking([&](storage::db::Connection& c) {
      return storage::db::query_nullable_text(
          c,
          "SELECT group_concat(t, ',') FROM (SELECT json_extract(data,'$.title') AS t FROM events WHERE "
          "source_id=?1 ORDER BY t)",
          {source_id});
    });
    return read && *read ? **read : "";
  }
  // A check of these sources is under way.
  void checking(const std::set<std::string>& ids) {
    // Replaces the whole pending set and clears earlier results and errors, so what a test finds
    // there afterwards comes from the pass it ran. An empty set leaves nothing pending.
    auto runtime = core.runtime().lock_anyway();
    runtime->refresh.pending = ids;
    runtime->refresh.results.clear();
    runtime->refresh.errors.clear();
    runtime->refresh.running = true;
  }
  // Fixes the worker's first bounds, so a stored cursor or switch-on time meant for them has to be
  // written before this call.
  WorkerState begin() { return harness.run(start(harness.shared(), timing)); }
  // Runs a single pass with the fixture's sources, which a test may exchange between passes. The
  // state carries over what the worker remembers.
  PassEnd once(WorkerState& state) { return harness.run(pass(harness.shared(), state, sources, timing)); }
  // Returns a copy taken under the lock; a missing key gives a null value.
  Value access(std::string_view key) {
    auto state = core.runtime().lock_anyway();
    const Value* found = state->notification_access.find(key);
    return found ? *found : Value();
  }
  // Looks inside the record of the last collection, which outlives passes that did not collect.
  Value collected(std::string_view key) {
    const Value last = access("last_collection");
    const Value* found = last.find(key);
    return found ? *found : Value();
  }

  // Declared before the database, whose file lies in this directory: it is created first and
  // removed last.
  testing::ShortTempDir home;
  testing::NotificationDb db;
  std::map<std::string, std::int64_t> apps;
  n::RecentNotifications memory;
  Sources sources;
  Timing timing;
};

TEST_F(NotificationWorkerTest, TheFirstBoundsAndALaterSwitchOn) {
  struct Case {
    const char* name;
    std::optional<std::int64_t> cursor, enabled_at;
    std::int64_t since;  // the lower bound of the first collection
    std::string taken;
  };
  // The lower bound is the later of two times: the cursor less two seconds, and the switch-on time
  // less one millisecond. In the third case these are kNow - 7000 and kNow - 1, so the second
  // applies and drops "a" and "b". In the fourth, kNow - 2000 wins over kNow - 5001.
  const std::vector<Case> cases = {
      {"no cursor: two seconds before the start", std::nullopt, std::nullopt, kNow - 2'000, "b,c,d"},
      {"the stored cursor", kNow - 5'000, std::nullopt, kNow - 7'000, "a,b,c,d"},
      {"switched on after the cursor", kNow - 5'000, kNow, kNow - 1, "c,d"},
      {"switched on before the cursor", kNow, kNow - 5'000, kNow - 2'000, "b,c,d"},
  };
  // These four stay in the history for all cases. Their times lie on both sides of the bounds: "a"
  // comes in only with a bound of kNow - 7000.
  notify("com.example.chat", kNow - 6'000, "a");
  notify("com.example.chat", kNow - 1'500, "b");
  notify("com.example.chat", kNow, "c");
  notify("com.example.chat", kNow + 10, "d");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Receipts go as well as events, since the same notifications are offered in each case and
    // have to count as new.
    sql("DELETE FROM events; DELETE FROM jobs; DELETE FROM receipts; DELETE FROM meta WHERE key IN "
        "('notification_cursor','notification_enabled_at');");
    const auto chat = app_source("t-chat", "com.example.chat");
    if (c.cursor) meta("notification_cursor", *c.cursor);
    if (c.enabled_at) meta("notification_enabled_at", *c.enabled_at);
    WorkerState state = begin();
    EXPECT_EQ(once(state), PassEnd::done);
    EXPECT_EQ(collected("since"), Value(c.since));
    EXPECT_EQ(titles(chat.id), c.taken);
    // The cursor takes the time of the newest notification, here 10 ms ahead of the worker's
    // clock.
    EXPECT_EQ(meta("notification_cursor"), std::to_string(kNow + 10));
    EXPECT_EQ(collected("cursor"), Value(kNow + 10));
    EXPECT_EQ(access("message"), Value("通知检查完成"));
  }

  // Switched on again while the worker runs: nothing before the new time.
  sql("DELETE FROM events; DELETE FROM jobs; DELETE FROM receipts;");
  const auto chat = app_source("t-chat", "com.example.chat");
  WorkerState state = begin();
  // Written after begin(), so the pass itself has to notice it. The cursor from the last case,
  // kNow + 10, would allow a bound of kNow - 1990; the new switch-on time lifts it to kNow + 4,
  // which leaves out "c" at kNow.
  meta("notification_enabled_at", kNow + 5);
  EXPECT_EQ(once(state), PassEnd::done);
  EXPECT_EQ(collected("since"), Value(kNow + 4));
  EXPECT_EQ(titles(chat.id), "d");
}

TEST_F(NotificationWorkerTest, EachNotificationGoesToTheFirstEnabledSourceOfItsApplication) {
  // Written with capitals while the notifications use small letters: the match ignores case.
  const auto chat = app_source("t-a-chat", "COM.Example.Chat");
  // The source store refuses a second source of one application; one kept
  // from before that rule still gets nothing.
  const auto second = app_source("t-b-chat", "com.example.other");
  // Written straight into the table, past the store's check, to have two sources of one
  // application.
  sql("UPDATE sources SET data=json_set(data,'$.config.bundle_id','com.example.chat') WHERE id='t-b-chat'");
  const auto off = app_source("t-off", "com.example.off", false);
  // A beginning of com.example.mail, which must not match it: identifiers are compared whole.
  const auto near = app_source("t-near", "com.example.mai");
  notify("com.example.chat", kNow + 1, "chat");
  notify("com.example.off", kNow + 2, "off");
  notify("com.example.mail", kNow + 3, "mail");
  // This and the next two have identifiers that are not fit as labels: too long, with a space and
  // with a slash. They are counted together as unknown.
  notify(std::string(300, 'x'), kNow + 4, "long");
  notify("with space", kNow + 5, "space");
  notify("a/b", kNow + 6, "slash");
  notify("com.example.chat", kNow + 7, "chat again");
  const auto hook = source("t-hook");
  checking({chat.id, off.id, hook.id});
  WorkerState state = begin();
  EXPECT_EQ(once(state), PassEnd::done);
  {
    // Every notification source hears the outcome, a disabled one too.
    auto runtime = core.runtime().lock_anyway();
    // The hook source stays pending, because this worker reports for notification sources alone.
    EXPECT_EQ(runtime->refresh.pending, std::set<std::string>{hook.id});
    EXPECT_EQ(runtime->refresh.results[chat.id], "通知检查完成");
    EXPECT_EQ(runtime->refresh.results[off.id], "通知检查完成");
    EXPECT_TRUE(runtime->refresh.errors.empty());
  }
  EXPECT_EQ(titles(chat.id), "chat,chat again");
  for (const auto& other : {second, off, near}) EXPECT_EQ(titles(other.id), "") << other.id;
  EXPECT_EQ(collected("matched_items"), Value(2));
  EXPECT_EQ(collected("set_aside"), Value(0));
  EXPECT_EQ(collected("cursor"), Value(kNow + 7)) << "unmatched notifications move the cursor too";
  Value origins = Value::object();
  origins["com.example.chat"] = 2;
  origins["com.example.mail"] = 1;
  origins["com.example.off"] = 1;
  origins["unknown"] = 3;
  EXPECT_EQ(collected("origins"), origins);
  // The counts add up: 2 + 1 + 1 + 3 are the seven notifications read, of which two found a
  // source.
  EXPECT_EQ(collected("database_items"), Value(7));
}

TEST(NotificationOrigins, LabelsAndTheBodyCut) {
  struct Label {
    std::string source, label;
  };
  // A label may have up to 255 characters, and the first row shows the signs allowed beside
  // letters and digits. Anything else becomes unknown, so free text does not get into the record.
  const std::vector<Label> labels = {
      {"com.example.Chat_2-b:x", "com.example.Chat_2-b:x"},
      {std::string(255, 'a'), std::string(255, 'a')},
      {std::string(256, 'a'), "unknown"},
      {"", ""},
      {"a b", "unknown"},
      {"a/b", "unknown"},
      {"应用", "unknown"},
  };
  for (const auto& c : labels) EXPECT_EQ(origin_label(c.source), c.label) << c.source;

  struct Body {
    std::string body, kept;
  };
  const std::string marker(kCutMarker);
  // Up to 9,900 characters a body stays whole. One more, and it is cut to 9,850 with the marker
  // behind it, so the result is not just one character shorter.
  const std::vector<Body> bodies = {
      {std::string(9'900, 'x'), std::string(9'900, 'x')},
      {std::string(9'901, 'x'), std::string(9'850, 'x') + marker},
  };
  std::string wide;
  // The character takes three bytes in UTF-8, so this text has 29,703 bytes. A cut that counted
  // bytes would keep about a third of the expected text.
  for (int i = 0; i < 9'901; ++i) wide += "字";
  std::string wide_kept;
  for (int i = 0; i < 9'850; ++i) wide_kept += "字";
  for (const auto& c : bodies) EXPECT_EQ(cut_body(c.body), c.kept);
  EXPECT_EQ(cut_body(wide), wide_kept + marker) << "characters, not bytes";
  EXPECT_EQ(cut_body(std::string(3'300, 'x') + std::string(6'600, 'x')).size(), 9'900u);
}

TEST_F(NotificationWorkerTest, ALongBodyIsCutAndAtMostSixtyFourLabelsAreCounted) {
  const auto chat = app_source("t-chat", "com.example.chat");
  // These fill the 64 places at kNow + 1 to kNow + 64. The chat notification at kNow + 100 comes
  // after them and so is the one left out of the count.
  for (int i = 0; i < 64; ++i) notify("com.example.app" + std::to_string(i), kNow + 1 + i, "n");
  notify("com.example.chat", kNow + 100, "long", std::string(9'901, 'y'));
  WorkerState state = begin();
  EXPECT_EQ(once(state), PassEnd::done);
  const Value origins = collected("origins");
  ASSERT_TRUE(origins.as_object());
  EXPECT_EQ(origins.as_object()->size(), 64u);
  EXPECT_EQ(origins.find("com.example.chat"), nullptr) << "the 65th application is not counted";
  EXPECT_EQ(titles(chat.id), "long") << "but still handed over";
  auto body = core.db().call_blocking([&](storage::db::Connection& c) {
    return storage::db::query_nullable_text(c, "SELECT json_extract(data,'$.body') FROM events WHERE source_id=?1",
                                            {chat.id});
  });
  ASSERT_TRUE(body && *body);
  // The stored event already holds the cut body, so the cut comes before the intake.
  EXPECT_EQ(**body, std::string(9'850, 'y') + std::string(kCutMarker));
}

TEST_F(NotificationWorkerTest, AStoreFailureOnTheThirdOfFiveStopsTheCursorBeforeIt) {
  const auto chat = app_source("t-chat", "com.example.chat");
  for (int i = 1; i <= 5; ++i) notify("com.example.chat", kNow + 100 * i, "n" + std::to_string(i));
  // Refuses one notification by its title; the others could be stored.
  sql(std::string("CREATE TRIGGER third BEFORE INSERT ON events WHEN json_extract(NEW.data,'$.title')='n3' BEGIN "
                  "SELECT RAISE(ABORT,'") + kDetail + "'); END;");
  WorkerState state = begin();
  EXPECT_EQ(once(state), PassEnd::done);
  // The pass ends at the refused one: "n4" and "n5" are not stored ahead of it, and the cursor
  // stays at "n2", the last one that was kept.
  EXPECT_EQ(titles(chat.id), "n1,n2");
  EXPECT_EQ(meta("notification_cursor"), std::to_string(kNow + 200));
  const Value shown = access("message");
  const std::string* message = shown.as_string();
  ASSERT_TRUE(message);
  EXPECT_TRUE(message->starts_with("通知保存失败，将重试：")) << *message;
  sql("DROP TRIGGER third;");
  // The next pass looks back two seconds from the cursor and so reads "n1" and "n2" again. Each
  // title appears once in the result, so they are not stored twice.
  EXPECT_EQ(once(state), PassEnd::done);
  EXPECT_EQ(titles(chat.id), "n1,n2,n3,n4,n5");
  EXPECT_EQ(meta("notification_cursor"), std::to_string(kNow + 500));
  EXPECT_EQ(access("message"), Value("通知检查完成"));
}

TEST_F(NotificationWorkerTest, SameTimeAsTheRefusedOneTheCursorStopsJustBeforeIt) {
  const auto chat = app_source("t-chat", "com.example.chat");
  notify("com.example.chat", kNow + 100, "n1");
  notify("com.example.chat", kNow + 200, "n2");
  // Shares its time with "n2", which is stored. A cursor at kNow + 200 would count that moment as
  // finished although "n3" is still missing, so it stops one millisecond earlier.
  notify("com.example.chat", kNow + 200, "n3");
  sql("CREATE TRIGGER third BEFORE INSERT ON events WHEN json_extract(NEW.data,'$.title')='n3' BEGIN "
      "SELECT RAISE(ABORT,'full'); END;");
  WorkerState state = begin();
  EXPECT_EQ(once(state), PassEnd::done);
  // The trigger lives in the shared database and would also refuse an "n3" of another test.
  sql("DROP TRIGGER third;");
  EXPECT_EQ(meta("notification_cursor"), std::to_string(kNow + 199));
}

TEST_F(NotificationWorkerTest, APoisonNotificationIsSetAsideButADatabaseOutageNeverIs) {
  const auto chat = app_source("t-chat", "com.example.chat");
  testing::LogCapture log;
  // The intake refuses a blank notification for itself.
  std::vector<n::CapturedNotification> offered = {
      {.id = "db-blank", .source = "com.example.chat", .title = " ", .body = " ", .timestamp = kNow + 100},
      {.id = "db-good", .source = "com.example.chat", .title = "good", .body = "B", .timestamp = kNow + 200},
  };
  // Reads the list by reference, so the test changes what the next pass is offered by assigning to
  // it. The lower bound is ignored, so everything is offered again each time.
  sources.collect = [&offered](std::int64_t) {
    n::NotificationCollection collection;
    collection.items = offered;
    collection.database_read = true;
    return Result<n::NotificationCollection>(std::move(collection));
  };
  WorkerState state = begin();

  // Storage first: the events cannot be written, pass after pass.
  sql(std::string("CREATE TRIGGER no_events BEFORE INSERT ON events BEGIN SELECT RAISE(ABORT,'") + kDetail +
      "'); END;");
  // The braces copy the element before the list is replaced, so reading from the same list is
  // fine.
  offered = {offered[1]};
  // Four passes, one more than the three refusals that set the blank notification aside below: a
  // failing database must not count towards them.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(once(state), PassEnd::done);
    EXPECT_EQ(collected("set_aside"), Value(0));
    EXPECT_EQ(meta("notification_cursor"), std::to_string(kNow));
  }
  sql("DROP TRIGGER no_events;");
  offered = {
      {.id = "db-blank", .source = "com.example.chat", .title = " ", .body = " ", .timestamp = kNow + 100},
      {.id = "db-good", .source = "com.example.chat", .title = "good", .body = "B", .timestamp = kNow + 200},
  };
  // The blank one is the older of the two, so for two passes it holds up the good one behind it
  // and the cursor does not move.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(once(state), PassEnd::done);
    EXPECT_EQ(meta("notification_cursor"), std::to_string(kNow));
    EXPECT_EQ(titles(chat.id), "");
  }
  // The third refusal sets it aside. The good one is stored in the same pass, and the message
  // reports a finished check and no failure.
  EXPECT_EQ(once(state), PassEnd::done);
  EXPECT_EQ(collected("set_aside"), Value(1));
  EXPECT_EQ(titles(chat.id), "good");
  EXPECT_EQ(meta("notification_cursor"), std::to_string(kNow + 200));
  EXPECT_EQ(access("message"), Value("通知检查完成"));
  // Offered again by the look-back, it stays aside without a new refusal.
  EXPECT_EQ(once(state), PassEnd::done);
  // The count is that of the present pass, not a running total: the notification is offered again
  // and passed over again. The log line below stays at one.
  EXPECT_EQ(collected("set_aside"), Value(1));
  EXPECT_EQ(meta("notification_cursor"), std::to_string(kNow + 200));

  const auto lines = log.lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "NOTIFICATION_INGEST_SET_ASIDE id=db-blank"), 1);
  for (const auto& line : lines) {
    EXPECT_EQ(line.find(kDetail), std::string::npos) << line;
    EXPECT_EQ(line.find("VALIDATION"), std::string::npos) << line;
  }
}

TEST_F(NotificationWorkerTest, TheRecordFollowsTheProbeTheSettingAndAReadFailure) {
  const auto chat = app_source("t-chat", "com.example.chat");
  notify("com.example.chat", kNow + 1, "n1", "B");
  // Starts with the header of a binary property list and breaks off two bytes later, so the
  // payload cannot be read.
  db.record({.app_id = std::to_string(apps["com.example.chat"]), .when = std::to_string(kNow + 2),
             .data = std::vector<std::uint8_t>{'b', 'p', 'l', 'i', 's', 't', '0', '0', 1, 2}});
  WorkerState state = begin();

  // Off: the probe's answer and the last collection, no collection.
  core.settings().lock_anyway()->notifications_enabled = false;
  // With the setting off the pass still asks the probe and shows its message, but it does not
  // touch the history.
  EXPECT_EQ(once(state), PassEnd::done);
  EXPECT_EQ(access("message"), Value("通知历史可读取"));
  EXPECT_EQ(access("last_collection"), Value());
  EXPECT_EQ(titles(chat.id), "");

  // On: one collection; the element that did not read is counted.
  core.settings().lock_anyway()->notifications_enabled = true;
  EXPECT_EQ(once(state), PassEnd::done);
  EXPECT_EQ(titles(chat.id), "n1");
  // The unreadable entry is counted and does not fail the pass. Nor does it move the cursor, which
  // is still at kNow + 1 below although this entry lies at kNow + 2.
  EXPECT_EQ(collected("invalid_payloads"), Value(1));

  // The probe cannot run: the fallback record, the last collection kept.
  sources.access = []() -> Value { throw std::runtime_error("probe"); };
  // The probe's exception ends inside the pass, and a fallback record takes the place of its
  // answer.
  EXPECT_EQ(once(state), PassEnd::done);
  EXPECT_EQ(access("status"), Value("error"));
  EXPECT_EQ(access("message"), Value("无法读取通知权限"));
  EXPECT_EQ(collected("cursor"), Value(kNow + 1));

  // Only banners: the database failure is shown.
  sources.access = [] {
    Value record = Value::object();
    record["available"] = true;
    return record;
  };
  // A database that was found but could not be read. Together with available access this gives the
  // status banner_only, and the message names the error.
  sources.collect = [](std::int64_t) {
    n::NotificationCollection collection;
    collection.database_error = "db gone";
    collection.database_found = true;
    return Result<n::NotificationCollection>(std::move(collection));
  };
  EXPECT_EQ(once(state), PassEnd::done);
  EXPECT_EQ(access("message"), Value("通知历史读取失败，当前仅尝试采集可见横幅：db gone"));
  EXPECT_EQ(access("database"), Value(false));
  EXPECT_EQ(access("database_status"), Value("read_error"));
  EXPECT_EQ(access("status"), Value("banner_only"));

  // Only banners and no history database at all (a system that keeps
  // none): the history is not found, which is no read error, and the
  // check of the sources has nothing to report.
  sources.collect = [this](std::int64_t since) {
    // The file does not exist, and accessibility is granted, so banners are the one way left.
    n::CollectSources from{.candidates = [dir = home.path()] { return std::vector{dir / "no-history.db"}; },
                           .accessibility = [] { return true; }};
    from.memory = &memory;
    return n::collect_since(since, from);
  };
  checking({chat.id});
  EXPECT_EQ(once(state), PassEnd::done);
  EXPECT_EQ(access("database"), Value(false));
  EXPECT_EQ(access("database_status"), Value("not_found"));
  EXPECT_EQ(access("status"), Value("banner_only"));
  EXPECT_EQ(access("available"), Value(true));
  EXPECT_EQ(access("message"), Value(std::string(kChecked)));
  {
    auto runtime = core.runtime().lock_anyway();
    EXPECT_EQ(runtime->refresh.results[chat.id], kChecked);
    // A missing history is no error for the check, unlike the failed collection that follows.
    EXPECT_FALSE(runtime->refresh.errors.contains(chat.id));
  }

  // A collection error fails the check of the sources.
  sources.collect = [](std::int64_t) { return Result<n::NotificationCollection>(fail("nothing")); };
  checking({chat.id});
  EXPECT_EQ(once(state), PassEnd::done);
  EXPECT_EQ(access("message"), Value("nothing"));
  // A failed collection leaves the record of the last one in place.
  EXPECT_EQ(collected("cursor"), Value(kNow + 1)) << "unchanged";
  {
    auto runtime = core.runtime().lock_anyway();
    EXPECT_EQ(runtime->refresh.results[chat.id], "nothing");
    EXPECT_TRUE(runtime->refresh.errors.contains(chat.id));
  }

  // The sources changed during the pass: no report, the next pass at once.
  sources.collect = [this](std::int64_t) {
    // Raised while the collection runs, as a change of the sources at that moment would do. The
    // pass then returns again and leaves the check pending, since its result belongs to the old
    // sources.
    core.raise_check_generation();
    return Result<n::NotificationCollection>(n::NotificationCollection{});
  };
  checking({chat.id});
  EXPECT_EQ(once(state), PassEnd::again);
  EXPECT_EQ(core.runtime().lock_anyway()->refresh.pending, std::set<std::string>{chat.id});
  // The runtime state is shared, so the pending source is taken out again for the tests that
  // follow.
  checking({});
}

// Last: it starts every worker of the shared core.
TEST_F(NotificationWorkerTest, OnAStartedCoreANotificationOfAnEnabledApplicationBecomesAJob) {
  const auto chat = app_source("t-chat", "com.example.chat");
  // The workers get neither the fixture's sources nor its timing, so they look for the history
  // under the home directory. It has to point to the fixture's before they start.
  ASSERT_EQ(::setenv("HOME", home.path().c_str(), 1), 0);
  auto workers = app::core::spawn_workers(harness.shared());
  // Uses the real time: these workers run on their own clock, for which a notification at kNow
  // would lie far before the first bound.
  notify("com.example.chat", domain::model::now_ms(), "来自聊天", "晚上七点见。");
  // The result is kept instead of asserted here, so that the workers are aborted even when the
  // notification did not arrive.
  const bool taken = eventually([&] { return titles(chat.id) == "来自聊天"; }, std::chrono::seconds(15));
  for (const auto& worker : workers) worker.abort();
  EXPECT_TRUE(taken);
  auto jobs = core.db().call_blocking([&](storage::db::Connection& c) {
    return storage::db::query_nullable_integer(c, "SELECT COUNT(*) FROM jobs WHERE source_id=?1", {chat.id});
  });
  ASSERT_TRUE(jobs && *jobs);
  // Exactly one: later passes that read the same notification again must not add another job.
  EXPECT_EQ(**jobs, 1);
}

}  // namespace
}  // namespace tovu::app::scheduler::notifications
