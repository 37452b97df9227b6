#include "base/runtime/runtime.h"

#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/multiple_exceptions.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/system/system_error.hpp>

#include <cxxabi.h>
#include <fmt/format.h>
#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "base/log.h"
#include "base/runtime/change_signal.h"
#include "base/runtime/thread_role.h"
#include "base/sync/lock_order.h"

namespace tovu::runtime {

namespace asio = boost::asio;
using Clock = std::chrono::steady_clock;

namespace {

using detail::ThreadRole;

void name_this_thread(const std::string& name) {
  pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
}

std::string type_name(const std::type_info& type) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : type.name();
  std::free(demangled);
  return name;
}

// Every log line of the runtime goes through here: it never throws, so a
// line about a failure (written from a completion handler or a catch)
// cannot become a failure of its own. A line that cannot be made is dropped.
template <class MakeLine>
void log_line(log::Level level, MakeLine make_line) noexcept {
  try {
    log::write(level, make_line());
  } catch (...) {
  }
}

// Threads that can be waited for with a bound: those that end in time are
// joined, the others are detached and left to finish on their own.
class ThreadGroup {
 public:
  void start(std::string name, std::move_only_function<void()> body) {
    auto finished = std::make_shared<std::atomic<bool>>(false);
    auto shared = shared_;
    {
      std::lock_guard lock(shared->mutex);
      ++shared->running;
    }
    try {
      std::thread thread([shared, finished, name = std::move(name), body = std::move(body)]() mutable {
        name_this_thread(name);
        body();
        body = nullptr;  // release what the body holds before reporting the end
        finished->store(true);
        std::lock_guard lock(shared->mutex);
        --shared->running;
        shared->ended.notify_all();
      });
      std::lock_guard lock(members_mutex_);
      members_.push_back(Member{std::move(thread), finished});
    } catch (...) {
      std::lock_guard lock(shared->mutex);
      --shared->running;
      throw;
    }
  }

  // True when every thread ended before `deadline`.
  bool wait_until(Clock::time_point deadline) {
    std::unique_lock lock(shared_->mutex);
    return shared_->ended.wait_until(lock, deadline, [&] { return shared_->running == 0; });
  }

  // Joins the threads that ended and detaches the rest.
  void release() {
    std::vector<Member> members;
    {
      std::lock_guard lock(members_mutex_);
      members.swap(members_);
    }
    for (auto& member : members) {
      if (member.finished->load()) {
        member.thread.join();
      } else {
        member.thread.detach();
      }
    }
  }

 private:
  struct Shared {
    std::mutex mutex;
    std::condition_variable ended;
    std::size_t running = 0;
  };
  struct Member {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> finished;
  };

  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
  std::mutex members_mutex_;
  std::vector<Member> members_;
};

// Threads for blocking work, started on demand up to a maximum. Each thread
// keeps the io_context alive, since the work it runs may still resume tasks.
class BlockingPool {
 public:
  BlockingPool(int max_threads, std::shared_ptr<asio::io_context> io, Runtime* runtime)
      : queue_(std::make_shared<Queue>()), io_(std::move(io)), runtime_(runtime) {
    queue_->max_threads = max_threads < 1 ? 1 : max_threads;
  }

  void post(std::move_only_function<void()> job) {
    std::unique_lock lock(queue_->mutex);
    if (queue_->stopping) {
      lock.unlock();
      job = nullptr;  // dropped unrun, outside the lock
      return;
    }
    queue_->jobs.push_back(std::move(job));
    // A woken thread counts as idle until it takes a job, so only while the
    // idle threads outnumber the queued jobs is one of them free for this
    // job; otherwise a new thread starts, up to the maximum.
    if (queue_->idle >= static_cast<int>(queue_->jobs.size())) {
      queue_->work_ready.notify_one();
      return;
    }
    if (queue_->threads >= queue_->max_threads) {
      if (queue_->idle > 0) queue_->work_ready.notify_one();
      return;
    }
    ++queue_->threads;
    lock.unlock();
    try {
      threads_.start("tovu-blocking", [queue = queue_, io = io_, runtime = runtime_] {
        detail::set_thread_role(ThreadRole{runtime, false});
        serve(*queue);
      });
    } catch (const std::system_error& error) {
      // The job stays queued for the threads already running.
      std::lock_guard relock(queue_->mutex);
      --queue_->threads;
      const int code = error.code().value();
      log_line(log::Level::warn,
               [code] { return fmt::format("RUNTIME_BLOCKING_THREAD_UNAVAILABLE error={}", code); });
    }
  }

