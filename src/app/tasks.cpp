#include "app/tasks.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/runtime/change_signal.h"

namespace tovu::app::tasks {

struct BackgroundTasks::State {
  explicit State(runtime::Runtime& runtime_ref) : runtime(runtime_ref) {}

  runtime::Runtime& runtime;
  mutable std::mutex mutex;
  // Abort handles by task id; an empty optional while the task is being
  // started and its handle is not known yet.
  std::unordered_map<std::uint64_t, std::optional<runtime::TaskHandle>> tasks;  // guarded by mutex
  std::uint64_t next_id = 0;                                                    // guarded by mutex
  bool stopping = false;                                                        // guarded by mutex
  runtime::ChangeSignal wake;

  void finished(std::uint64_t id) {
    {
      std::lock_guard lock(mutex);
      tasks.erase(id);
    }
    wake.notify();
  }
};

namespace {

// Owned by the frame of a tracked task: when the frame goes (the work ended,
// failed, was cancelled, or never started), the task leaves the set.
class Completion {
 public:
  Completion(std::shared_ptr<BackgroundTasks::State> state, std::uint64_t id)
      : state_(std::move(state)), id_(id) {}
  Completion(Completion&& other) noexcept : state_(std::move(other.state_)), id_(other.id_) {}
  Completion& operator=(Completion&&) = delete;
  ~Completion() {
    if (state_) state_->finished(id_);
  }

 private:
  std::shared_ptr<BackgroundTasks::State> state_;
  std::uint64_t id_;
};

boost::asio::awaitable<void> tracked(boost::asio::awaitable<void> work, Completion completion) {
  (void)completion;
  co_await std::move(work);
}

}  // namespace

BackgroundTasks::BackgroundTasks(runtime::Runtime& runtime)
    : state_(std::make_shared<State>(runtime)) {}

runtime::TaskHandle BackgroundTasks::spawn(boost::asio::awaitable<void> work, std::string_view name,
                                           runtime::ResumeHook hook) {
  std::uint64_t id = 0;
  {
    std::lock_guard lock(state_->mutex);
    if (state_->stopping) return runtime::TaskHandle{};
    id = ++state_->next_id;
    state_->tasks[id] = std::nullopt;
  }
  // Started outside the lock: a task that ends (or is dropped) at once
  // removes its own entry.
  runtime::TaskHandle handle =
      state_->runtime.spawn(tracked(std::move(work), Completion(state_, id)), name, std::move(hook));
  bool abort_now = false;
  {
    std::lock_guard lock(state_->mutex);
    auto entry = state_->tasks.find(id);
    if (entry != state_->tasks.end()) {
      entry->second = handle;
      abort_now = state_->stopping;  // a stop came while the task was starting
    }
  }
  if (abort_now) handle.abort();
  return handle;
}

void BackgroundTasks::stop() const {
  std::vector<runtime::TaskHandle> running;
  {
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
    for (const auto& [id, handle] : state_->tasks)
      if (handle) running.push_back(*handle);
  }
  for (const auto& handle : running) handle.abort();
  running.clear();
  state_->wake.notify();
}

bool BackgroundTasks::stopping() const {
  std::lock_guard lock(state_->mutex);
  return state_->stopping;
}

std::size_t BackgroundTasks::size() const {
  std::lock_guard lock(state_->mutex);
  return state_->tasks.size();
}

boost::asio::awaitable<void> BackgroundTasks::wait_until_empty() const {
  auto state = state_;
  for (;;) {
    const std::uint64_t seen = state->wake.version();
    {
      std::lock_guard lock(state->mutex);
      if (state->tasks.empty()) co_return;
    }
    co_await state->wake.wait_changed(seen);
  }
}

boost::asio::awaitable<bool> join_with_deadline(const BackgroundTasks& tasks,
                                                runtime::Clock::time_point deadline) {
  co_return co_await runtime::with_deadline(tasks.wait_until_empty(), deadline);
}

}  // namespace tovu::app::tasks
