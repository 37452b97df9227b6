// A started core with its calendar task and its delivery worker: an ICS
// feed on the loopback HTTPS fake sets the next meeting, its pre-meeting
// alert is spoken through the system voice into the null output, and one
// morning briefing is spoken however many ticks follow.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/scheduler/calendar/tick.h"
#include "app/scheduler/delivery/task.h"
#include "app/scheduler/calendar/ics_stamp.h"
#include "app/scheduler/worker_fixture.h"
#include "base/time/civil.h"
#include "integrations/calendar_ics/cache.h"
#include "support/fakes/http_server.h"
#include "support/fakes/test_ca.h"

namespace tovu::app::scheduler::calendar {
namespace {

using namespace std::chrono_literals;
using testing::fakes::Reply;

class CalendarEndToEndTest : public testing::WorkerTest {};

TEST_F(CalendarEndToEndTest, TheFeedSetsTheNextMeetingAndItsAlertAndOneBriefingAreSpoken) {
  const auto ca = testing::fakes::TestCa::create();
  testing::fakes::HttpServer feed(testing::fakes::ServerOptions{ca});
  // Cut to whole seconds so that the exact comparison with the stored start can hold: 1,000,999 ms
  // becomes 1,120,000 ms. Two minutes ahead is already inside the five-minute alert window.
  const std::int64_t start = (domain::model::now_ms() / 1000 + 120) * 1000;
  feed.set_handler([start](const testing::fakes::RecordedRequest&) {
    return Reply::text(200, "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:standup\r\nSUMMARY:Standup\r\nDTSTART:" +
                                testing::ics_stamp(start) + "\r\nDTEND:" + testing::ics_stamp(start + 900'000) +
                                "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
  });
  // A feed cached earlier must not stand in for this one.
  integrations::calendar_ics::clear_cache();
  // Old receipts and the stored briefing day are removed so that neither can hold back the alert
  // or the briefing.
  sql("DELETE FROM receipts WHERE source_id='local-ui'; DELETE FROM meta WHERE key='morning_briefing_day';");
  {
    // The inner block releases the settings lock before the tasks start.
    auto settings = core.settings().lock_anyway();
    settings->calendar_enabled = true;
    settings->calendar_ics_url = feed.base_url() + "/team.ics";
    settings->calendar_pre_meeting_minutes = 5;
    settings->morning_briefing_enabled = true;
  }
  Sources sources;
  sources.ca_pem = ca.ca_pem;
  // The system calendar is denied and empty, so the meeting can only come from the feed.
  sources.system = [] { return SystemCalendar{"denied", {}}; };
  Timing timing;
  // A short pause gives many ticks within the test, which the check for repeats relies on.
  timing.calendar_pause = 100ms;
  auto ticking = start_task(harness.shared(), sources, timing);
  auto speaking = delivery::start_task(harness.shared());

  // Counts only completed jobs delivered as audio, so a job merely queued does not count. A failed
  // query gives 0.
  auto spoken = [&](const std::string& title) {
    auto count = core.db().call_blocking([&](storage::db::Connection& c) {
      return storage::db::query_nullable_integer(
          c, "SELECT COUNT(*) FROM jobs WHERE source_id='local-ui' AND status='completed' AND "
             "json_extract(data,'$.title')=?1 AND json_extract(data,'$.delivery_mode')='audio'",
          {title});
    });
    return count && *count ? **count : 0;
  };
  // Both the calendar task and the delivery worker must have done their part before the count
  // reaches one.
  EXPECT_TRUE(eventually([&] { return spoken("会前提醒 · Standup") == 1; }, 30s));
  EXPECT_TRUE(eventually([&] { return spoken("今日开场简报") == 1; }, 30s));
  {
    auto state = core.runtime().lock_anyway();
    EXPECT_EQ(state->presence.calendar_status, "authorized");
    EXPECT_EQ(state->presence.next_meeting_title, "Standup");
    EXPECT_EQ(state->presence.next_meeting_start_ms, start);
  }
  // About five pauses long, enough for a repeated alert or briefing to show up as a count of two.
  std::this_thread::sleep_for(500ms);  // several more ticks
  EXPECT_EQ(spoken("会前提醒 · Standup"), 1);
  EXPECT_EQ(spoken("今日开场简报"), 1);
  // Both tasks are told to stop before either is joined.
  ticking.abort();
  speaking.abort();
  (void)harness.run(ticking.join());
  (void)harness.run(speaking.join());
  (void)harness.run(core.db().meta_value("drain"));
}

}  // namespace
}  // namespace tovu::app::scheduler::calendar