  // Refuses new work and drops the work not yet started.
  void stop() {
    std::deque<std::move_only_function<void()>> dropped;
    {
      std::lock_guard lock(queue_->mutex);
      queue_->stopping = true;
      dropped.swap(queue_->jobs);
    }
    queue_->work_ready.notify_all();
  }

  ThreadGroup& threads() { return threads_; }

 private:
  struct Queue {
    std::mutex mutex;
    std::condition_variable work_ready;
    std::deque<std::move_only_function<void()>> jobs;
    int max_threads = 1;
    int threads = 0;
    int idle = 0;
    bool stopping = false;
  };

  static void serve(Queue& queue) {
    std::unique_lock lock(queue.mutex);
    for (;;) {
      while (queue.jobs.empty() && !queue.stopping) {
        ++queue.idle;
        queue.work_ready.wait(lock);
        --queue.idle;
      }
      if (queue.jobs.empty()) return;  // stopping
      auto job = std::move(queue.jobs.front());
      queue.jobs.pop_front();
      lock.unlock();
      try {
        job();
      } catch (const std::exception& error) {
        log_line(log::Level::error, [&] {
          return fmt::format("RUNTIME_BLOCKING_WORK_FAILED error={}; detail=redacted",
                             type_name(typeid(error)));
        });
      } catch (...) {
        log_line(log::Level::error,
                 [] { return std::string("RUNTIME_BLOCKING_WORK_FAILED error=unknown; detail=redacted"); });
      }
      job = nullptr;
      lock.lock();
    }
  }

  std::shared_ptr<Queue> queue_;
  std::shared_ptr<asio::io_context> io_;
  Runtime* runtime_;
  ThreadGroup threads_;
};

// The io_context of a runtime that abandoned tasks at shutdown. Their frames
// wait in some channel or signal and may be woken or destroyed at any later
// time; both touch the io_context, so it stays until the process ends.
void keep_until_exit(std::shared_ptr<asio::io_context> io) {
  static std::mutex mutex;
  static auto* const kept = new std::vector<std::shared_ptr<asio::io_context>>();
  std::lock_guard lock(mutex);
  kept->push_back(std::move(io));
}

// The executor of a task with a resume hook: the task's strand, with the
// hook run around every function it executes. Every property is forwarded
// to the strand, and the adapter survives `require` and `prefer`, so timers,
// signals and inner tasks that take the task's executor resume through the
// hook too. Strand and hook sit behind one shared pointer: the adapter then
// fits inside an any_io_executor, which would otherwise put it on the heap
// behind a count that ThreadSanitizer cannot follow (it ends with a fence).
template <class Inner>
class HookedExecutor {
 public:
  HookedExecutor(Inner inner, std::shared_ptr<const ResumeHook> hook)
      : target_(std::make_shared<const Target>(Target{std::move(inner), std::move(hook)})) {}

  template <class Property>
    requires asio::can_query<const Inner&, Property>::value
  decltype(auto) query(const Property& property) const
      noexcept(asio::is_nothrow_query<const Inner&, Property>::value) {
    return asio::query(target_->inner, property);
  }

  template <class Property>
    requires asio::can_require<const Inner&, Property>::value
  auto require(const Property& property) const {
    using Required = std::decay_t<typename asio::require_result<const Inner&, Property>::type>;
    return HookedExecutor<Required>(asio::require(target_->inner, property), target_->hook);
  }

  template <class Property>
    requires asio::can_prefer<const Inner&, Property>::value
  auto prefer(const Property& property) const {
    using Preferred = std::decay_t<typename asio::prefer_result<const Inner&, Property>::type>;
    return HookedExecutor<Preferred>(asio::prefer(target_->inner, property), target_->hook);
  }

  template <class Function>
  void execute(Function&& function) const {
    target_->inner.execute([hook = target_->hook, function = std::forward<Function>(function)]() mutable {
      (*hook)(Resumption(function));
    });
  }

