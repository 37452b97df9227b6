// The calendar tick on a started core in the UTC zone, its clock fixed at
// 2026-03-02 09:00, the subscription on the loopback HTTPS fake and the
// system calendar scripted: presence, alerts and their time to live, the
// document cache, refused downloads, stale events, a changed address, the
// blank environment value and one morning briefing a day.
#include "app/scheduler/calendar/tick.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <mutex>

#include "app/scheduler/calendar/ics_stamp.h"
#include "app/scheduler/worker_fixture.h"
#include "base/json/parse.h"
#include "base/time/civil.h"
#include "integrations/calendar_ics/cache.h"
#include "storage/config_file.h"
#include "storage/env_file/store.h"
#include "support/capture.h"
#include "support/fakes/http_server.h"
#include "support/fakes/test_ca.h"

namespace tovu::app::scheduler::calendar {
namespace {

using testing::fakes::Reply;

// No offset is passed, so these are UTC instants, matching the zone the fixture sets.
std::int64_t at(int hour, int minute, int second = 0) {
  return *timefmt::from_civil({{2026, 3, 2}, hour, minute, second, 0});
}

struct Ics {
  std::string uid, title;
  std::int64_t start, end;
};

// Every document also carries the all-day holiday, so n events given here make n + 1 in the
// calendar. The counts expected in the tests include it.
std::string document(const std::vector<Ics>& events) {
  std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n";
  for (const auto& e : events) {
    // The title is written as it stands, so it must hold no comma, semicolon, backslash or line
    // break, which iCalendar text requires to be escaped.
    text += "BEGIN:VEVENT\r\nUID:" + e.uid + "\r\nSUMMARY:" + e.title + "\r\nDTSTART:" + testing::ics_stamp(e.start) +
            "\r\nDTEND:" + testing::ics_stamp(e.end) + "\r\nEND:VEVENT\r\n";
  }
  text += "BEGIN:VEVENT\r\nUID:day\r\nSUMMARY:Holiday\r\nDTSTART;VALUE=DATE:20260302\r\nDTEND;VALUE=DATE:20260303\r\n"
          "END:VEVENT\r\nEND:VCALENDAR\r\n";
  return text;
}

Reply ics(const std::vector<Ics>& events) {
  Reply reply = Reply::text(200, document(events));
  reply.headers = {{"Content-Type", "text/calendar"}};
  return reply;
}

// Runs single ticks against one TickState, so what a tick remembers, such as the last good
// subscription events, carries over to the next run_tick of the same test. Tests steer a tick by
// changing clock, timing, system, the settings or the server's replies beforehand, then look at
// presence, jobs and log lines.
class CalendarTickTest : public testing::WorkerTest {
 protected:
  CalendarTickTest() : ca(testing::fakes::TestCa::create()), server(testing::fakes::ServerOptions{ca}) {
    if (const char* zone = std::getenv("TZ")) saved_zone = zone;
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    // The document cache is not part of TickState, so it has to be emptied here, or a document
    // fetched by an earlier test could still be served.
    integrations::calendar_ics::clear_cache();
    clock = at(9, 0);
    // Reads the member at each call, so assigning to clock moves the time for the next tick.
    timing.clock = [this] { return clock; };
    sources.ca_pem = ca.ca_pem;
    sources.system = [this] { return system; };
    // With the system calendar refused, the subscription is the one source of events unless a test
    // says otherwise.
    system.status = "denied";
    auto settings = core.settings().lock_anyway();
    settings->calendar_enabled = true;
    settings->calendar_ics_url = server.base_url() + "/cal.ics";
    settings->calendar_pre_meeting_minutes = 15;
    settings->morning_briefing_enabled = false;
    settings->salutation = "同学";
    // The tests share one date, so a briefing day left behind would suppress the briefing a later
    // test waits for.
    sql("DELETE FROM receipts WHERE source_id='local-ui'; DELETE FROM meta WHERE key='morning_briefing_day';");
  }
  ~CalendarTickTest() override {
    if (saved_zone) {
      ::setenv("TZ", saved_zone->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }
  Result<void> run_tick() { return harness.run(tick(harness.shared(), state, sources, timing)); }
  // Reads the subscription without a tick around it: neither presence nor jobs change, and the
  // caller sees the error itself instead of a status word.
  Result<std::vector<CalendarEvent>> read(const std::string& address) {
    auto got = harness.run(read_subscription(state, sources, timing, address, clock));
    if (!got) return fail(std::move(got.error()));
    return std::move(got->events);
  }
  // Returns a copy, so the runtime lock is released before the caller looks at it.
  domain::model::presence::Presence presence() { return core.runtime().lock_anyway()->presence; }
  // Fetches the ids as one comma-joined text and loads each job by its id. The query asks for no
  // order, so a job is best looked up by its title.
  std::vector<Job> speak_jobs() {
    std::vector<Job> jobs;
    auto ids = core.db().call_blocking([&](storage::db::Connection& c) {
      return storage::db::query_text(c, "SELECT group_concat(id) FROM jobs WHERE source_id='local-ui'", {});
    });
    // group_concat over no rows yields NULL, which is the inner empty value here.
    if (!ids || !*ids) return jobs;
    std::string list = **ids;
    for (std::size_t start = 0; start <= list.size();) {
      // Without a further comma, find returns npos, and the minimum turns that into the end of the
      // list. For "12,15" the pieces start at 0 and 3; the next start is 6, past the size of 5,
      // which ends the loop.
      const std::size_t comma = std::min(list.find(',', start), list.size());
      jobs.push_back(stored(list.substr(start, comma - start)));
      start = comma + 1;
    }
    return jobs;
  }

  // Members are built in the order declared: the server is constructed from ca, so ca has to stay
  // above it.
  testing::fakes::TestCa ca;
  testing::fakes::HttpServer server;
  std::optional<std::string> saved_zone;
  // Milliseconds since the epoch. It is a plain integer, so the tests change it only while no tick
  // is running.
  std::int64_t clock = 0;
  Timing timing;
  Sources sources;
  SystemCalendar system;
  TickState state;
};

TEST_F(CalendarTickTest, PublishesTheNextMeetingAndAlertsOnceInsideTheLead) {
  // At 09:00 with a lead of 15 minutes, the meeting at 09:10 is 10 minutes away and alerts, while
  // Review is 30 minutes away and does not.
  server.push(ics({{"a", "周会", at(9, 10), at(10, 0)}, {"b", "Review", at(9, 30), at(10, 0)}}));
  system.status = "authorized";
  CalendarEvent same;  // the system calendar holds 周会 too
  // The id differs from the subscription's on purpose: the two entries are joined by title and
  // times, not by id.
  same.id = "sys-a";
  same.title = "周会";
  same.start_ms = at(9, 10);
  same.end_ms = at(10, 0);
  system.read.events = {same};
  system.read.unreadable = 2;
  testing::LogCapture log;
  ASSERT_TRUE(run_tick());
  auto now = presence();
  EXPECT_EQ(now.calendar_status, "authorized");
  EXPECT_FALSE(now.calendar_busy);
  EXPECT_EQ(now.next_meeting_title, "周会");
  EXPECT_EQ(now.next_meeting_start_ms, at(9, 10));
  auto jobs = speak_jobs();
  ASSERT_EQ(jobs.size(), 1u) << "one alert for the meeting both calendars hold; Review is outside the lead";
  EXPECT_EQ(jobs[0].title, "会前提醒 · 周会");
  EXPECT_EQ(jobs[0].priority, "urgent");
  EXPECT_EQ(jobs[0].original_text, "即将开会：「周会」将于 09:10 开始。");
  const auto lines = log.lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "CALENDAR_EVENTS_UNREADABLE count=2"), lines.end());

