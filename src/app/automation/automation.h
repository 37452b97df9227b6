// The automation task: turns the dispatches the automation store accepted
// into program runs, at most two at a time (Core::automation_limit). Each
// pass takes a permit, claims the oldest runnable dispatch
// (Database::claim_dispatch) and hands claim and permit to a dispatch task;
// with nothing to run it pauses, and longer after a failed claim. A
// dispatch runs the rule's program (integrations::automation::run_script)
// raced against a cancellation request of its operation, and records the
// outcome (Database::record_outcome), or the stop (Database::record_stopped)
// when the request came first. A service stop drops the running programs
// and leaves their runs "running" for the start-up recovery.
//
//   app::automation::start_task(core);
#ifndef TOVU_APP_AUTOMATION_AUTOMATION_H_
#define TOVU_APP_AUTOMATION_AUTOMATION_H_

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "base/runtime/limit.h"
#include "base/runtime/runtime.h"

namespace tovu::app::core {
class Core;
}  // namespace tovu::app::core
namespace tovu::storage::db::automation {
struct ClaimedDispatch;
}  // namespace tovu::storage::db::automation

namespace tovu::app::automation {

struct Timing {
  std::chrono::milliseconds idle_pause{250};       // nothing to run
  std::chrono::milliseconds failure_pause{1000};  // the claim failed
  std::chrono::milliseconds watch{200};            // between cancellation checks of a run
};

// The error of a program that ran and did not succeed: "Script exit code:
// Some(N)", or "Script exit code: None" when a signal ended it.
std::string exit_code_error(std::optional<int> code);

// One claimed dispatch to its end; owns the permit until then, also when
// it is dropped.
boost::asio::awaitable<void> dispatch(std::shared_ptr<core::Core> core,
                                      storage::db::automation::ClaimedDispatch claimed,
                                      runtime::Limit::Permit permit, Timing timing = {});

// Pass after pass until the core stops; ending stops its dispatches.
boost::asio::awaitable<void> run(std::shared_ptr<core::Core> core, Timing timing = {});

runtime::TaskHandle start_task(std::shared_ptr<core::Core> core, Timing timing = {});

}  // namespace tovu::app::automation

#endif  // TOVU_APP_AUTOMATION_AUTOMATION_H_