  friend bool operator==(const HookedExecutor& a, const HookedExecutor& b) noexcept {
    return a.target_ == b.target_ || (a.target_->inner == b.target_->inner && a.target_->hook == b.target_->hook);
  }
  friend bool operator!=(const HookedExecutor& a, const HookedExecutor& b) noexcept {
    return !(a == b);
  }

 private:
  struct Target {
    Inner inner;
    std::shared_ptr<const ResumeHook> hook;
  };

  std::shared_ptr<const Target> target_;
};

using Strand = asio::strand<asio::io_context::executor_type>;
static_assert(sizeof(HookedExecutor<Strand>) == sizeof(std::shared_ptr<void>), "fits an any_io_executor");

#if TOVU_LOCK_ORDER_CHECKS
// Gives the task a record of the async locks it holds, current around each
// of its resumptions, outside the task's own hook.
ResumeHook with_held_locks(ResumeHook hook) {
  auto held = std::make_shared<sync::lock_order::TaskLocks>();
  return [held = std::move(held), hook = std::move(hook)](Resumption resumption) {
    sync::lock_order::TaskScope scope(held.get());
    if (hook) {
      hook(resumption);
    } else {
      resumption();
    }
  };
}
#endif

}  // namespace

namespace detail {

struct TaskState {
  TaskState(std::shared_ptr<asio::io_context> context)
      : io(std::move(context)), strand(asio::make_strand(*io)) {}

  // Held for as long as the strand, whose end reaches into the context:
  // declared first, it is destroyed last.
  std::shared_ptr<asio::io_context> io;
  Strand strand;
  asio::cancellation_signal cancel;  // touched only on the strand

  std::mutex mutex;
  std::optional<TaskEnd> end;
  ChangeSignal ended;

  std::optional<TaskEnd> look(std::uint64_t& seen) {
    std::lock_guard lock(mutex);
    if (!end) seen = ended.version();
    return end;
  }

  void finish(TaskEnd how) {
    {
      std::lock_guard lock(mutex);
      if (end) return;
      end = how;
    }
    ended.notify();
  }

  bool finished() {
    std::lock_guard lock(mutex);
    return end.has_value();
  }
};

void throw_aborted() {
  throw boost::system::system_error(asio::error::operation_aborted);
}

}  // namespace detail

struct Runtime::Impl {
  std::shared_ptr<asio::io_context> io;
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
  ThreadGroup workers;
  std::optional<BlockingPool> pool;

  std::mutex tasks_mutex;
  bool accepting = true;
  std::uint64_t last_task_id = 0;
  std::unordered_map<std::uint64_t, std::shared_ptr<detail::TaskState>> tasks;

  std::mutex shutdown_mutex;
  std::optional<bool> shutdown_result;

  void forget(std::uint64_t id) {
    std::lock_guard lock(tasks_mutex);
    tasks.erase(id);
  }
};

namespace {

// The completion of one spawned task. Destroyed without being called (the
// runtime was torn down with the task still queued) it ends the task as
// cancelled, so nobody waits for it forever.
class TaskCompletion {
 public:
  TaskCompletion(std::weak_ptr<Runtime::Impl> runtime, std::shared_ptr<detail::TaskState> state,
                 std::uint64_t id, std::string name)
      : runtime_(std::move(runtime)), state_(std::move(state)), id_(id), name_(std::move(name)) {}
  TaskCompletion(TaskCompletion&&) noexcept = default;
  TaskCompletion& operator=(TaskCompletion&&) = delete;
  ~TaskCompletion() { end(TaskEnd::cancelled); }

  void operator()(std::exception_ptr error) { end(classify(error)); }

 private:
  TaskEnd classify(std::exception_ptr error) const {
    if (!error) return TaskEnd::completed;
    try {
      std::rethrow_exception(error);
    } catch (const boost::system::system_error& failure) {
      if (failure.code() == asio::error::operation_aborted) return TaskEnd::cancelled;
      log_failure(typeid(failure));
    } catch (const asio::multiple_exceptions& both) {
      // A race of two waits stopped while both ran: each ended with the
      // abort, and the first tells how the task ended.
      return classify(both.first_exception());
    } catch (const std::exception& failure) {
      log_failure(typeid(failure));
    } catch (...) {
      log_line(log::Level::error, [&] {
        return fmt::format("TASK_FAILED task={} error=unknown; detail=redacted", name_);
      });
    }
    return TaskEnd::failed;
  }