  // The next tick inside the cache's life downloads nothing and alerts nothing new.
  clock = at(9, 5);
  ASSERT_TRUE(run_tick());
  EXPECT_EQ(server.request_count(), 1u);
  // At 09:05 the meeting is still 5 minutes ahead and inside the lead, so the count stays at 1
  // only because the first alert is not repeated.
  EXPECT_EQ(speak_jobs().size(), 1u);
  const auto request = server.requests().at(0);
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.target, "/cal.ics");
  EXPECT_EQ(request.header("User-Agent"), std::string(kUserAgent));

  // At the start the meeting is on, not next.
  clock = at(9, 10);
  // The start instant already belongs to the meeting, so busy turns on at exactly 09:10 and next
  // moves to the meeting after it.
  ASSERT_TRUE(run_tick());
  EXPECT_TRUE(presence().calendar_busy);
  EXPECT_EQ(presence().next_meeting_title, "Review");
}

// A document whose reading outlasts its budget: the events past it are
// counted as unreadable and logged, the read itself still succeeds.
TEST_F(CalendarTickTest, EventsPastTheReadingBudgetCountAsUnreadable) {
  server.push(ics({{"a", "周会", at(9, 10), at(10, 0)}, {"b", "Review", at(9, 30), at(10, 0)}}));
  // A budget of zero is used up before the first event, so none of them is read.
  timing.calendar_parse = std::chrono::milliseconds(0);
  testing::LogCapture log;
  ASSERT_TRUE(run_tick());
  EXPECT_EQ(presence().calendar_status, "authorized");
  EXPECT_FALSE(presence().next_meeting_title.has_value());
  EXPECT_TRUE(speak_jobs().empty());
  const auto lines = log.lines();
  // Three are counted for two given: the holiday that document() adds is unread as well.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "CALENDAR_ICS_EVENTS_UNREADABLE count=3"), lines.end());

  // With the budget back, the cached document reads whole.
  timing.calendar_parse = std::chrono::seconds(60);
  ASSERT_TRUE(run_tick());
  EXPECT_EQ(presence().next_meeting_title, "周会");
  EXPECT_EQ(server.request_count(), 1u);
}

// A subscription read that ran out of its budget before an earlier
// meeting: the later one the system calendar holds is not named as next,
// while the stored events stand as the fallback; the whole read names the
// earlier one.
TEST_F(CalendarTickTest, AReadCutShortNamesNoLaterMeetingAsNext) {
  server.push(ics({{"a", "周会", at(9, 30), at(10, 0)}}));
  system.status = "authorized";
  CalendarEvent later;
  later.id = "sys-b";
  later.title = "Review";
  later.start_ms = at(11, 0);
  later.end_ms = at(11, 30);
  // This event is read in full, so a plain merge would offer 11:00 as the next meeting although an
  // unread one starts at 09:30.
  system.read.events = {later};
  timing.calendar_parse = std::chrono::milliseconds(0);
  ASSERT_TRUE(run_tick());
  // The cut read still counts as a working source, so the status stays authorized while the next
  // meeting is left unnamed.
  EXPECT_EQ(presence().calendar_status, "authorized");
  EXPECT_FALSE(presence().next_meeting_title.has_value());
  EXPECT_FALSE(presence().next_meeting_start_ms.has_value());

  timing.calendar_parse = std::chrono::seconds(60);
  ASSERT_TRUE(run_tick());
  EXPECT_EQ(presence().next_meeting_title, "周会");
  EXPECT_EQ(presence().next_meeting_start_ms, at(9, 30));
  EXPECT_EQ(server.request_count(), 1u);
}

TEST_F(CalendarTickTest, AlertsLiveUntilTheStartWithinHalfAMinuteAndHalfAnHour) {
  core.settings().lock_anyway()->calendar_pre_meeting_minutes = 60;
  struct Case {
    std::int64_t start;
    std::optional<std::int64_t> ttl;  // none: no alert
  };
  // The time to live is the time left until the start, held between 30 and 1800 seconds. At 09:00,
  // a start 10 seconds away is raised to 30, 31 stays 31, and 45 minutes (2700 seconds) is cut to
  // 1800. The 60-minute lead includes its edge: 10:00:00 alerts and 10:00:01 does not. A meeting
  // starting right now gets no alert.
  const std::vector<Case> cases = {{at(9, 0), std::nullopt},       {at(9, 0, 10), 30},
                                   {at(9, 0, 31), 31},             {at(9, 45), 1800},
                                   {at(10, 0), 1800},              {at(10, 0, 1), std::nullopt}};
  std::vector<Ics> events;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // The row number goes into the title, which is how the jobs are matched to their rows below
    // without relying on their order.
    events.push_back({"e" + std::to_string(i), "M" + std::to_string(i), cases[i].start, cases[i].start + 600'000});
  }
  server.push(ics(events));
  ASSERT_TRUE(run_tick());
  const auto jobs = speak_jobs();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto found = std::find_if(jobs.begin(), jobs.end(),
                                    [&](const Job& job) { return job.title == "会前提醒 · M" + std::to_string(i); });
    EXPECT_EQ(found != jobs.end(), cases[i].ttl.has_value()) << i;
    if (found == jobs.end() || !cases[i].ttl) continue;
    ASSERT_TRUE(found->expires_at.has_value());
    // Both job times are in milliseconds, the table's in seconds.
    EXPECT_EQ(*found->expires_at - found->created_at, *cases[i].ttl * 1000) << i;
  }
  core.settings().lock_anyway()->calendar_pre_meeting_minutes = 0;
  // Five seconds later the last row, at 10:00:01, is 59 minutes 56 seconds away. The former lead
  // of 60 would now alert for it, so an unchanged count shows that 0 turns alerts off.
  clock = at(9, 0, 5);
  ASSERT_TRUE(run_tick());
  EXPECT_EQ(speak_jobs().size(), jobs.size()) << "no alerts at all with a lead of 0";
}

TEST_F(CalendarTickTest, RefusedDownloadsNameTheirCause) {
  // One byte more than 4 MiB (4 * 1,048,576 = 4,194,304), the smallest body past the limit.
  const std::string big(4'194'305, 'x');
  Reply chunked = Reply::text(200, big);
  // A chunked reply announces no length, so the limit can only be noticed while the body arrives.
  chunked.chunked = true;
  Reply announced;
  // Announces 5 MiB but carries only a few bytes, so the too-large error has to come from the
  // header, not from counting the body.
  announced.raw = "HTTP/1.1 200 OK\r\nContent-Length: 5242880\r\nContent-Type: text/calendar\r\n\r\nBEGIN:VCALENDAR\r\n";
  Reply moved = Reply::text(301);
  moved.headers = {{"Location", server.base_url() + "/elsewhere.ics"}};
  struct Case {
    std::string name;
    Reply reply;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"redirect", moved, std::string(kRedirected)},
      {"not found", Reply::text(404), "日历订阅返回状态码 404"},
      {"announced 5 MiB", announced, std::string(kTooLarge)},
      {"chunked past 4 MiB", chunked, std::string(kTooLarge)},
      {"not a calendar", Reply::text(200, "<html></html>"), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server.push(c.reply);
    auto got = read(server.base_url() + "/cal.ics");
    ASSERT_FALSE(got.has_value());
    // A row without an error text only requires that the read fails.
    if (!c.error.empty()) {
      EXPECT_EQ(got.error().message, c.error);
    }
  }
  // Nothing is expected to listen on port 1, so the connection itself fails. This read does not
  // reach the fake server and is not in its request count.
  auto unreachable = read("https://127.0.0.1:1/cal.ics");
  ASSERT_FALSE(unreachable.has_value());
  EXPECT_EQ(unreachable.error().message, kUnreachable);
  // Nothing failed was cached: the next read downloads again.
  server.push(ics({{"a", "周会", at(9, 10), at(10, 0)}}));
  auto good = read(server.base_url() + "/cal.ics");
  ASSERT_TRUE(good.has_value()) << good.error().message;
  EXPECT_EQ(good->size(), 2u);
  // One request for each of the five rows plus the good read makes 6. A followed redirect would
  // have added another.
  EXPECT_EQ(server.request_count(), cases.size() + 1);
}

TEST_F(CalendarTickTest, ADownloadPastItsLimitEndsWithItsLine) {
  Reply never;
  never.stall = true;
  server.push(never);
  // The stalled reply never completes, so this limit is what ends the download.
  timing.calendar_fetch = std::chrono::milliseconds(300);
  testing::LogCapture log;
  // A failed subscription does not fail the tick: it shows as the status word and a log line.
  ASSERT_TRUE(run_tick());
  EXPECT_EQ(presence().calendar_status, "error");
  const auto lines = log.lines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.starts_with("CALENDAR_ICS_FETCH_FAILED category="); }),
            1);
  // The server notices the closed connection a little after the tick returns, hence the wait.
  EXPECT_TRUE(eventually([&] { return server.in_flight() == 0; })) << "the download was ended";
}

