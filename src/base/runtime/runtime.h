// The task runtime: worker threads that run coroutines, and a separate pool
// of threads for blocking work.
//
//   auto created = runtime::Runtime::create();      // 2 worker threads
//   if (!created) return fail("Cannot create service runtime");
//   runtime::Runtime& runtime = **created;
//   auto task = runtime.spawn(serve(listener), "control");
//   int n = co_await runtime.spawn_blocking(slow_call);  // inside a task
//   runtime.shutdown(std::chrono::seconds(5));
//
// Every spawned task runs on a strand of its own, so one task never runs on
// two threads at once. `spawn` only queues the task, also from inside a
// task: the new task never runs inside the call. A task that throws is
// logged (base/log) and ends; it never ends the process. `shutdown` refuses
// new tasks, cancels the running ones (each ends at its next suspension
// point), drops blocking work that has not started, and waits for the
// threads up to a bound; threads still busy after that are left behind, so
// shutdown itself never hangs. A handle may outlive its runtime.
//
// `block_on` runs a coroutine to completion from a plain thread (offline
// commands and tests); the form without a runtime makes a one-thread runtime
// for the call.
//
// A task may carry a resume hook, which runs around every resumption of the
// task on whichever worker resumes it (its first start, timers, signals,
// replies, the inner task of `with_timeout`), and only there. The control
// server binds a request's context this way:
//   auto call = std::make_shared<const context::Call>(...);
//   runtime.spawn(serve_request(...), "request", context::resume_hook(call));
// Debug builds run every task through a hook of their own as well, around
// the task's hook: it keeps the ranked async locks the task holds
// (base/sync/lock_order.h).
//
// With g++ 12, give a capturing lambda or a braced aggregate a name before
// the co_await that consumes it: as a temporary of the co_await expression
// the compiler destroys it twice.
//   auto work = [file = std::move(file)] { return read(file); };
//   auto bytes = co_await runtime.spawn_blocking(std::move(work));
#ifndef TOVU_BASE_RUNTIME_RUNTIME_H_
#define TOVU_BASE_RUNTIME_RUNTIME_H_

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

#include "base/error.h"
#include "base/runtime/oneshot.h"
#include "base/runtime/outcome.h"
#include "base/runtime/thread_role.h"

namespace tovu::runtime {

// How a task ended.
enum class TaskEnd {
  completed,  // its coroutine returned
  cancelled,  // aborted, cancelled by shutdown, or never started
  failed,     // an exception escaped it (logged)
};

namespace detail {
struct TaskState;
}  // namespace detail

// One resumption of a task, handed to the task's resume hook.
class Resumption {
 public:
  template <class F>
  explicit Resumption(F& work) : work_(&work), run_([](void* w) { (*static_cast<F*>(w))(); }) {}
  void operator()() const { run_(work_); }

 private:
  void* work_;
  void (*run_)(void*);
};

// Runs around each resumption of a task, on the thread that resumes it: it
// sets up what the task's code reads of its thread, calls the resumption
// exactly once, and undoes the setup before it returns. Must not throw. It
// may be called again, nested, from inside the resumption it runs.
using ResumeHook = std::function<void(Resumption)>;

// A handle of one spawned task; copies refer to the same task.
class TaskHandle {
 public:
  TaskHandle() = default;  // a task that has already ended (cancelled)
  explicit TaskHandle(std::shared_ptr<detail::TaskState> state);

  // Asks the task to stop: it ends with operation_aborted at its next
  // suspension point. Does nothing once it has ended.
  void abort() const;

  bool is_finished() const;
  boost::asio::awaitable<TaskEnd> join() const;
  // Blocks a plain thread (never a runtime worker) until the task ends.
  TaskEnd join_blocking() const;

 private:
  std::shared_ptr<detail::TaskState> state_;
};

struct RuntimeOptions {
  int worker_threads = 2;
  int max_blocking_threads = 32;  // started on demand, kept until shutdown
};

class Runtime {
 public:
  // Starts the worker threads; fails when a thread cannot be started or the
  // options ask for no worker.
  static Result<std::unique_ptr<Runtime>> create(RuntimeOptions options = {});
  ~Runtime();  // shuts down with a bound of 5 s unless already shut down
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // The executor behind every task (for sockets and timers).
  boost::asio::any_io_executor executor() const;