  void log_failure(const std::type_info& type) const noexcept {
    log_line(log::Level::error, [&] {
      return fmt::format("TASK_FAILED task={} error={}; detail=redacted", name_, type_name(type));
    });
  }

  void end(TaskEnd how) {
    auto state = std::move(state_);
    if (!state) return;
    state->finish(how);
    if (auto runtime = runtime_.lock()) runtime->forget(id_);
  }

  std::weak_ptr<Runtime::Impl> runtime_;
  std::shared_ptr<detail::TaskState> state_;
  std::uint64_t id_;
  std::string name_;
};

// Queues the start of `task` on its strand. Boost's co_spawn starts with a
// dispatch, which on an idle strand runs the coroutine at once inside the
// caller (a task that spawns, with its locks and its resume hook); posted,
// the coroutine and its cancellation slot begin on the strand, ahead of any
// abort posted there later. Destroyed unrun, the start ends the task as
// cancelled through its completion.
template <class Executor>
void start_task(const Executor& executor, asio::awaitable<void> task,
                std::shared_ptr<detail::TaskState> state, TaskCompletion completion) {
  asio::post(executor, [executor, task = std::move(task), state = std::move(state),
                        completion = std::move(completion)]() mutable {
    asio::co_spawn(executor, std::move(task),
                   asio::bind_cancellation_slot(state->cancel.slot(), std::move(completion)));
  });
}

asio::awaitable<TaskEnd> join_task(std::shared_ptr<detail::TaskState> state) {
  if (!state) co_return TaskEnd::cancelled;
  for (;;) {
    std::uint64_t seen = 0;
    if (auto end = state->look(seen)) co_return *end;
    co_await state->ended.wait_changed(seen);
  }
}

}  // namespace

TaskHandle::TaskHandle(std::shared_ptr<detail::TaskState> state) : state_(std::move(state)) {}

void TaskHandle::abort() const {
  if (!state_ || state_->finished()) return;
  // A stopped context runs nothing more; the task has ended or was abandoned.
  if (state_->io->stopped()) return;
  // Weak: a request left queued in a context that never runs again must not
  // keep the task (and with it the context) alive.
  asio::post(state_->strand, [weak = std::weak_ptr<detail::TaskState>(state_)] {
    auto state = weak.lock();
    if (state && !state->finished()) state->cancel.emit(asio::cancellation_type::terminal);
  });
}

bool TaskHandle::is_finished() const { return !state_ || state_->finished(); }

asio::awaitable<TaskEnd> TaskHandle::join() const { return join_task(state_); }

TaskEnd TaskHandle::join_blocking() const {
  detail::refuse_blocking_wait("join_blocking");
  if (!state_) return TaskEnd::cancelled;
  for (;;) {
    std::uint64_t seen = 0;
    if (auto end = state_->look(seen)) return *end;
    state_->ended.wait_changed_blocking(seen);
  }
}

Result<std::unique_ptr<Runtime>> Runtime::create(RuntimeOptions options) {
  if (options.worker_threads < 1) return fail("a runtime needs at least one worker thread");
  auto impl = std::make_shared<Impl>();
  impl->io = std::make_shared<asio::io_context>(options.worker_threads);
  impl->work.emplace(impl->io->get_executor());
  std::unique_ptr<Runtime> runtime(new Runtime(impl));
  impl->pool.emplace(options.max_blocking_threads, impl->io, runtime.get());
  try {
    for (int index = 0; index < options.worker_threads; ++index) {
      impl->workers.start(fmt::format("tovu-worker-{}", index),
                          [io = impl->io, self = runtime.get()] {
                            detail::set_thread_role(ThreadRole{self, true});
                            for (;;) {
                              try {
                                io->run();
                                return;
                              } catch (const std::exception& error) {
                                log_line(log::Level::error, [&] {
                                  return fmt::format("RUNTIME_HANDLER_FAILED error={}; detail=redacted",
                                                     type_name(typeid(error)));
                                });
                              } catch (...) {
                                log_line(log::Level::error, [] {
                                  return std::string("RUNTIME_HANDLER_FAILED error=unknown; detail=redacted");
                                });
                              }
                            }
                          });
    }
  } catch (const std::system_error& error) {
    runtime->shutdown(std::chrono::seconds(1));
    return fail("cannot start the runtime's worker threads", error.code().value());
  }
  return runtime;
}