TEST_F(CalendarTickTest, TheCacheIsUsedWhileFreshAndEmptiedByAClear) {
  // One reply for each download expected: the first read, the read after the clear, and the read
  // with no cache life.
  for (int i = 0; i < 3; ++i) server.push(ics({{"a", "周会", at(9, 10), at(10, 0)}}));
  const std::string address = server.base_url() + "/cal.ics";
  ASSERT_TRUE(read(address));
  ASSERT_TRUE(read(address));
  EXPECT_EQ(server.request_count(), 1u);
  integrations::calendar_ics::clear_cache();
  ASSERT_TRUE(read(address));
  EXPECT_EQ(server.request_count(), 2u);
  // With a life of zero, even the document stored a moment ago is too old to be served.
  timing.calendar_cache = std::chrono::seconds(0);
  ASSERT_TRUE(read(address));
  EXPECT_EQ(server.request_count(), 3u);
}

TEST_F(CalendarTickTest, AFailingSubscriptionFallsBackToItsEventsNotYetEnded) {
  server.push(ics({{"a", "周会", at(9, 10), at(9, 40)}, {"b", "Review", at(10, 0), at(11, 0)}}));
  ASSERT_TRUE(run_tick());
  EXPECT_EQ(presence().calendar_status, "authorized");
  testing::LogCapture log;
  // Failures are not cached, so each tick after the clear asks the server again and takes one of
  // these.
  for (int i = 0; i < 3; ++i) server.push(Reply::text(500));
  // 09:12 lies inside the first meeting (09:10 to 09:40), so once the download fails, only the
  // stored events can make presence busy.
  clock = at(9, 12);
  ASSERT_TRUE(run_tick());  // still served from the cache
  EXPECT_EQ(server.request_count(), 1u);
  integrations::calendar_ics::clear_cache();
  ASSERT_TRUE(run_tick());
  EXPECT_EQ(presence().calendar_status, "error");
  EXPECT_TRUE(presence().calendar_busy) << "the stale meeting is on";
  EXPECT_EQ(presence().next_meeting_title, "Review");
  // The first meeting ended at 09:40 and must go. Review is 5 minutes away, inside the new lead of
  // 10, so it can alert from stored events alone.
  clock = at(9, 55);
  core.settings().lock_anyway()->calendar_pre_meeting_minutes = 10;
  ASSERT_TRUE(run_tick());
  EXPECT_FALSE(presence().calendar_busy);
  EXPECT_EQ(std::count_if(state.ics_events.begin(), state.ics_events.end(),
                          [](const CalendarEvent& e) { return e.title == "周会"; }),
            0)
      << "the ended meeting is dropped";
  EXPECT_EQ(state.ics_events.size(), 2u) << "Review and the holiday stay";
  EXPECT_EQ(speak_jobs().back().title, "会前提醒 · Review") << "stale events still alert";
  const auto lines = log.lines();
  EXPECT_GE(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.starts_with("CALENDAR_ICS_FETCH_FAILED category="); }),
            2);
  // The read error's text holds this word along with the HTTP status code. The log line must carry
  // a category instead of that text.
  for (const auto& line : lines) EXPECT_EQ(line.find("状态码"), std::string::npos) << line;

  // Another address drops the old address's events.
  core.settings().lock_anyway()->calendar_ics_url = server.base_url() + "/other.ics";
  server.push(Reply::text(500));
  ASSERT_TRUE(run_tick());
  // Stored events serve as a fallback only for the address they came from; otherwise a failing new
  // calendar would go on showing the old one's meetings.
  EXPECT_TRUE(state.ics_events.empty());
  EXPECT_EQ(presence().next_meeting_title, std::nullopt);
}

