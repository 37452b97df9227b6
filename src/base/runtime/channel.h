// An unbounded first-in-first-out channel from many senders to one receiver.
//
//   auto [sender, receiver] = runtime::make_channel<Request>();
//   sender.send(std::move(request));            // never blocks
//   while (auto next = receiver.receive_blocking()) run(*next);
//
// Sending never blocks and answers false (dropping the value) once the
// receiver is gone or has closed the channel. Senders are copied freely; when
// the last one is dropped the channel closes for the receiver, which still
// gets every value sent before and then nothing (std::nullopt). The receiver
// consumes in a coroutine (`co_await receive()`) or on a plain thread of its
// own (`receive_blocking()`). Values sent by one thread arrive in the order
// they were sent. Safe across threads.
#ifndef TOVU_BASE_RUNTIME_CHANNEL_H_
#define TOVU_BASE_RUNTIME_CHANNEL_H_

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "base/runtime/change_signal.h"
#include "base/runtime/thread_role.h"

namespace tovu::runtime {

namespace detail {

template <class T>
struct ChannelState {
  std::mutex mutex;
  std::deque<T> queue;
  std::size_t senders = 0;
  bool receiver_closed = false;  // closed by the receiver, or the receiver is gone
  ChangeSignal changed;

  // Taken under the lock: the next value, or the end (`done` with nothing),
  // or the version to wait past.
  struct Look {
    bool done = false;
    std::optional<T> value;
    std::uint64_t seen = 0;
  };
  Look look() {
    std::lock_guard lock(mutex);
    Look result;
    if (!queue.empty()) {
      result.value.emplace(std::move(queue.front()));
      queue.pop_front();
      result.done = true;
    } else if (senders == 0 || receiver_closed) {
      result.done = true;
    } else {
      result.seen = changed.version();
    }
    return result;
  }
};

}  // namespace detail

template <class T>
class ChannelSender {
 public:
  ChannelSender() = default;
  explicit ChannelSender(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {
    std::lock_guard lock(state_->mutex);
    ++state_->senders;
  }
  ChannelSender(const ChannelSender& other) : state_(other.state_) {
    if (!state_) return;
    std::lock_guard lock(state_->mutex);
    ++state_->senders;
  }
  ChannelSender(ChannelSender&&) noexcept = default;
  ChannelSender& operator=(ChannelSender other) noexcept {
    std::swap(state_, other.state_);
    return *this;
  }
  ~ChannelSender() { release(); }

  // Queues the value; false (the value dropped) when the receiver is gone or
  // closed the channel.
  bool send(T value) {
    if (!state_) return false;
    {
      std::lock_guard lock(state_->mutex);
      if (state_->receiver_closed) return false;
      state_->queue.push_back(std::move(value));
    }
    state_->changed.notify();
    return true;
  }

  bool is_closed() const {
    if (!state_) return true;
    std::lock_guard lock(state_->mutex);
    return state_->receiver_closed;
  }

 private:
  void release() {
    auto state = std::move(state_);
    if (!state) return;
    bool last = false;
    {
      std::lock_guard lock(state->mutex);
      last = --state->senders == 0;
    }
    if (last) state->changed.notify();
  }

  std::shared_ptr<detail::ChannelState<T>> state_;
};

template <class T>
class ChannelReceiver {
 public:
  ChannelReceiver() = default;
  explicit ChannelReceiver(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}
  ChannelReceiver(ChannelReceiver&&) noexcept = default;
  ChannelReceiver& operator=(ChannelReceiver&& other) noexcept {
    if (this != &other) {
      drop();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  ~ChannelReceiver() { drop(); }

  // The next value, or nothing once the channel is closed and drained.
  // Cancellation takes nothing out of the channel.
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

  // The same, giving up at `deadline`: then `timed_out` is set and nothing
  // is taken.
  std::optional<T> receive_blocking_until(std::chrono::steady_clock::time_point deadline, bool& timed_out) {
    detail::refuse_blocking_wait("receive_blocking_until");
    timed_out = false;
    if (!state_) return std::nullopt;
    for (;;) {
      auto look = state_->look();
      if (look.done) return std::move(look.value);
      if (!state_->changed.wait_changed_blocking_until(look.seen, deadline)) {
        timed_out = true;
        return std::nullopt;
      }
    }
  }

  // The next value if one is queued now.
  std::optional<T> try_receive() {
    if (!state_) return std::nullopt;
    std::lock_guard lock(state_->mutex);
    if (state_->queue.empty()) return std::nullopt;
    std::optional<T> value(std::move(state_->queue.front()));
    state_->queue.pop_front();
    return value;
  }

  // Refuses further sends; values already queued can still be received.
  void close() {
    if (!state_) return;
    {
      std::lock_guard lock(state_->mutex);
      state_->receiver_closed = true;
    }
    state_->changed.notify();
  }

 private:
  // Closes the channel and drops what is still queued, outside the lock
  // (a queued value may hold a sender of this very channel).
  void drop() {
    auto state = std::move(state_);
    if (!state) return;
    std::deque<T> unclaimed;
    {
      std::lock_guard lock(state->mutex);
      state->receiver_closed = true;
      unclaimed.swap(state->queue);
    }
    state->changed.notify();
  }

  std::shared_ptr<detail::ChannelState<T>> state_;
};

template <class T>
struct Channel {
  ChannelSender<T> sender;
  ChannelReceiver<T> receiver;
};

template <class T>
Channel<T> make_channel() {
  auto state = std::make_shared<detail::ChannelState<T>>();
  return Channel<T>{ChannelSender<T>(state), ChannelReceiver<T>(state)};
}

}  // namespace tovu::runtime

#endif  // TOVU_BASE_RUNTIME_CHANNEL_H_