Runtime::Runtime(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

Runtime::~Runtime() {
  shutdown(std::chrono::seconds(5));
  // Drop the pool's and the workers' bookkeeping before the io_context, whose
  // destruction destroys the handlers of tasks that never ended.
  impl_->pool.reset();
}

asio::any_io_executor Runtime::executor() const { return impl_->io->get_executor(); }

TaskHandle Runtime::spawn(asio::awaitable<void> task, std::string_view name, ResumeHook hook) {
  auto state = std::make_shared<detail::TaskState>(impl_->io);
  std::uint64_t id = 0;
  {
    std::lock_guard lock(impl_->tasks_mutex);
    if (!impl_->accepting) {
      state->finish(TaskEnd::cancelled);
      return TaskHandle(state);
    }
    id = ++impl_->last_task_id;
    impl_->tasks.emplace(id, state);
  }
  TaskCompletion completion(impl_, state, id, std::string(name));
#if TOVU_LOCK_ORDER_CHECKS
  hook = with_held_locks(std::move(hook));
#endif
  if (hook) {
    start_task(HookedExecutor<Strand>(state->strand, std::make_shared<const ResumeHook>(std::move(hook))),
               std::move(task), state, std::move(completion));
  } else {
    start_task(state->strand, std::move(task), state, std::move(completion));
  }
  TaskHandle handle(state);
  // A shutdown that began while the task was being queued may have missed it.
  std::unique_lock lock(impl_->tasks_mutex);
  const bool missed = !impl_->accepting;
  lock.unlock();
  if (missed) handle.abort();
  return handle;
}

void Runtime::post_blocking(std::move_only_function<void()> job) { impl_->pool->post(std::move(job)); }

bool Runtime::shutdown(Clock::duration bound) {
  detail::refuse_blocking_on_worker(*this);  // it would wait for its own thread
  Impl& impl = *impl_;
  std::lock_guard once(impl.shutdown_mutex);
  if (impl.shutdown_result) return *impl.shutdown_result;
  const auto deadline = Clock::now() + bound;

  std::vector<std::shared_ptr<detail::TaskState>> running;
  {
    std::lock_guard lock(impl.tasks_mutex);
    impl.accepting = false;
    for (auto& [id, state] : impl.tasks) running.push_back(state);
  }
  for (auto& state : running) TaskHandle(state).abort();
  impl.pool->stop();
  impl.work.reset();  // the workers return once the cancelled tasks have unwound

  bool clean = impl.workers.wait_until(deadline);
  if (!clean) {
    impl.io->stop();
    impl.workers.wait_until(Clock::now() + std::chrono::milliseconds(200));
  }
  impl.workers.release();
  clean = impl.pool->threads().wait_until(deadline) && clean;
  impl.pool->threads().release();

  // Tasks that never got to their end (they kept waiting after they were
  // cancelled) are abandoned: their joiners are released now.
  std::vector<std::shared_ptr<detail::TaskState>> abandoned;
  {
    std::lock_guard lock(impl.tasks_mutex);
    for (auto& [id, state] : impl.tasks) abandoned.push_back(state);
    impl.tasks.clear();
  }
  for (auto& state : abandoned) state->finish(TaskEnd::cancelled);
  if (!abandoned.empty()) {
    keep_until_exit(impl.io);
    clean = false;
  }

  impl.shutdown_result = clean;
  return clean;
}

Runtime* Runtime::current() { return detail::thread_role().runtime; }

namespace detail {

void refuse_blocking_on_worker(const Runtime& runtime) {
  const ThreadRole role = thread_role();
  if (role.runtime == &runtime && role.worker) {
    log::error("RUNTIME_BLOCK_ON_WORKER; detail=a blocking call on a worker of its own runtime");
    std::abort();
  }
}

std::unique_ptr<Runtime> make_call_runtime() {
  auto runtime = Runtime::create(RuntimeOptions{.worker_threads = 1, .max_blocking_threads = 4});
  if (!runtime) {
    throw std::system_error(runtime.error().os_error, std::generic_category(), runtime.error().message);
  }
  return std::move(*runtime);
}

}  // namespace detail

}  // namespace tovu::runtime