// The running task with pauses and a download limit far beyond the test,
// so that only wake-ups move it; the address is changed as the secret
// action changes it: the environment value, the cache cleared, the workers
// woken, then the credentials' change announced (from any thread).
class CalendarChangeTest : public CalendarTickTest {
 protected:
  CalendarChangeTest() {
    timing.calendar_pause = std::chrono::hours(1);
    timing.calendar_fetch = std::chrono::hours(1);
  }
  ~CalendarChangeTest() override {
    std::lock_guard lock(undo_mutex);
    // The changes stack on one variable, so they are undone newest first, each undo meeting the
    // value its own change left. This runs before the base destructor, while core is still there.
    for (auto it = undos.rbegin(); it != undos.rend(); ++it) (void)core.db().config_files()->env()->undo(*it);
  }
  void change_address(const std::string& address) {
    {
      std::lock_guard lock(undo_mutex);
      // The environment value takes precedence over calendar_ics_url in the settings, so changing
      // it is enough to replace the address.
      auto changed = core.db().config_files()->env()->compare_change_with_undo(kUrlVariable, std::nullopt, address);
      ASSERT_TRUE(changed) << changed.error().message;
      undos.push_back(std::move(*changed));
    }
    // The new value is in place before the cache is cleared and the workers are woken, so a worker
    // that wakes at once already finds the new address. The mutex is released by then.
    integrations::calendar_ics::clear_cache();
    core.wake_source_workers();
    core.credentials_changed(true);
  }
  void stop(::tovu::runtime::TaskHandle& ticking) {
    // Joining after the abort waits until the task has ended. The hooks and clocks below refer to
    // locals of the test, which must not go away while a tick can still call them.
    ticking.abort();
    (void)harness.run(ticking.join());
  }

