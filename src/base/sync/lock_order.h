// Lock ranks, checked in debug builds: a lock of a rank may be taken only
// while every lock held ranks lower, so two holders can never wait for each
// other in a cycle.
//
//   inline constexpr sync::LockRank kSettingsRank{50, "settings"};
//   sync::Guarded<Settings> settings_{kSettingsRank};
//   runtime::AsyncMutex configuration_lock_{kConfigurationRank};
//
// A thread keeps the blocking locks it holds (sync::Guarded); a task of the
// runtime keeps the async locks it holds (runtime::AsyncMutex and
// AsyncRwLock), whichever thread resumes it and wherever the guard ends.
// Taking a ranked lock checks both against it: one of a lower or equal rank
// than a lock held stops the process with a line naming both. A try-lock is
// not checked (it never waits) but counts as held. An async guard counts
// for the task that took it until it ends, even when it ends elsewhere.
// Async locks are checked only inside runtime tasks (not in work of the
// blocking pool), and locks without a rank never. Release builds (NDEBUG)
// keep no record and check nothing.
#ifndef TOVU_BASE_SYNC_LOCK_ORDER_H_
#define TOVU_BASE_SYNC_LOCK_ORDER_H_

#ifndef NDEBUG
#define TOVU_LOCK_ORDER_CHECKS 1
#else
#define TOVU_LOCK_ORDER_CHECKS 0
#endif

#if TOVU_LOCK_ORDER_CHECKS
#include <cstdlib>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/log.h"
#endif

namespace tovu::sync {

// A lock's place in the order: higher ranks are taken inside lower ones.
// Rank 0 is no rank (the lock is not checked).
struct LockRank {
  int rank = 0;
  const char* name = "";
};

#if TOVU_LOCK_ORDER_CHECKS
namespace lock_order {

struct Held {
  int rank;
  const char* name;
  const void* lock;  // which lock, to find the entry again at release
};

// The async locks one task holds. Shared with the guards, which may end on
// any thread, so it carries its own mutex.
struct TaskLocks : std::enable_shared_from_this<TaskLocks> {
  std::mutex mutex;
  std::vector<Held> held;
};

namespace detail {

inline std::vector<Held>& thread_held() {
  thread_local std::vector<Held> held;
  return held;
}

inline TaskLocks*& current_task() {
  thread_local TaskLocks* task = nullptr;
  return task;
}

inline void remove(std::vector<Held>& held, const void* lock) {
  for (auto it = held.rbegin(); it != held.rend(); ++it) {
    if (it->lock == lock) {
      held.erase(std::next(it).base());
      return;
    }
  }
}

[[noreturn]] inline void report(const LockRank& taking, const Held& holding) {
  std::string line = "SYNC_LOCK_ORDER_INVERSION; detail=taking ";
  line += taking.name;
  line += " (rank " + std::to_string(taking.rank) + ") while holding ";
  line += holding.name;
  line += " (rank " + std::to_string(holding.rank) + ")";
  log::error(line);
  std::abort();
}

}  // namespace detail

// The task whose resumption runs on this thread, or null.
inline TaskLocks* current_task() { return detail::current_task(); }

// Makes `task` the current task for the life of the scope (nests).
class TaskScope {
 public:
  explicit TaskScope(TaskLocks* task) noexcept : previous_(detail::current_task()) {
    detail::current_task() = task;
  }
  ~TaskScope() { detail::current_task() = previous_; }
  TaskScope(const TaskScope&) = delete;
  TaskScope& operator=(const TaskScope&) = delete;

 private:
  TaskLocks* previous_;
};

// Stops the process when a lock held by this thread or by `task` ranks as
// high as `taking` or higher.
inline void check(const LockRank& taking, TaskLocks* task) {
  if (taking.rank == 0) return;
  Held highest{0, "", nullptr};
  for (const Held& held : detail::thread_held()) {
    if (held.rank > highest.rank) highest = held;
  }
  if (task) {
    std::lock_guard lock(task->mutex);
    for (const Held& held : task->held) {
      if (held.rank > highest.rank) highest = held;
    }
  }
  if (highest.rank != 0 && taking.rank <= highest.rank) detail::report(taking, highest);
}

// A blocking lock taken and released by this thread.
inline void thread_took(const LockRank& rank, const void* lock) {
  if (rank.rank != 0) detail::thread_held().push_back(Held{rank.rank, rank.name, lock});
}
inline void thread_released(const LockRank& rank, const void* lock) {
  if (rank.rank != 0) detail::remove(detail::thread_held(), lock);
}

// An async lock taken by `task`; the guard keeps the answer and hands it to
// task_released, on whatever thread it ends.
inline std::shared_ptr<TaskLocks> task_took(const LockRank& rank, const void* lock, TaskLocks* task) {
  if (rank.rank == 0 || !task) return nullptr;
  std::lock_guard guard(task->mutex);
  task->held.push_back(Held{rank.rank, rank.name, lock});
  return task->shared_from_this();
}
inline void task_released(const std::shared_ptr<TaskLocks>& task, const void* lock) {
  if (!task) return;
  std::lock_guard guard(task->mutex);
  detail::remove(task->held, lock);
}

}  // namespace lock_order
#endif  // TOVU_LOCK_ORDER_CHECKS

}  // namespace tovu::sync

#endif  // TOVU_BASE_SYNC_LOCK_ORDER_H_