  // Starts `task` detached. The name appears in the log line of a failure;
  // `hook`, when given, runs around every resumption of the task.
  TaskHandle spawn(boost::asio::awaitable<void> task, std::string_view name = "task",
                   ResumeHook hook = {});

  // Runs `work` on the blocking pool and resumes the caller on its own task
  // when it returns. An exception of `work` is rethrown in the caller. If the
  // caller is cancelled the work still runs to its end and its result is
  // dropped; work that never started because the runtime shut down ends the
  // wait with operation_aborted.
  template <class F>
  boost::asio::awaitable<std::invoke_result_t<F&>> spawn_blocking(F work);

  // Queues `job` on the blocking pool without waiting for it; dropped
  // unstarted when the runtime is shut down.
  void post_blocking(std::move_only_function<void()> job);

  // Refuses new tasks, cancels the running ones and waits for every thread up
  // to `bound`. True when everything ended in time. Later calls answer the
  // first call's result. Called from a plain thread, never from a task.
  bool shutdown(std::chrono::steady_clock::duration bound);

  // The runtime whose worker runs the calling thread, or null.
  static Runtime* current();

  struct Impl;

 private:
  explicit Runtime(std::shared_ptr<Impl> impl);

  std::shared_ptr<Impl> impl_;
};

namespace detail {

// Stops the process with a message when called on a worker of `runtime`,
// where shutting down would wait for itself.
void refuse_blocking_on_worker(const Runtime& runtime);

// A one-worker runtime for one `block_on` call.
std::unique_ptr<Runtime> make_call_runtime();

}  // namespace detail

template <class F>
boost::asio::awaitable<std::invoke_result_t<F&>> Runtime::spawn_blocking(F work) {
  using R = std::invoke_result_t<F&>;
  auto [reply, reply_receiver] = make_oneshot<detail::Outcome<R>>();
  post_blocking([work = std::move(work), reply = std::move(reply)]() mutable {
    try {
      if constexpr (std::is_void_v<R>) {
        work();
        reply.send(detail::Outcome<R>(std::in_place_index<0>));
      } else {
        reply.send(detail::Outcome<R>(std::in_place_index<0>, work()));
      }
    } catch (...) {
      reply.send(detail::Outcome<R>(std::in_place_index<1>, std::current_exception()));
    }
  });
  auto outcome = co_await reply_receiver.receive();
  if (!outcome) detail::throw_aborted();
  co_return detail::unwrap<R>(std::move(*outcome));
}

// Runs `task` on `runtime` and blocks the calling plain thread until it ends;
// answers its value or rethrows what it threw (operation_aborted when the
// runtime cancelled it); `hook` as for `spawn`. Never called on a worker of
// any runtime. The outcome lives in state the task shares, since a task
// abandoned at shutdown may still end after this call has returned.
template <class T>
T block_on(Runtime& runtime, boost::asio::awaitable<T> task, ResumeHook hook = {}) {
  detail::refuse_blocking_wait("block_on");
  auto outcome = std::make_shared<std::optional<detail::Outcome<T>>>();
  const TaskEnd end =
      runtime.spawn(detail::run_into_shared(std::move(task), outcome), "block_on", std::move(hook))
          .join_blocking();
  // Only a task that completed is done with the outcome; one abandoned at
  // shutdown may still be writing it.
  if (end != TaskEnd::completed || !*outcome) detail::throw_aborted();
  return detail::unwrap<T>(std::move(**outcome));
}

// The same on a runtime of one worker thread made for this call (throws
// std::system_error when its thread cannot be started).
template <class T>
T block_on(boost::asio::awaitable<T> task) {
  detail::refuse_blocking_wait("block_on");
  auto runtime = detail::make_call_runtime();
  return block_on(*runtime, std::move(task));
}

}  // namespace tovu::runtime

#endif  // TOVU_BASE_RUNTIME_RUNTIME_H_
