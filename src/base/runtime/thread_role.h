// Which runtime, if any, the calling thread works for, and the refusal of
// blocking waits on a runtime's worker threads (internal to the runtime).
//
// A worker that blocks holds up every task queued behind it, and two
// blocking workers hang the runtime; so every blocking wait of the runtime
// (and of the storage handle) calls `refuse_blocking_wait` first, which
// stops the process with a log line when it runs on a worker.
#ifndef TOVU_BASE_RUNTIME_THREAD_ROLE_H_
#define TOVU_BASE_RUNTIME_THREAD_ROLE_H_

#include <string_view>

namespace tovu::runtime {

class Runtime;

namespace detail {

struct ThreadRole {
  Runtime* runtime = nullptr;
  bool worker = false;  // runs tasks (as opposed to blocking work)
};

void set_thread_role(ThreadRole role) noexcept;
ThreadRole thread_role() noexcept;

// Stops the process, naming `wait`, when the caller is a worker of any runtime.
void refuse_blocking_wait(std::string_view wait) noexcept;

}  // namespace detail
}  // namespace tovu::runtime

#endif  // TOVU_BASE_RUNTIME_THREAD_ROLE_H_
