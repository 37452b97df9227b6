// The presence worker: once a second, or at once when input activity or a
// settings change wakes it, it reads the native state, the permissions and
// the owner's face profile, writes the presence record the delivery gates
// read, arms camera assist, decides whether the user is present, away or
// behind a locked screen, stops speech when the user leaves or the screen
// locks, announces a return as "presence.returned", and starts an
// automatic camera check when one is due.
//
//   auto handle = presence::start_task(core);        // the service's sources
//   presence::PassState carried;                      // tests: one pass at a time
//   co_await presence::pass(core, sources, carried);
#ifndef TOVU_APP_SCHEDULER_PRESENCE_WORKER_H_
#define TOVU_APP_SCHEDULER_PRESENCE_WORKER_H_

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "base/error.h"
#include "base/json/value.h"
#include "base/runtime/runtime.h"
#include "app/scheduler/pass_reads.h"
#include "base/runtime/timer.h"

namespace tovu::app::core {
class Core;
}  // namespace tovu::app::core

namespace tovu::app::scheduler::presence {

inline constexpr std::string_view kReturnedEvent = "presence.returned";

// Where a pass reads from and what it reaches; unset members are the
// service's own (the bridge, the face profile, the clocks).
struct Sources {
  std::function<json::Value()> permissions;  // the permission report
  std::function<json::Value()> snapshot;     // the native state
  std::function<Result<std::uint64_t>()> profile_status;
  std::function<std::int32_t(const char*)> builtin_speaker;  // 1, 0, -1
  std::function<bool(const std::string&)> device_connected;
  std::function<void()> forbid_sms_code_alerts;
  std::function<void()> stop_camera;  // every camera activity
  std::function<std::chrono::steady_clock::time_point()> steady_now;
  std::function<std::int64_t()> wall_now;  // ms
  ::tovu::runtime::Clock::duration pause = std::chrono::seconds(1);
};

// What one pass hands the next.
struct PassState {
  double previous_idle = std::numeric_limits<double>::infinity();
  std::optional<std::chrono::steady_clock::time_point> previous_at;  // unset: the worker's start
  PassReads reads;  // the candidate list of the last pass
};

// What a pass decided (for its caller's tests).
struct PassOutcome {
  bool changed = false;
  bool left = false;
  bool returned = false;
  bool probe_due = false;
};

boost::asio::awaitable<PassOutcome> pass(std::shared_ptr<core::Core> core, const Sources& sources,
                                         PassState& carried);

// The endless loop; ends only by cancellation.
boost::asio::awaitable<void> task(std::shared_ptr<core::Core> core, Sources sources = {});
::tovu::runtime::TaskHandle start_task(std::shared_ptr<core::Core> core, Sources sources = {});

}  // namespace tovu::app::scheduler::presence

#endif  // TOVU_APP_SCHEDULER_PRESENCE_WORKER_H_
