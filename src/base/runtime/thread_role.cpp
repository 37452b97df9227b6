/*
 * Keeps one role per thread and aborts the process when a worker announces a blocking wait; a
 * thread whose role was never set passes.
 */
#include "base/runtime/thread_role.h"

#include <cstdlib>
#include <string>

#include "base/log.h"

namespace tovu::runtime::detail {
namespace {

thread_local ThreadRole this_thread_role;

}  // namespace

void set_thread_role(ThreadRole role) noexcept { this_thread_role = role; }

ThreadRole thread_role() noexcept { return this_thread_role; }

void refuse_blocking_wait(std::string_view wait) noexcept {
  if (!this_thread_role.worker) return;
  try {
    log::error("RUNTIME_BLOCKING_WAIT_ON_WORKER wait=" + std::string(wait) +
               "; detail=a blocking wait on a runtime worker");
  } catch (...) {
    // Building the longer line may throw, and an exception leaving this noexcept function would
    // terminate without a log line.
    log::error("RUNTIME_BLOCKING_WAIT_ON_WORKER");
  }
  std::abort();
}

}  // namespace tovu::runtime::detail
