// A set of running tasks that are stopped together and awaited with a
// deadline.
//
//   app::tasks::BackgroundTasks tasks(runtime);
//   tasks.spawn(worker(core), "delivery");
//   tasks.stop();                                   // cancels, spawns no more
//   if (!co_await app::tasks::join_with_deadline(tasks, deadline)) log::warn(...);
//
// The set never runs work of its own; it tracks tasks it started on the
// runtime. An entry stays in the set until its task has really ended (its
// frame is gone), also after `stop`, so an empty set means no tracked task is
// still running. Copies share one set. Safe from any task or thread.
#ifndef TOVU_APP_TASKS_H_
#define TOVU_APP_TASKS_H_

#include <boost/asio/awaitable.hpp>

#include <cstddef>
#include <memory>
#include <string_view>

#include "base/runtime/runtime.h"
#include "base/runtime/timer.h"

namespace tovu::app::tasks {

class BackgroundTasks {
 public:
  struct State;

  explicit BackgroundTasks(runtime::Runtime& runtime);

  // Starts `work` on the runtime and tracks it. Once the set is stopping the
  // work is dropped without running and the handle is of a task that has
  // already ended.
  // `hook` runs around each resumption of the task (Runtime::spawn).
  runtime::TaskHandle spawn(boost::asio::awaitable<void> work, std::string_view name = "task",
                            runtime::ResumeHook hook = {});

  // Refuses later spawns and asks every tracked task to stop; the entries
  // leave the set as their tasks end. A second call cancels again.
  void stop() const;

  bool stopping() const;
  std::size_t size() const;

  // Returns once the set is empty (at once when it is).
  boost::asio::awaitable<void> wait_until_empty() const;

 private:
  std::shared_ptr<State> state_;
};

// Waits until the set is empty, giving up at `deadline`: true when it
// emptied in time.
boost::asio::awaitable<bool> join_with_deadline(const BackgroundTasks& tasks,
                                                runtime::Clock::time_point deadline);

}  // namespace tovu::app::tasks

#endif  // TOVU_APP_TASKS_H_
