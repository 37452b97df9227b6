/*
 * Counts permits and hands them out in arrival order. The semaphore, its permits and its suspended
 * acquires share one `State`, so a permit can still come back after the semaphore itself is gone.
 * An acquire either takes a permit from the pool or queues a `Waiter`; `release` and `close`
 * settle that waiter's outcome under the mutex and notify it after unlocking.
 */
#include "base/runtime/semaphore.h"

#include <deque>
#include <exception>
#include <mutex>
#include <utility>

#include "base/runtime/change_signal.h"

namespace tovu::runtime {

namespace {

// One queued acquire. Its outcome is set under the semaphore's lock; the
// waiter reads the signal's version before it looks, so a wake-up between
// the look and the wait is never lost.
struct Waiter {
  enum class Outcome { waiting, granted, closed };
  Outcome outcome = Outcome::waiting;
  ChangeSignal decided;
};

}  // namespace

struct Semaphore::State {
  explicit State(std::size_t permits) : available(permits) {}

  std::mutex mutex;
  std::size_t available;  // GUARDED_BY(mutex)
  bool closed = false;    // GUARDED_BY(mutex)
  std::deque<std::shared_ptr<Waiter>> queue;  // GUARDED_BY(mutex), oldest first

  // A permit comes back: to the oldest waiter, else to the pool.
  void release() {
    std::shared_ptr<Waiter> next;
    {
      std::lock_guard lock(mutex);
      if (queue.empty()) {
        ++available;
        return;
      }
      next = std::move(queue.front());
      queue.pop_front();
      // The permit passes straight to the waiter and `available` stays as it was: with 0 free and
      // one waiter queued, a release leaves 0 free, so a newcomer finds nothing to take before the
      // waiter resumes.
      next->outcome = Waiter::Outcome::granted;
    }
    next->decided.notify();
  }
};

namespace {

boost::asio::awaitable<std::optional<Semaphore::Permit>> acquire_from(
    std::shared_ptr<Semaphore::State> state) {
  auto waiter = std::make_shared<Waiter>();
  {
    std::lock_guard lock(state->mutex);
    if (state->closed) co_return std::nullopt;
    if (state->queue.empty() && state->available > 0) {
      --state->available;
      co_return Semaphore::Permit(state);
    }
    state->queue.push_back(waiter);
  }
  std::exception_ptr cancelled;
  try {
    for (;;) {
      const std::uint64_t seen = waiter->decided.version();
      {
        std::lock_guard lock(state->mutex);
        if (waiter->outcome == Waiter::Outcome::granted) co_return Semaphore::Permit(state);
        if (waiter->outcome == Waiter::Outcome::closed) co_return std::nullopt;
      }
      co_await waiter->decided.wait_changed(seen);
    }
  } catch (...) {
    cancelled = std::current_exception();
  }
  // A release may have granted the permit before the cancellation arrived. A granted waiter has
  // already left the queue and must give its permit back; one still queued must be erased, or a
  // later release would spend a permit on it.
  bool granted = false;
  {
    std::lock_guard lock(state->mutex);
    granted = waiter->outcome == Waiter::Outcome::granted;
    if (!granted) std::erase(state->queue, waiter);
  }
  // Called after the block above because `release` locks the same non-recursive mutex.
  if (granted) state->release();  // passed on to the next in line
  std::rethrow_exception(cancelled);
}

}  // namespace

Semaphore::Permit::Permit(std::shared_ptr<State> state) : state_(std::move(state)) {}

Semaphore::Permit& Semaphore::Permit::operator=(Permit&& other) noexcept {
  if (this != &other) {
    // `old` gives the replaced permit back on leaving the block; a defaulted move assignment would
    // only drop the pointer, and the count would stay one short.
    Permit old(std::move(*this));
    state_ = std::move(other.state_);
  }
  return *this;
}

Semaphore::Permit::~Permit() {
  // A moved-from permit holds null and gives nothing back.
  if (auto state = std::move(state_)) state->release();
}

Semaphore::Semaphore(std::size_t permits) : state_(std::make_shared<State>(permits)) {}

boost::asio::awaitable<std::optional<Semaphore::Permit>> Semaphore::acquire() const {
  return acquire_from(state_);
}

std::optional<Semaphore::Permit> Semaphore::try_acquire() const {
  std::lock_guard lock(state_->mutex);
  if (state_->closed || !state_->queue.empty() || state_->available == 0) return std::nullopt;
  --state_->available;
  return Permit(state_);
}

void Semaphore::close() const {
  std::deque<std::shared_ptr<Waiter>> woken;
  {
    std::lock_guard lock(state_->mutex);
    state_->closed = true;
    woken.swap(state_->queue);
    for (auto& waiter : woken) waiter->outcome = Waiter::Outcome::closed;
  }
  for (auto& waiter : woken) waiter->decided.notify();
}

bool Semaphore::is_closed() const {
  std::lock_guard lock(state_->mutex);
  return state_->closed;
}

std::size_t Semaphore::available() const {
  std::lock_guard lock(state_->mutex);
  return state_->available;
}

std::size_t Semaphore::waiting() const {
  std::lock_guard lock(state_->mutex);
  return state_->queue.size();
}

}  // namespace tovu::runtime