  // change_address is also called from the fake server's handlers and from the system calendar
  // hook, not just from the test's own thread.
  std::mutex undo_mutex;
  std::vector<storage::env_file::EnvUndo> undos;  // GUARDED_BY(undo_mutex), in the order made
};

TEST_F(CalendarChangeTest, TheReadOfAReplacedAddressIsGivenUpForTheNewOne) {
  server.set_handler([](const testing::fakes::RecordedRequest& request) {
    if (request.target == "/old.ics") {
      Reply never;
      never.stall = true;
      return never;
    }
    return ics({{"n", "Planning", at(9, 30), at(10, 0)}});
  });
  core.settings().lock_anyway()->calendar_ics_url = server.base_url() + "/old.ics";
  auto ticking = start_task(harness.shared(), sources, timing);
  // Waiting here makes sure the change lands in the middle of the download, not before it has
  // begun.
  ASSERT_TRUE(server.wait_for_in_flight(1)) << "the first tick's download is under way";
  change_address(server.base_url() + "/new.ics");
  EXPECT_TRUE(eventually([&] { return presence().next_meeting_title == std::optional<std::string>("Planning"); }))
      << "the new calendar waits for the old address's download";
  EXPECT_TRUE(eventually([&] { return server.in_flight() == 0; })) << "the old download is left";
  EXPECT_EQ(presence().calendar_status, "authorized");
  stop(ticking);
}

