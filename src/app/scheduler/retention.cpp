#include "app/scheduler/retention.h"

#include <utility>

#include "app/core/core.h"
#include "storage/db/database.h"

namespace tovu::app::scheduler {

namespace {
constexpr std::int64_t kDayMs = 86'400'000;
}  // namespace

std::optional<std::int64_t> retention_cutoff(std::uint32_t days, std::int64_t now) {
  if (days == 0) return std::nullopt;
  return now - static_cast<std::int64_t>(days) * kDayMs;
}

boost::asio::awaitable<void> sweep_once(core::Core& core, const Timing& timing) {
  const std::uint32_t days = core.settings().lock_anyway()->retention_days;
  const std::int64_t now = timing.now();
  const auto cutoff = retention_cutoff(days, now);
  if (!cutoff) co_return;
  (void)co_await core.db().sweep_history(*cutoff, now);
}

boost::asio::awaitable<void> retention_task(std::shared_ptr<core::Core> core, Timing timing) {
  while (!core->shutting_down()) {
    co_await sweep_once(*core, timing);
    co_await runtime::sleep_for(timing.retention_interval);
  }
}

runtime::TaskHandle start_retention_task(std::shared_ptr<core::Core> core, Timing timing) {
  auto tasks = core->tasks();
  return tasks.spawn(retention_task(std::move(core), std::move(timing)), "retention");
}

}  // namespace tovu::app::scheduler
