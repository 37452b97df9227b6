// The next spoken part, synthesised ahead while the current one plays: one
// task per (job, part) finds the part in the audio cache or synthesises
// and caches it, and hands it over through a slot of the core's prefetch
// table; the start of that part awaits the slot instead of synthesising a
// second time. A task that ends without audio publishes a failure
// ("prefetch_cancelled" when it gave up), so a waiter never waits for
// nothing.
//
//   spawn_next_part_prefetch(core, settings, fingerprint, job_id, revision, part);
//   if (auto slot = take_inflight_receiver(*core, job_id, part.key)) audio = co_await await_inflight(slot);
#ifndef TOVU_APP_SCHEDULER_DELIVERY_PREFETCH_H_
#define TOVU_APP_SCHEDULER_DELIVERY_PREFETCH_H_

#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/prefetch_slot.h"
#include "domain/model/jobs/progress.h"
#include "domain/model/settings/settings.h"

namespace tovu::app::core {
class Core;
}

namespace tovu::app::scheduler::delivery::prefetch {

inline constexpr std::string_view kCancelled = "prefetch_cancelled";

std::string prefetch_key(std::string_view job_id, std::string_view part_key);

// Publishes into the slot of one key and frees the key; dropped unpublished,
// it publishes kCancelled.
class InflightGuard {
 public:
  InflightGuard(std::shared_ptr<core::Core> core, std::string key, std::shared_ptr<core::PrefetchSlot> slot);
  InflightGuard(InflightGuard&& other) noexcept = default;
  InflightGuard& operator=(InflightGuard&&) = delete;
  ~InflightGuard();

  void deliver(core::PrefetchSlot::Value value);

 private:
  std::shared_ptr<core::Core> core_;
  std::string key_;
  std::shared_ptr<core::PrefetchSlot> slot_;  // null once delivered
};

// Starts the prefetch of `part` unless one of the same key is in flight.
void spawn_next_part_prefetch(std::shared_ptr<core::Core> core, domain::model::settings::Settings settings,
                              std::string fingerprint, std::string job_id, std::uint64_t revision,
                              domain::model::jobs::SpeechPart part);

// The slot of the part's prefetch in flight, or null.
std::shared_ptr<core::PrefetchSlot> take_inflight_receiver(core::Core& core, std::string_view job_id,
                                                           std::string_view part_key);

// The published audio; none for a failure. No time limit.
boost::asio::awaitable<std::optional<std::vector<std::uint8_t>>> await_inflight(
    std::shared_ptr<core::PrefetchSlot> slot);

}  // namespace tovu::app::scheduler::delivery::prefetch

#endif  // TOVU_APP_SCHEDULER_DELIVERY_PREFETCH_H_
