/*
 * Counts free permits under a mutex and parks coroutines that find none on a change signal. A
 * destroyed permit raises the count, then notifies; all waiters wake and compete again, so arrival
 * order is not kept.
 */
#include "base/runtime/limit.h"

#include <mutex>
#include <utility>

#include "base/runtime/change_signal.h"

namespace tovu::runtime {

struct Limit::State {
  explicit State(std::size_t permits) : capacity(permits), available(permits) {}

  const std::size_t capacity;
  std::mutex mutex;
  std::size_t available;
  ChangeSignal released;  // raised whenever a permit comes back
};

namespace {

// Takes a permit under the lock, or tells the version to wait past.
bool take(Limit::State& state, std::uint64_t& seen) {
  std::lock_guard lock(state.mutex);
  if (state.available > 0) {
    --state.available;
    return true;
  }
  // Read under the mutex that guards the count, so a permit returned after the unlock moves the
  // version past `seen` and the wait ends at once.
  seen = state.released.version();
  return false;
}

// Takes the state by value: the coroutine keeps it alive even if the Limit is destroyed meanwhile.
boost::asio::awaitable<Limit::Permit> acquire_from(std::shared_ptr<Limit::State> state) {
  for (;;) {
    std::uint64_t seen = 0;
    if (take(*state, seen)) co_return Limit::Permit(state);
    co_await state->released.wait_changed(seen);
  }
}

}  // namespace

Limit::Permit::Permit(std::shared_ptr<State> state) : state_(std::move(state)) {}

Limit::Permit& Limit::Permit::operator=(Permit&& other) noexcept {
  if (this != &other) {
    // `old` returns the replaced permit when this block ends.
    Permit old(std::move(*this));
    state_ = std::move(other.state_);
  }
  return *this;
}

Limit::Permit::~Permit() {
  // A moved-from permit has nothing to return.
  if (!state_) return;
  {
    std::lock_guard lock(state_->mutex);
    ++state_->available;
  }
  state_->released.notify();
}

Limit::Limit(std::size_t permits) : state_(std::make_shared<State>(permits)) {}

std::optional<Limit::Permit> Limit::try_acquire() const {
  std::uint64_t seen = 0;
  if (!take(*state_, seen)) return std::nullopt;
  return Permit(state_);
}

boost::asio::awaitable<Limit::Permit> Limit::acquire() const { return acquire_from(state_); }

std::size_t Limit::available() const {
  std::lock_guard lock(state_->mutex);
  return state_->available;
}

std::size_t Limit::capacity() const { return state_->capacity; }

}  // namespace tovu::runtime
