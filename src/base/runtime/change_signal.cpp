#include "base/runtime/change_signal.h"

#include <boost/asio/associated_cancellation_slot.hpp>
#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <condition_variable>
#include <functional>
#include <list>
#include <mutex>
#include <utility>

#include "base/runtime/thread_role.h"

namespace tovu::runtime {

namespace asio = boost::asio;
using boost::system::error_code;

// Parked coroutines are kept as type-erased completion handlers together with
// the executor they resume on. A waiter leaves the list exactly once: woken by
// `notify` or taken out by its cancellation slot, both under `mutex`, so the
// handler runs exactly once.
struct ChangeSignal::State {
  struct Waiter {
    std::uint64_t id = 0;
    asio::any_io_executor executor;  // keeps the runtime busy while parked
    asio::cancellation_slot slot;
    std::move_only_function<void(error_code)> resume;
  };

  std::mutex mutex;
  std::condition_variable threads;
  std::uint64_t version = 0;
  std::uint64_t last_waiter_id = 0;
  std::list<Waiter> waiters;
};

namespace {

using State = ChangeSignal::State;

// Runs the handler on its own executor, never inline, so that `notify` and
// cancellation never run a coroutine inside their callers. The slot is
// cleared there, on the coroutine's side, before it resumes.
void resume(State::Waiter waiter, error_code ec) {
  auto executor = waiter.executor;
  asio::post(executor, [waiter = std::move(waiter), ec]() mutable {
    waiter.slot.clear();
    waiter.resume(ec);
  });
}

void cancel_waiter(const std::weak_ptr<State>& weak, std::uint64_t id) {
  auto state = weak.lock();
  if (!state) return;
  std::list<State::Waiter> taken;
  {
    std::lock_guard lock(state->mutex);
    for (auto it = state->waiters.begin(); it != state->waiters.end(); ++it) {
      if (it->id == id) {
        taken.splice(taken.end(), state->waiters, it);
        break;
      }
    }
  }
  for (auto& waiter : taken) resume(std::move(waiter), asio::error::operation_aborted);
}

struct Park {
  std::shared_ptr<State> state;
  std::uint64_t seen;

  template <class Handler>
  void operator()(Handler&& handler) const {
    auto slot = asio::get_associated_cancellation_slot(handler);
    auto executor = asio::prefer(asio::get_associated_executor(handler),
                                 asio::execution::outstanding_work.tracked);
    std::unique_lock lock(state->mutex);
    if (state->version != seen) {
      lock.unlock();
      resume(State::Waiter{0, executor, {}, std::forward<Handler>(handler)}, {});
      return;
    }
    const std::uint64_t id = ++state->last_waiter_id;
    state->waiters.push_back(State::Waiter{id, executor, slot, std::forward<Handler>(handler)});
    if (slot.is_connected()) {
      slot.assign([weak = std::weak_ptr<State>(state), id](asio::cancellation_type) {
        cancel_waiter(weak, id);
      });
    }
  }
};

std::optional<std::uint64_t> changed_since(State& state, std::uint64_t seen) {
  std::lock_guard lock(state.mutex);
  if (state.version != seen) return state.version;
  return std::nullopt;
}

asio::awaitable<std::uint64_t> wait_changed_on(std::shared_ptr<State> state, std::uint64_t seen) {
  for (;;) {
    if (const auto version = changed_since(*state, seen)) co_return *version;
    // Named, not a temporary of the co_await expression: g++ 12 destroys
    // such temporaries twice.
    const Park park{state, seen};
    co_await asio::async_initiate<const asio::use_awaitable_t<>&, void(error_code)>(park, asio::use_awaitable);
  }
}

}  // namespace

ChangeSignal::ChangeSignal() : state_(std::make_shared<State>()) {}

ChangeSignal::~ChangeSignal() = default;

std::uint64_t ChangeSignal::version() const {
  std::lock_guard lock(state_->mutex);
  return state_->version;
}

void ChangeSignal::notify() {
  // A waiter may destroy this object as soon as the version moves, so the
  // rest of the call holds the state itself.
  const auto state = state_;
  std::list<State::Waiter> woken;
  {
    std::lock_guard lock(state->mutex);
    ++state->version;
    woken.swap(state->waiters);
  }
  state->threads.notify_all();
  for (auto& waiter : woken) resume(std::move(waiter), {});
}

asio::awaitable<std::uint64_t> ChangeSignal::wait_changed(std::uint64_t seen) const {
  return wait_changed_on(state_, seen);
}

std::uint64_t ChangeSignal::wait_changed_blocking(std::uint64_t seen) const {
  detail::refuse_blocking_wait("wait_changed_blocking");
  std::unique_lock lock(state_->mutex);
  state_->threads.wait(lock, [&] { return state_->version != seen; });
  return state_->version;
}

std::optional<std::uint64_t> ChangeSignal::wait_changed_blocking_until(
    std::uint64_t seen, std::chrono::steady_clock::time_point deadline) const {
  detail::refuse_blocking_wait("wait_changed_blocking_until");
  std::unique_lock lock(state_->mutex);
  if (!state_->threads.wait_until(lock, deadline, [&] { return state_->version != seen; })) {
    return std::nullopt;
  }
  return state_->version;
}

}  // namespace tovu::runtime
