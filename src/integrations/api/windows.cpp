/*
 * Decides admission from a queue of times per key, oldest first: expired times leave at the front,
 * and the count left is compared with the limit.
 */
#include "integrations/api/windows.h"

#include <utility>

namespace tovu::integrations::api {

boost::asio::awaitable<bool> allow(RequestWindows& windows, std::string key, std::size_t limit) {
  const auto now = RequestWindows::Clock::now();
  auto held = co_await windows.lock.lock();
  auto& table = windows.table;
  if (table.size() > windows.max_keys) {
    std::erase_if(table, [&](const auto& entry) {
      return entry.second.empty() || now - entry.second.back() >= windows.length;
    });
    // Size is tested before the insertion below, so with max_keys 4096 the table can reach 4097
    // keys; then a new key is refused unless the sweep freed room.
    if (table.size() > windows.max_keys && !table.contains(key)) co_return false;
  }
  auto& queue = table[std::move(key)];
  while (!queue.empty() && now - queue.front() >= windows.length) queue.pop_front();
  if (queue.size() >= limit) co_return false;
  queue.push_back(now);
  co_return true;
}

}  // namespace tovu::integrations::api
