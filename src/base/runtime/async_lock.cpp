#include "base/runtime/async_lock.h"

#include <deque>
#include <mutex>
#include <utility>
#include <vector>

#include "base/runtime/oneshot.h"
#include "base/runtime/outcome.h"

namespace tovu::runtime {

namespace {

struct Waiter {
  bool write = false;
  OneShotSender<AsyncRwLock::Guard> grant;
};

}  // namespace

struct AsyncRwLock::State : std::enable_shared_from_this<State> {
#if TOVU_LOCK_ORDER_CHECKS
  sync::LockRank rank;

  // Checked before a wait of the current task, so that an inversion stops
  // the process instead of deadlocking it.
  void check_order() const { sync::lock_order::check(rank, sync::lock_order::current_task()); }
  // The guard now counts as held by the current task.
  void held_by_task(Guard& guard) const {
    guard.task_ = sync::lock_order::task_took(rank, this, sync::lock_order::current_task());
  }
  static void released(Guard& guard, const State& state) {
    if (auto task = std::move(guard.task_)) sync::lock_order::task_released(task, &state);
  }
#endif

  std::mutex mutex;
  std::size_t readers = 0;
  bool writer = false;
  std::deque<Waiter> queue;

  // Under the lock: hands the lock to the waiters at the head of the queue
  // while it is free for them. The grants are sent after the lock is let go.
  std::vector<Waiter> take_next_locked() {
    std::vector<Waiter> served;
    while (!queue.empty() && !writer) {
      Waiter& head = queue.front();
      if (head.write) {
        if (readers > 0) break;
        writer = true;
      } else {
        ++readers;
      }
      served.push_back(std::move(head));
      queue.pop_front();
      if (served.back().write) break;
    }
    return served;
  }

  void deliver(std::vector<Waiter> served) {
    for (auto& waiter : served) {
      // A waiter that is gone drops the guard, which releases it again.
      waiter.grant.send(Guard(shared_from_this(), waiter.write));
    }
  }

  void release(bool write) {
    std::vector<Waiter> served;
    {
      std::lock_guard lock(mutex);
      if (write) {
        writer = false;
      } else {
        --readers;
      }
      served = take_next_locked();
    }
    deliver(std::move(served));
  }

  // Takes the lock at once when it is free for this kind and nobody waits.
  bool try_take(bool write) {
    std::lock_guard lock(mutex);
    return take_now_locked(write);
  }

  bool take_now_locked(bool write) {
    if (writer || !queue.empty()) return false;
    if (write) {
      if (readers > 0) return false;
      writer = true;
    } else {
      ++readers;
    }
    return true;
  }
};

AsyncRwLock::Guard& AsyncRwLock::Guard::operator=(Guard&& other) noexcept {
  if (this != &other) {
    release();
    state_ = std::move(other.state_);
    write_ = other.write_;
#if TOVU_LOCK_ORDER_CHECKS
    task_ = std::move(other.task_);
#endif
  }
  return *this;
}

void AsyncRwLock::Guard::release() {
  if (auto state = std::move(state_)) {
#if TOVU_LOCK_ORDER_CHECKS
    State::released(*this, *state);
#endif
    state->release(write_);
  }
}

AsyncRwLock::AsyncRwLock() : state_(std::make_shared<State>()) {}

AsyncRwLock::AsyncRwLock([[maybe_unused]] sync::LockRank rank) : state_(std::make_shared<State>()) {
#if TOVU_LOCK_ORDER_CHECKS
  state_->rank = rank;
#endif
}

namespace {

boost::asio::awaitable<AsyncRwLock::Guard> acquire(std::shared_ptr<AsyncRwLock::State> state,
                                                   bool write) {
#if TOVU_LOCK_ORDER_CHECKS
  state->check_order();
#endif
  std::optional<OneShotReceiver<AsyncRwLock::Guard>> receiver;
  {
    std::lock_guard lock(state->mutex);
    if (state->take_now_locked(write)) {
      AsyncRwLock::Guard guard(state, write);
#if TOVU_LOCK_ORDER_CHECKS
      state->held_by_task(guard);
#endif
      co_return std::move(guard);
    }
    auto [sender, waiting] = make_oneshot<AsyncRwLock::Guard>();
    state->queue.push_back(Waiter{write, std::move(sender)});
    receiver.emplace(std::move(waiting));
  }
  // Cancelled here, the receiver goes away: a grant sent later is dropped
  // and released, and the queue entry is served and passed on.
  auto granted = co_await receiver->receive();
  if (!granted) detail::throw_aborted();
#if TOVU_LOCK_ORDER_CHECKS
  state->held_by_task(*granted);
#endif
  co_return std::move(*granted);
}

}  // namespace

boost::asio::awaitable<AsyncRwLock::Guard> AsyncRwLock::read() const { return acquire(state_, false); }
boost::asio::awaitable<AsyncRwLock::Guard> AsyncRwLock::write() const { return acquire(state_, true); }

std::optional<AsyncRwLock::Guard> AsyncRwLock::try_read() const {
  if (!state_->try_take(false)) return std::nullopt;
  Guard guard(state_, false);
#if TOVU_LOCK_ORDER_CHECKS
  state_->held_by_task(guard);
#endif
  return guard;
}

std::optional<AsyncRwLock::Guard> AsyncRwLock::try_write() const {
  if (!state_->try_take(true)) return std::nullopt;
  Guard guard(state_, true);
#if TOVU_LOCK_ORDER_CHECKS
  state_->held_by_task(guard);
#endif
  return guard;
}

}  // namespace tovu::runtime
