// The calendar task: a tick at start and then 30 s after each tick (or
// when a calendar settings change or the source workers' wake-up cuts the
// pause short). A tick reads today's events from the system calendar and
// the ICS subscription (downloaded at most every five minutes, kept as a
// fallback while it fails), publishes whether a meeting is on and which
// comes next into presence, queues the pre-meeting alerts and, once per
// local date when nothing holds delivery, the morning briefing. When the
// subscription's reading ran out of its budget, presence names a next
// meeting only if no event left unread may start before it. A
// subscription read whose address is replaced while it runs is given up
// (presence keeps the last tick's calendar) and the next tick starts at once.
// A tick goes by one reading of the wall clock; when the clock, read again
// as the tick ends, has not moved with the steady clock since (it was set,
// or that reading was wrong), the next tick comes within 250 ms.
//
//   auto handle = app::scheduler::calendar::start_task(core);
//   calendar::TickState state;                          // tests: one tick at a time
//   auto done = co_await calendar::tick(core, state, sources, timing);
#ifndef TOVU_APP_SCHEDULER_CALENDAR_TICK_H_
#define TOVU_APP_SCHEDULER_CALENDAR_TICK_H_

#include <boost/asio/awaitable.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/scheduler/calendar/texts.h"
#include "app/scheduler/timing.h"
#include "base/error.h"
#include "base/runtime/runtime.h"
#include "integrations/calendar_ics/ics.h"
#include "integrations/services/http/client.h"
#include "platform/native/capabilities.h"

namespace tovu::app::core {
class Core;
}  // namespace tovu::app::core

namespace tovu::app::scheduler::calendar {

inline constexpr std::string_view kUrlVariable = "TOVU_CALENDAR_ICS_URL";
inline constexpr std::string_view kUrlSecret = "calendar_ics";
inline constexpr std::string_view kUserAgent = "TOVU-Desktop/1.0";
inline constexpr std::size_t kLargestDocument = 4'194'304;
inline constexpr std::string_view kBriefingDayKey = "morning_briefing_day";

inline constexpr std::string_view kClientFailed = "无法初始化日历订阅客户端";
inline constexpr std::string_view kUnreachable = "无法连接日历订阅服务，请检查网络或链接";
inline constexpr std::string_view kRedirected = "日历订阅链接发生重定向，请填写最终的直连 https:// ICS 地址";
inline constexpr std::string_view kTooLarge = "日历订阅文件超过 4MB 上限";
inline constexpr std::string_view kReadFailed = "读取日历订阅内容失败";
inline constexpr std::string_view kSystemReadFailed = "系统日历读取失败";

// The system calendar's status and, when "authorized", today's events.
struct SystemCalendar {
  std::string status;
  platform::native::CalendarRead read;
};

// Where a tick reads from; unset members are the service's own.
struct Sources {
  std::function<SystemCalendar()> system;  // blocking
  std::string ca_pem;                       // trust store of the download; empty: the system's
};

// What one tick hands the next.
struct TickState {
  std::string url_hash;                   // of the last tick's address; empty without one
  std::vector<CalendarEvent> ics_events;  // of the last good subscription read
  std::optional<std::int64_t> ics_unread_from;  // that read's IcsToday::unread_from_ms
  std::optional<WallReading> read_at;     // the clock the last tick went by; none when it read none
  integrations::services::http::ClientHandle client;  // built at the first download
};

// Today's events of the subscription at `address` at `now_ms`: the
// cached document while it is fresh, else a download, validated and
// cached; read within timing.calendar_parse, the events past it counted
// as unreadable.
boost::asio::awaitable<Result<integrations::calendar_ics::IcsToday>> read_subscription(TickState& state, const Sources& sources,
                                                                             const Timing& timing,
                                                                             const std::string& address,
                                                                             std::int64_t now_ms);

// Whether the subscription at `address` (normalised) answers a calendar:
// one download, checked as a tick checks it, without the cache; its
// failure text otherwise.
boost::asio::awaitable<Result<void>> check_subscription(const std::string& address, const Sources& sources,
                                                        const Timing& timing);

boost::asio::awaitable<Result<void>> tick(std::shared_ptr<core::Core> core, TickState& state, const Sources& sources,
                                          const Timing& timing);

// Ends when the core stops.
boost::asio::awaitable<void> task(std::shared_ptr<core::Core> core, Sources sources = {}, Timing timing = {});
::tovu::runtime::TaskHandle start_task(std::shared_ptr<core::Core> core, Sources sources = {}, Timing timing = {});

}  // namespace tovu::app::scheduler::calendar

#endif  // TOVU_APP_SCHEDULER_CALENDAR_TICK_H_