TEST_F(CalendarChangeTest, AWakeUpThatLeavesTheAddressAloneLetsTheReadFinish) {
  testing::fakes::Gate gate;
  // The copies of the gate share one state, so opening the local one releases the held reply.
  server.set_handler([gate](const testing::fakes::RecordedRequest&) {
    Reply reply = ics({{"a", "周会", at(9, 10), at(10, 0)}});
    reply.hold = gate;
    return reply;
  });
  change_address(server.base_url() + "/cal.ics");
  auto ticking = start_task(harness.shared(), sources, timing);
  ASSERT_TRUE(server.wait_for_in_flight(1));
  // The wake-up comes while the reply is held and the address still reads the same, so the task
  // must keep this download instead of starting another.
  core.wake_source_workers();  // another credential changed
  gate.open();
  EXPECT_TRUE(eventually([&] { return presence().next_meeting_title == std::optional<std::string>("周会"); }));
  EXPECT_EQ(server.request_count(), 1u) << "the download went on, nothing was fetched twice";
  stop(ticking);
}

// A change of the address is read at once wherever it lands in a tick:
// while the system calendar is read (before the address is), while the old
// address downloads (its read then finishing), and as a replaced address's
// read is given up (a second change then).
TEST_F(CalendarChangeTest, EveryChangeIsReadAtOnceWhereverItLandsInATick) {
  enum class Point { before_the_address, during_the_download, as_the_read_is_given_up };
  const std::vector<std::pair<std::string, Point>> cases = {{"before", Point::before_the_address},
                                                            {"during", Point::during_the_download},
                                                            {"giving-up", Point::as_the_read_is_given_up}};
  for (const auto& [name, point] : cases) {
    SCOPED_TRACE(name);
    // Both path and title carry the row's name. Presence survives from one row to the next, so a
    // shared title would let the previous row's result satisfy the wait below.
    const std::string base = server.base_url() + "/" + name;
    const std::string title = "Planning " + name;
    server.set_handler([this, base, title, point](const testing::fakes::RecordedRequest& request) {
      if (request.target.ends_with("/old.ics")) {
        if (point == Point::during_the_download) {
          // Called from inside the handler, so the tick is still waiting for this very reply. The
          // old document is then served in full, and the task must go on to the new address
          // without waiting out its one-hour pause.
          change_address(base + "/new.ics");
          return ics({{"o", "Old", at(9, 30), at(10, 0)}});
        }
        Reply held;
        held.stall = true;
        // on_left fires when the client drops the stalled download. For this row the chain is:
        // old.ics stalls, the test changes to new.ics, leaving old.ics triggers the change to
        // last.ics, and last.ics alone serves the expected title.
        if (point == Point::as_the_read_is_given_up) held.on_left = [this, base] { change_address(base + "/last.ics"); };
        return held;
      }
      // Stalls as well, so a task that missed the second change would hang here and never show the
      // title.
      if (point == Point::as_the_read_is_given_up && request.target.ends_with("/new.ics")) {
        Reply held;
        held.stall = true;
        return held;
      }
      return ics({{"n", title, at(9, 30), at(10, 0)}});
    });
    change_address(base + "/old.ics");
    std::atomic<bool> first_read{true};
    Sources hooked = sources;
    hooked.system = [this, base, point, &first_read] {
      // The exchange lets only the first reading change the address; otherwise every tick would
      // announce a change and wake the task again.
      if (point == Point::before_the_address && first_read.exchange(false)) change_address(base + "/new.ics");
      return system;
    };
    auto ticking = start_task(harness.shared(), hooked, timing);
    if (point == Point::as_the_read_is_given_up) {
      // This row needs its first change from here, once old.ics is under way. The other two make
      // theirs from the hook or the handler.
      ASSERT_TRUE(server.wait_for_in_flight(1));
      change_address(base + "/new.ics");
    }
    EXPECT_TRUE(eventually([&] { return presence().next_meeting_title == std::optional<std::string>(title); }))
        << "shown: " << presence().next_meeting_title.value_or("none");
    EXPECT_TRUE(eventually([&] { return server.in_flight() == 0; })) << "no download of a replaced address is left";
    stop(ticking);
  }
}

