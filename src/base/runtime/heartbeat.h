// Waiting for a piece of work while proving, every so often, that the wait
// is still wanted.
//
//   auto reply = co_await runtime::while_beating(std::move(request), 30s, refresh);
//   if (!reply) return stop(reply.error());   // a beat said stop; the request was dropped
//
// `work` runs as a task of its own on the caller's executor (the caller's
// strand), so it keeps running while `beat` runs each time `interval`
// passes without its answer. A beat answers nothing to go on, or a stop
// text: the work is then cancelled and awaited, and the text is the
// answer. Cancelling the caller cancels the work too. An exception of the
// work reaches the caller.
#ifndef TOVU_BASE_RUNTIME_HEARTBEAT_H_
#define TOVU_BASE_RUNTIME_HEARTBEAT_H_

#include <boost/asio/awaitable.hpp>
#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/this_coro.hpp>

#include <exception>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>

#include "base/runtime/oneshot.h"
#include "base/runtime/timer.h"

namespace tovu::runtime {

using Beat = std::function<boost::asio::awaitable<std::optional<std::string>>()>;

template <class T>
boost::asio::awaitable<std::expected<T, std::string>> while_beating(
    std::function<boost::asio::awaitable<T>()> work, Clock::duration interval, Beat beat) {
  namespace asio = boost::asio;
  using Answer = std::variant<T, std::exception_ptr>;
  auto executor = co_await asio::this_coro::executor;
  auto [sender, receiver] = make_oneshot<Answer>();
  auto signal = std::make_shared<asio::cancellation_signal>();
  // The signal outlives the work: its slot is touched until the work's
  // task has ended, also when the caller left first.
  auto run = [work = std::move(work), sender = std::move(sender), signal]() mutable -> asio::awaitable<void> {
    try {
      T value = co_await work();
      sender.send(Answer(std::in_place_index<0>, std::move(value)));
    } catch (...) {
      sender.send(Answer(std::in_place_index<1>, std::current_exception()));
    }
  };
  asio::co_spawn(executor, std::move(run),
                 asio::bind_cancellation_slot(signal->slot(), [signal](std::exception_ptr) {}));
  // Ends the work when the caller leaves early (cancelled, or a stop).
  struct Abandon {
    std::shared_ptr<asio::cancellation_signal> signal;
    bool armed = true;
    ~Abandon() {
      if (armed) signal->emit(asio::cancellation_type::terminal);
    }
  } abandon{signal};
  for (;;) {
    auto answer = co_await with_timeout(receiver.receive(), interval);
    if (answer) {
      abandon.armed = false;
      if (!*answer) throw std::runtime_error("work ended without an answer");
      if ((*answer)->index() == 1) std::rethrow_exception(std::get<1>(**answer));
      co_return std::move(std::get<0>(**answer));
    }
    if (auto stop = co_await beat(); stop) {
      abandon.armed = false;
      signal->emit(asio::cancellation_type::terminal);
      co_await receiver.receive();  // until the work has ended
      co_return std::unexpected(std::move(*stop));
    }
  }
}

}  // namespace tovu::runtime

#endif  // TOVU_BASE_RUNTIME_HEARTBEAT_H_
