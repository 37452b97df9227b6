#include "app/automation/automation.h"

#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/multiple_exceptions.hpp>

#include <exception>
#include <utility>
#include <variant>
#include <vector>

#include "app/core/core.h"
#include "base/log.h"
#include "base/runtime/timer.h"
#include "integrations/automation/run_script.h"
#include "storage/db/automation.h"
#include "storage/db/database.h"

namespace tovu::app::automation {

namespace {

using domain::model::jobs::AutomationRun;
using storage::db::automation::ClaimedDispatch;

// The dispatch tasks of one automation task, stopped when it ends.
struct DispatchTasks {
  std::vector<runtime::TaskHandle> handles;

  DispatchTasks() = default;
  DispatchTasks(const DispatchTasks&) = delete;
  DispatchTasks& operator=(const DispatchTasks&) = delete;
  ~DispatchTasks() {
    for (const auto& handle : handles) handle.abort();
  }
  void collect_finished() {
    std::erase_if(handles, [](const runtime::TaskHandle& handle) { return handle.is_finished(); });
  }
};

boost::asio::awaitable<void> record_stopped(const storage::db::Database& db, AutomationRun run) {
  auto recorded = co_await db.record_stopped(std::move(run));
  if (!recorded) log::error("AUTOMATION_CANCELLATION_UNRECORDED; detail=redacted");
}

// The run as the program's answer leaves it.
void apply(AutomationRun& run, Result<integrations::automation::ScriptOutput> ran) {
  if (!ran) {
    run.error = std::move(ran.error().message);
    return;
  }
  run.success = ran->success;
  run.output = std::move(ran->standard_output) + ran->standard_error;
  if (!ran->success) run.error = exit_code_error(ran->code);
}

}  // namespace

std::string exit_code_error(std::optional<int> code) {
  if (!code) return "Script exit code: None";
  return "Script exit code: Some(" + std::to_string(*code) + ")";
}

boost::asio::awaitable<void> dispatch(std::shared_ptr<core::Core> core, ClaimedDispatch claimed,
                                      runtime::Limit::Permit permit, Timing timing) {
  using namespace boost::asio::experimental::awaitable_operators;
  const auto& db = core->db();
  AutomationRun run = std::move(claimed.run);
  // A failed question counts as no request: the program runs.
  auto requested = co_await db.cancel_requested(run.id);
  if (requested && *requested) {
    co_await record_stopped(db, std::move(run));
  } else {
    // The watch is advanced first; the loser is dropped, and a dropped
    // program loses its whole process group.
    auto watching = db.wait_cancel_requested(run.id, timing.watch);
    auto running = integrations::automation::run_script(core->runtime_handle(), std::move(claimed.rule),
                                                        std::move(claimed.payload));
    std::optional<std::variant<std::monostate, Result<integrations::automation::ScriptOutput>>> first;
    try {
      first.emplace(co_await (std::move(watching) || std::move(running)));
    } catch (const boost::asio::multiple_exceptions& both) {
      // Stopped while both ran: both ended with the stop's cancellation,
      // which goes on as itself.
      std::rethrow_exception(both.first_exception());
    }
    if (first->index() == 0) {
      co_await record_stopped(db, std::move(run));
    } else {
      apply(run, std::move(std::get<1>(*first)));
      auto recorded = co_await db.record_outcome(std::move(run));
      if (!recorded) log::error("AUTOMATION_OUTCOME_UNRECORDED; detail=redacted");
    }
  }
  core->changed();
  (void)permit;
}

boost::asio::awaitable<void> run(std::shared_ptr<core::Core> core, Timing timing) {
  DispatchTasks dispatches;
  while (!core->shutting_down()) {
    dispatches.collect_finished();
    std::optional<runtime::Limit::Permit> permit;
    permit.emplace(co_await core->automation_limit().acquire());
    auto claimed = co_await core->db().claim_dispatch();
    if (!claimed) {
      permit.reset();
      log::warn("AUTOMATION_CLAIM_FAILED; detail=redacted");
      co_await runtime::sleep_for(timing.failure_pause);
      continue;
    }
    if (!*claimed) {
      permit.reset();
      co_await runtime::sleep_for(timing.idle_pause);
      continue;
    }
    // Refused once the core's tasks stop: the dispatch is dropped with its
    // permit, and its run stays "running" for the start-up recovery.
    auto task = dispatch(core, std::move(**claimed), std::move(*permit), timing);
    auto tasks = core->tasks();
    dispatches.handles.push_back(tasks.spawn(std::move(task), "automation_dispatch"));
  }
}

runtime::TaskHandle start_task(std::shared_ptr<core::Core> core, Timing timing) {
  auto tasks = core->tasks();
  return tasks.spawn(run(std::move(core), timing), "automation");
}

}  // namespace tovu::app::automation
