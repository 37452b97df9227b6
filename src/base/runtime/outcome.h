// The outcome of a piece of work carried from one thread or task to another:
// its value (std::monostate for void) or the exception it threw. Internal to
// the runtime's templates.
#ifndef TOVU_BASE_RUNTIME_OUTCOME_H_
#define TOVU_BASE_RUNTIME_OUTCOME_H_

#include <boost/asio/awaitable.hpp>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace tovu::runtime::detail {

template <class T>
using Outcome = std::variant<std::conditional_t<std::is_void_v<T>, std::monostate, T>, std::exception_ptr>;

// Throws operation_aborted (as boost::system::system_error).
[[noreturn]] void throw_aborted();

// Awaits `task` and stores how it ended; never throws.
template <class T>
boost::asio::awaitable<void> run_into(boost::asio::awaitable<T> task, std::optional<Outcome<T>>& out) {
  try {
    if constexpr (std::is_void_v<T>) {
      co_await std::move(task);
      out.emplace(std::in_place_index<0>);
    } else {
      out.emplace(std::in_place_index<0>, co_await std::move(task));
    }
  } catch (...) {
    out.emplace(std::in_place_index<1>, std::current_exception());
  }
}

// The same into shared state that the task keeps alive, for a waiter that
// may be gone by the time the task ends.
template <class T>
boost::asio::awaitable<void> run_into_shared(boost::asio::awaitable<T> task,
                                             std::shared_ptr<std::optional<Outcome<T>>> out) {
  co_await run_into(std::move(task), *out);
}

// The value, or the stored exception rethrown.
template <class T>
T unwrap(Outcome<T>&& outcome) {
  if (outcome.index() == 1) std::rethrow_exception(std::get<1>(outcome));
  if constexpr (!std::is_void_v<T>) return std::move(std::get<0>(outcome));
}

}  // namespace tovu::runtime::detail

#endif  // TOVU_BASE_RUNTIME_OUTCOME_H_
