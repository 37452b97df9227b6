// Inside the bridge: the banner capture's record rules and queue, and the
// session-bus watch that feeds them (TovuNative/linux_banners.cpp).
//
//   banners::enqueue(banners::record({.app_name = "Mail", .summary = "Alice", .body = "Lunch"}));
#ifndef TOVU_NATIVE_BANNER_MONITOR_H_
#define TOVU_NATIVE_BANNER_MONITOR_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/json/value.h"

namespace tovu::native {

namespace banners {

inline constexpr std::size_t kQueueLimit = 128;
inline constexpr std::size_t kTextLimit = 4096;
inline constexpr std::string_view kNoSource = "com.apple.notificationcenterui";

// One Notify call as the bus carried it.
struct Notice {
  std::string app_name;
  std::string summary;
  std::string body;
  std::optional<std::string> desktop_entry;
};

// The record of a notice, timestamped now.
json::Value record(const Notice& notice);
// Appends under the bridge state lock, keeping the newest kQueueLimit.
void enqueue(json::Value record);
// How many records were queued since the process started (tests wait on it).
std::uint64_t captured_count();

// Re-attaches a lost watch while capture is on (main thread; the snapshot
// asks for it).
void reattach();

// The watch (main thread). attach_watch does nothing while a live watch is
// installed; `deliver` runs on the bus's own thread.
void attach_watch(std::function<void(Notice)> deliver);
void detach_watch();

}  // namespace banners
}  // namespace tovu::native

#endif  // TOVU_NATIVE_BANNER_MONITOR_H_
