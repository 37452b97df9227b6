// The request windows of the local API: one sliding window of admitted
// requests per key ("ip:<address>", "ip:local", "source:<id>") in one table
// with one size bound. `allow` admits and records a request or refuses it;
// a refusal is not recorded. Above the bound the table drops keys that
// have gone quiet, and while it stays full it refuses keys it does not hold.
#ifndef TOVU_INTEGRATIONS_API_WINDOWS_H_
#define TOVU_INTEGRATIONS_API_WINDOWS_H_

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <cstddef>
#include <deque>
#include <string>
#include <unordered_map>

#include "base/runtime/async_lock.h"

namespace tovu::integrations::api {

struct RequestWindows {
  using Clock = std::chrono::steady_clock;
  std::chrono::steady_clock::duration length = std::chrono::seconds(60);
  std::size_t max_keys = 4096;
  runtime::AsyncMutex lock;
  std::unordered_map<std::string, std::deque<Clock::time_point>> table;  // guarded by `lock`
};

boost::asio::awaitable<bool> allow(RequestWindows& windows, std::string key, std::size_t limit);

}  // namespace tovu::integrations::api

#endif  // TOVU_INTEGRATIONS_API_WINDOWS_H_