// A change whose tick reads the wall clock wrong (it is misread, or set
// back and forth while the tick runs) is shown once the clock reads right
// again, not a whole pause later: here the clock is off from the change
// until the new document has been served, so that tick finds the wrong
// day's events, or the meeting under way.
TEST_F(CalendarChangeTest, AChangeReadAtAWrongTimeIsReadAgainOnceTheClockIsRight) {
  const std::int64_t minute = 60'000;
  const std::int64_t day = 1440 * minute;
  // Against the true 09:00, the first two offsets put the tick on another day. The third makes it
  // 09:35, inside the meeting of 09:30 to 10:00, so that tick would see busy and no next meeting.
  const std::vector<std::pair<std::string, std::int64_t>> cases = {{"half a year behind", -182 * day},
                                                                   {"a day ahead", day},
                                                                   {"inside the meeting", 35 * minute}};
  // Atomic because the test, the server's handler and the running task all use it.
  std::atomic<std::int64_t> error{0};
  timing.clock = [this, &error] { return clock + error.load(); };
  // Each document names its one meeting after its own path.
  server.set_handler([&error](const testing::fakes::RecordedRequest& request) {
    // The clock is put right when the new document is requested, so the tick that asked for it
    // began with the wrong time.
    if (request.target.ends_with("/new.ics")) error = 0;
    return ics({{"n", request.target, at(9, 30), at(10, 0)}});
  });
  for (const auto& [name, off_by] : cases) {
    SCOPED_TRACE(name);
    // The offset keeps paths apart between rows, as in "/2100000/new.ics" for 35 minutes. The path
    // is also the title, so a result left from an earlier row cannot pass for this one.
    const std::string folder = "/" + std::to_string(off_by);
    change_address(server.base_url() + folder + "/first.ics");
    auto ticking = start_task(harness.shared(), sources, timing);
    // The first tick has to finish with the right clock, so that the error set below affects only
    // what follows the change.
    ASSERT_TRUE(eventually([&] { return presence().next_meeting_title == folder + "/first.ics"; }));

    error = off_by;
    change_address(server.base_url() + folder + "/new.ics");
    EXPECT_TRUE(eventually([&] { return presence().next_meeting_title == folder + "/new.ics"; }))
        << "shown: " << presence().next_meeting_title.value_or("none");
    EXPECT_FALSE(presence().calendar_busy);
    EXPECT_EQ(presence().calendar_status, "authorized");
    stop(ticking);
  }
}

