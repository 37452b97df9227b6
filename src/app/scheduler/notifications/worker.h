// The notification collection worker: every pass follows the setting
// `notifications_enabled` with the native banner capture, probes whether
// the notification history can be read, collects the notifications newer
// than its cursor, hands those of an enabled notification source (matched
// by `bundle_id`) to the intake as events, saves the cursor and publishes
// what it found in the runtime's `notification_access` and as the last
// result of every notification source. When only banners were read, the
// record's `database_status` is "read_error" if a history database exists
// and "not_found" if none does. Passes are 3 s apart, sooner when
// the source workers are woken.
//
//   auto handle = app::scheduler::notifications::start_task(core);
//   auto state = co_await notifications::start(core, timing);   // tests: one pass at a time
//   co_await notifications::pass(core, state, sources, timing);
//
// A notification the intake refuses for itself ("VALIDATION:",
// "IDEMPOTENCY_CONFLICT:") three times is set aside: logged by its id,
// passed by the cursor and counted as `set_aside` in `last_collection`.
#ifndef TOVU_APP_SCHEDULER_NOTIFICATIONS_WORKER_H_
#define TOVU_APP_SCHEDULER_NOTIFICATIONS_WORKER_H_

#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/scheduler/timing.h"
#include "base/error.h"
#include "base/json/value.h"
#include "base/runtime/runtime.h"
#include "platform/notifications/collect.h"

namespace tovu::storage::db {
class Database;
}  // namespace tovu::storage::db
namespace tovu::app::core {
class Core;
}  // namespace tovu::app::core

namespace tovu::app::scheduler::notifications {

inline constexpr std::string_view kCursorKey = "notification_cursor";
inline constexpr std::string_view kEnabledAtKey = "notification_enabled_at";
inline constexpr std::string_view kChecked = "通知检查完成";
inline constexpr std::string_view kProbeFailed = "无法读取通知权限";
inline constexpr std::string_view kCollectFailed = "通知采集任务异常结束";
inline constexpr std::string_view kCutMarker = "\n[通知正文超出长度上限，已截断]";
inline constexpr std::size_t kLongestBody = 9'900;
inline constexpr std::size_t kCutBody = 9'850;
inline constexpr std::size_t kLongestLabel = 255;
inline constexpr std::size_t kMostLabels = 64;
inline constexpr std::int64_t kLookBackMs = 2'000;

// Where a pass reads from (both blocking); unset members are the system's:
// `access_status(15)` and `collect_since`.
struct Sources {
  std::function<json::Value()> access;
  std::function<Result<platform::notifications::NotificationCollection>(std::int64_t)> collect;
};

// What the worker keeps from pass to pass.
struct WorkerState {
  std::int64_t since = 0;
  std::optional<std::int64_t> enabled_at;
  json::Value last_collection;         // null before the first collection
  std::map<std::string, int> refusals;  // intake refusals, by notification id
};

// "notification_enabled_at" as a time in ms; none when absent, unreadable
// or malformed.
boost::asio::awaitable<std::optional<std::int64_t>> enabled_at(const storage::db::Database& db);

// The label a notification's source is counted under in `origins`.
std::string origin_label(std::string_view source);

// The body as handed on: at most 9,900 characters, else the first 9,850
// and the cut marker.
std::string cut_body(std::string_view body);

// The state at the worker's start: since from the cursor (or now), never
// before enabled at.
boost::asio::awaitable<WorkerState> start(std::shared_ptr<core::Core> core, const Timing& timing = {});

// How a pass ended.
enum class PassEnd { done, again, sources_failed };

// One pass without its pause.
boost::asio::awaitable<PassEnd> pass(std::shared_ptr<core::Core> core, WorkerState& state, const Sources& sources,
                                     const Timing& timing = {});

// Pass after pass until the core stops.
boost::asio::awaitable<void> run(std::shared_ptr<core::Core> core, Sources sources = {}, Timing timing = {});
::tovu::runtime::TaskHandle start_task(std::shared_ptr<core::Core> core, Sources sources = {}, Timing timing = {});

}  // namespace tovu::app::scheduler::notifications

#endif  // TOVU_APP_SCHEDULER_NOTIFICATIONS_WORKER_H_
