/*
 * Runs delivery passes in a loop and works out how long to sleep after each. A failed pass or wake
 * query is logged and the loop goes on. Whatever sleep is chosen, a change of the wake version
 * cuts it short, so the delays only bound how late a purely time-based event is noticed.
 */
#include "app/scheduler/delivery/task.h"

#include <algorithm>
#include <string>

#include "app/core/core.h"
#include "app/diagnostics.h"
#include "app/scheduler/pass_reads.h"
#include "base/log.h"
#include "base/runtime/timer.h"
#include "domain/model/clock.h"
#include "storage/db/connection.h"
#include "storage/db/jobs_store.h"

namespace tovu::app::scheduler::delivery {
namespace {

namespace db = storage::db;
using namespace std::chrono_literals;

}  // namespace

boost::asio::awaitable<Result<std::optional<std::int64_t>>> next_wake_at(const db::Database& database) {
  co_return co_await database.read([](db::Connection& connection) -> Result<std::optional<std::int64_t>> {
    auto ready = db::jobs_store::next_ready_at(connection);
    if (!ready) return std::unexpected(std::move(ready.error()));
    auto reminder = db::jobs_store::next_reminder_at(connection);
    if (!reminder) return std::unexpected(std::move(reminder.error()));
    if (*ready && *reminder) return std::min(**ready, **reminder);
    // At most one of the two is set here; with neither, the answer is empty.
    return *ready ? *ready : *reminder;
  });
}

std::chrono::milliseconds idle_delay(std::optional<std::int64_t> due, std::int64_t now, bool worked) {
  if (!due) return 5000ms;
  // Something due that the pass could not act on waits the full 5 s, so that a blocked job does
  // not make the loop spin.
  if (*due <= now) return worked ? 250ms : 5000ms;
  // With now 1000, a due time of 1040 sleeps 100 ms, 3000 sleeps 2000 ms and 60000 sleeps 5000 ms.
  return std::chrono::milliseconds(std::clamp<std::int64_t>(*due - now, 100, 5000));
}

boost::asio::awaitable<void> task(std::shared_ptr<core::Core> core, PassHooks hooks) {
  // The passes share their store answers, and so do the wake-up reads.
  PassReads reads;
  PassReads wake_reads;
  while (!core->shutting_down()) {
    // Read before the pass: a change announced while it runs then differs from `seen`, and the
    // wait below ends at once instead of missing it.
    const std::uint64_t seen = core->delivery_wake().version();
    bool worked = false;
    if (auto pass = co_await run(core, hooks, reads); pass) {
      worked = *pass;
    } else {
      log::warn("DELIVERY_FAILED category=" + std::string(diagnostics::category(pass.error().message)));
    }
    if (core->shutting_down()) break;
    std::chrono::milliseconds delay = 250ms;
    bool busy = false;
    {
      auto state = core->runtime().lock_anyway();
      busy = state->playback.job_id.has_value() || state->caption_job.has_value();
    }
    if (!busy) {
      const std::int64_t now = domain::model::now_ms();
      std::optional<std::int64_t> due;
      co_await wake_reads.begin(core->db());
      auto next = next_wake_at(core->db());
      auto wake = co_await wake_reads.get(pass_key("wake"), std::move(next));
      co_await wake_reads.end(core->db());
      if (wake) {
        due = *wake;
      } else {
        log::warn("DELIVERY_WAKE_QUERY_FAILED category=" + std::string(diagnostics::category(wake.error().message)));
      }
      const std::optional<std::int64_t> muted_until = core->settings().lock_anyway()->muted_until;
      // A mute that has already ended is ignored; otherwise its past time would count as due after
      // every pass.
      if (muted_until && *muted_until > now) due = due ? std::min(*due, *muted_until) : *muted_until;
      delay = idle_delay(due, now, worked);
    }
    (void)co_await runtime::with_timeout(core->delivery_wake().wait_changed(seen), delay);
  }
}

runtime::TaskHandle start_task(std::shared_ptr<core::Core> core, PassHooks hooks) {
  // Reference and task set are taken before `core` is moved into the coroutine, which then keeps
  // the core alive.
  core::Core& owner = *core;
  auto tasks = owner.tasks();
  return tasks.spawn(task(std::move(core), std::move(hooks)), "delivery");
}

}  // namespace tovu::app::scheduler::delivery