TEST_F(CalendarTickTest, StatusWordsFollowTheSources) {
  struct Case {
    bool enabled;
    std::string address, system;
    std::string status;
  };
  // With an address that cannot be read, an authorized system calendar still gives authorized,
  // because one working source is enough. If the system calendar is refused too, the failed
  // subscription decides and the status is error, which also holds for an address that is no URL.
  const std::vector<Case> cases = {{false, "", "authorized", "disabled"},
                                   {true, "", "unsupported", "not_configured"},
                                   {true, "", "denied", "denied"},
                                   {true, "", "authorized", "authorized"},
                                   {true, "https://127.0.0.1:1/x.ics", "authorized", "authorized"},
                                   {true, "https://127.0.0.1:1/x.ics", "restricted", "error"},
                                   {true, "not a url", "denied", "error"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    {
      // The inner block releases the settings lock before the tick runs, which reads the same
      // settings.
      auto settings = core.settings().lock_anyway();
      settings->calendar_enabled = c.enabled;
      settings->calendar_ics_url = c.address;
    }
    system.status = c.system;
    ASSERT_TRUE(run_tick());
    EXPECT_EQ(presence().calendar_status, c.status);
  }
  EXPECT_FALSE(presence().calendar_busy);
}

TEST_F(CalendarTickTest, OneBriefingADayOnceNothingHoldsIt) {
  core.settings().lock_anyway()->morning_briefing_enabled = true;
  // With the calendar off, the briefing leaves out the calendar sentence and speaks only of
  // messages.
  core.settings().lock_anyway()->calendar_enabled = false;
  core.runtime().lock_anyway()->presence.locked = true;
  ASSERT_TRUE(run_tick());
  EXPECT_TRUE(speak_jobs().empty()) << "held while the screen is locked";
  // The day must stay unmarked while the briefing is held, or unlocking the screen would bring
  // none that day.
  EXPECT_EQ(harness.run(core.db().meta_value("morning_briefing_day")).value_or(std::nullopt), std::nullopt);
  core.runtime().lock_anyway()->presence.locked = false;
  ASSERT_TRUE(run_tick());
  // The second tick finds the day marked and must add nothing.
  ASSERT_TRUE(run_tick());
  auto jobs = speak_jobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].title, "今日开场简报");
  EXPECT_EQ(jobs[0].original_text, "早上好，同学。当前没有未处理消息。");
  EXPECT_EQ(harness.run(core.db().meta_value("morning_briefing_day")).value_or(std::nullopt), "2026-03-02");

  // The next day, in English, with the calendar read.
  clock = at(9, 0) + 86'400'000;
  {
    auto settings = core.settings().lock_anyway();
    settings->output_language = "en";
    settings->calendar_enabled = true;
  }
  // The document still holds the all-day holiday. The text calls the calendar clear all the same,
  // since all-day events are not counted as upcoming meetings.
  server.push(ics({}));
  ASSERT_TRUE(run_tick());
  jobs = speak_jobs();
  ASSERT_EQ(jobs.size(), 2u);
  const auto english = std::find_if(jobs.begin(), jobs.end(), [](const Job& j) { return j.title == "Daily Briefing"; });
  ASSERT_NE(english, jobs.end());
  // Only the beginning is compared, because a sentence on pending items may follow it.
  EXPECT_TRUE(english->original_text.starts_with("Good morning. Your calendar is clear for the rest of today."))
      << english->original_text;
}

TEST_F(CalendarTickTest, TheBriefingDayIsMarkedOnlyOnceTheBriefingExists) {
  core.settings().lock_anyway()->morning_briefing_enabled = true;
  core.settings().lock_anyway()->calendar_enabled = false;
  auto day = [&] { return harness.run(core.db().meta_value("morning_briefing_day")).value_or(std::nullopt); };
  // The trigger makes every insert into jobs fail, so the briefing cannot be stored. The tick
  // itself still succeeds, and the next one can try again.
  sql("CREATE TRIGGER no_jobs BEFORE INSERT ON jobs BEGIN SELECT RAISE(ABORT,'database or disk is full'); END;");
  ASSERT_TRUE(run_tick());
  EXPECT_EQ(day(), std::nullopt) << "a failed intake leaves the day open";
  sql("DROP TRIGGER no_jobs;");

  // Another item under the day's key: the briefing conflicts, and the day counts as briefed.
  auto local = harness.run(core.db().source("local-ui"));
  ASSERT_TRUE(local && *local);
  domain::model::jobs::Incoming other;
  other.text = "另一条";
  // Uses the same key the briefing takes for this day, but with other content. The key stays
  // taken, so if the day were left open, each later tick would run into the same conflict.
  ASSERT_TRUE(harness.run(core.ingest(**local, other, "speak", std::string("morning_briefing:2026-03-02"))));
  ASSERT_TRUE(run_tick());
  EXPECT_EQ(day(), "2026-03-02");
}

// Runs last: the environment file keeps the blank value it writes.
TEST_F(CalendarTickTest, ABlankValueInTheEnvironmentFileTurnsTheSubscriptionOff) {
  auto env = core.db().config_files()->env();
  ASSERT_TRUE(env);
  // The settings still hold the server's address. The value written here overrides it, so the tick
  // must not fall back to the settings.
  auto undo = env->compare_change_with_undo(kUrlVariable, std::nullopt, std::string());
  ASSERT_TRUE(undo) << undo.error().message;
  server.push(ics({{"a", "周会", at(9, 10), at(10, 0)}}));
  ASSERT_TRUE(run_tick());
  EXPECT_EQ(server.request_count(), 0u);
  // With the subscription off, the system calendar's own status is what shows.
  EXPECT_EQ(presence().calendar_status, "denied");
  // Undoing the change lets the address from the settings apply again, and the next tick sends the
  // first request.
  ASSERT_TRUE(env->undo(*undo));
  ASSERT_TRUE(run_tick());
  EXPECT_EQ(server.request_count(), 1u);
}

}  // namespace
}  // namespace tovu::app::scheduler::calendar
