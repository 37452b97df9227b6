#include "base/process/async.h"

#include <stop_token>
#include <utility>

namespace tovu::process {

namespace {

// Asks the blocking wait to kill the child unless the awaiting task got its
// answer, also when the task's frame is destroyed while it waits.
class StopUnlessAnswered {
 public:
  explicit StopUnlessAnswered(std::stop_source& source) : source_(source) {}
  ~StopUnlessAnswered() {
    if (!answered_) source_.request_stop();
  }
  StopUnlessAnswered(const StopUnlessAnswered&) = delete;
  StopUnlessAnswered& operator=(const StopUnlessAnswered&) = delete;
  void answered() { answered_ = true; }

 private:
  std::stop_source& source_;
  bool answered_ = false;
};

}  // namespace

boost::asio::awaitable<Result<Outcome>> async_wait(runtime::Runtime& runtime, Child child,
                                                   Clock::time_point deadline) {
  std::stop_source stop;
  StopUnlessAnswered guard(stop);
  // A named lambda: g++ 12 destroys a capturing lambda twice when it is a
  // temporary of the co_await expression.
  auto wait = [child = std::move(child), deadline, token = stop.get_token()]() mutable {
    return child.wait(deadline, token);
  };
  auto outcome = co_await runtime.spawn_blocking(std::move(wait));
  guard.answered();
  co_return outcome;
}

boost::asio::awaitable<Result<Outcome>> async_run(runtime::Runtime& runtime, Command command,
                                                  Clock::duration timeout) {
  const auto deadline = Clock::now() + timeout;
  auto child = spawn(command);
  if (!child) co_return fail(child.error());
  co_return co_await async_wait(runtime, std::move(*child), deadline);
}

}  // namespace tovu::process
