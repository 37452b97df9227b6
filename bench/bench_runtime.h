// A task runtime for a benchmark, and a storage call waited for on it
// (a failure ends the benchmark with its message).
#ifndef TOVU_BENCH_BENCH_RUNTIME_H_
#define TOVU_BENCH_BENCH_RUNTIME_H_

#include <memory>
#include <stdexcept>
#include <utility>

#include <boost/asio/awaitable.hpp>

#include "base/error.h"
#include "base/runtime/runtime.h"

namespace tovu::bench {

inline std::unique_ptr<runtime::Runtime> make_runtime() {
  auto created = runtime::Runtime::create();
  if (!created) throw std::runtime_error(created.error().message);
  return std::move(*created);
}

template <class T>
T wait_for(runtime::Runtime& on, boost::asio::awaitable<Result<T>> call) {
  auto answer = runtime::block_on(on, std::move(call));
  if (!answer) throw std::runtime_error(answer.error().message);
  return std::move(*answer);
}

}  // namespace tovu::bench

#endif  // TOVU_BENCH_BENCH_RUNTIME_H_
