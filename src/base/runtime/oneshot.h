// A one-shot reply: one value, sent at most once, from any thread to one
// receiver that awaits it in a coroutine or blocks for it on a plain thread.
//
//   auto [reply, reply_receiver] = runtime::make_oneshot<Result<int>>();
//   // hand `reply` to whoever answers; it calls reply.send(value) once
//   std::optional<Result<int>> answer = co_await reply_receiver.receive();
//
// A sender dropped without sending closes the reply: the receiver then gets
// nothing (std::nullopt), so a caller always hears exactly one outcome. A
// send to a receiver that is gone answers false and drops the value.
#ifndef TOVU_BASE_RUNTIME_ONESHOT_H_
#define TOVU_BASE_RUNTIME_ONESHOT_H_

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "base/runtime/change_signal.h"
#include "base/runtime/thread_role.h"

namespace tovu::runtime {

namespace detail {

template <class T>
struct OneShotState {
  std::mutex mutex;
  std::optional<T> value;
  bool sender_done = false;  // sent, or the sender is gone
  bool receiver_gone = false;
  ChangeSignal changed;

  // Taken under the lock: the outcome when there is one (`done`: the value,
  // or nothing for a closed reply), else the version to wait past.
  struct Look {
    bool done = false;
    std::optional<T> value;
    std::uint64_t seen = 0;
  };
  Look look() {
    std::lock_guard lock(mutex);
    Look result;
    if (value) {
      result.value = std::move(value);
      value.reset();
      result.done = true;
    } else if (sender_done) {
      result.done = true;
    } else {
      result.seen = changed.version();
    }
    return result;
  }
};

}  // namespace detail

template <class T>
class OneShotSender {
 public:
  OneShotSender() = default;
  explicit OneShotSender(std::shared_ptr<detail::OneShotState<T>> state)
      : state_(std::move(state)) {}
  OneShotSender(OneShotSender&&) noexcept = default;
  OneShotSender& operator=(OneShotSender&& other) noexcept {
    if (this != &other) {
      close();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  ~OneShotSender() { close(); }

  // Delivers the value; false (and the value dropped) when the receiver is
  // gone or this sender was already used.
  bool send(T value) {
    auto state = std::move(state_);
    if (!state) return false;
    bool delivered = false;
    {
      std::lock_guard lock(state->mutex);
      state->sender_done = true;
      delivered = !state->receiver_gone;
      if (delivered) state->value.emplace(std::move(value));
    }
    state->changed.notify();
    return delivered;
  }

  // True while a receiver still waits for the value.
  bool is_open() const {
    if (!state_) return false;
    std::lock_guard lock(state_->mutex);
    return !state_->receiver_gone;
  }

 private:
  void close() {
    auto state = std::move(state_);
    if (!state) return;
    {
      std::lock_guard lock(state->mutex);
      state->sender_done = true;
    }
    state->changed.notify();
  }

  std::shared_ptr<detail::OneShotState<T>> state_;
};

template <class T>
class OneShotReceiver {
 public:
  OneShotReceiver() = default;
  explicit OneShotReceiver(std::shared_ptr<detail::OneShotState<T>> state)
      : state_(std::move(state)) {}
  OneShotReceiver(OneShotReceiver&&) noexcept = default;
  OneShotReceiver& operator=(OneShotReceiver&& other) noexcept {
    if (this != &other) {
      drop();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  ~OneShotReceiver() { drop(); }

  // The value, or nothing when the sender was dropped without sending (or the
  // value was already taken). Cancellation leaves the value in place.
  boost::asio::awaitable<std::optional<T>> receive() {
    auto state = state_;
    if (!state) co_return std::nullopt;
    for (;;) {
      auto look = state->look();
      if (look.done) co_return std::move(look.value);
      co_await state->changed.wait_changed(look.seen);
    }
  }

  // The same, blocking a plain thread (never a runtime worker).
  std::optional<T> receive_blocking() {
    detail::refuse_blocking_wait("receive_blocking");
    if (!state_) return std::nullopt;
    for (;;) {
      auto look = state_->look();
      if (look.done) return std::move(look.value);
      state_->changed.wait_changed_blocking(look.seen);
    }
  }

  // The same for at most `limit`. On the timeout the receiver is gone at
  // once, in the same step that sees no value: a later send answers false,
  // so the sender knows its value was not taken.
  std::optional<T> receive_blocking_for(std::chrono::steady_clock::duration limit) {
    detail::refuse_blocking_wait("receive_blocking_for");
    if (!state_) return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      auto look = state_->look();
      if (look.done) return std::move(look.value);
      if (!state_->changed.wait_changed_blocking_until(look.seen, deadline)) {
        std::lock_guard lock(state_->mutex);
        if (!state_->value && !state_->sender_done) {
          state_->receiver_gone = true;
          return std::nullopt;
        }
      }
    }
  }

 private:
  void drop() {
    auto state = std::move(state_);
    if (!state) return;
    std::optional<T> unclaimed;  // destroyed after the lock is released
    std::lock_guard lock(state->mutex);
    state->receiver_gone = true;
    unclaimed = std::move(state->value);
    state->value.reset();
  }

  std::shared_ptr<detail::OneShotState<T>> state_;
};

template <class T>
struct OneShot {
  OneShotSender<T> sender;
  OneShotReceiver<T> receiver;
};

template <class T>
OneShot<T> make_oneshot() {
  auto state = std::make_shared<detail::OneShotState<T>>();
  return OneShot<T>{OneShotSender<T>(state), OneShotReceiver<T>(state)};
}

}  // namespace tovu::runtime

#endif  // TOVU_BASE_RUNTIME_ONESHOT_H_
