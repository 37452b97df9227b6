// One collection of the notifications other applications showed: the rows
// of the system's notification history newer than a time, read from a
// bounded in-memory copy of the database, and the banners captured on
// screen since then, merged so that each notification occurs once.
//
//   auto collection = platform::notifications::collect_since(since_ms);   // blocking
//   if (collection) hand_on(collection->items), log(stats_value(*collection));
//
// The first candidate database that can be read is read whole; any other
// failure adds its text and moves on. Without a readable database the
// collection still succeeds while there are banners or banner capture is
// granted (`database_error` says why, `database_found` whether any
// candidate exists at all); otherwise it fails with the first error text. The database is only ever read: an online backup copies it
// into memory (at most 256 MiB, within 3 s), and the copy is queried.
#ifndef TOVU_PLATFORM_NOTIFICATIONS_COLLECT_H_
#define TOVU_PLATFORM_NOTIFICATIONS_COLLECT_H_

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/json/value.h"
#include "platform/notifications/merge.h"

namespace tovu::platform::notifications {

inline constexpr std::string_view kSnapshotTooLarge =
    "Notification database exceeds the bounded in-memory snapshot size; visible banners remain available";
inline constexpr std::string_view kSnapshotTimedOut =
    "Notification database snapshot timed out; it will be retried on the next poll";
inline constexpr std::string_view kNoDataColumn = "Unsupported macOS notification database schema (record.data is missing)";
inline constexpr std::string_view kNoTimestampColumn = "Unsupported notification database: no delivery timestamp";
inline constexpr std::string_view kNoReadableHistory = "未找到可读取的通知历史";
inline constexpr std::string_view kNothingToCollect =
    "通知历史暂不可读取，请重新检测。系统权限、存储路径和格式都可能影响读取。";

inline constexpr std::uint64_t kSnapshotLimitBytes = 268'435'456;
inline constexpr std::chrono::milliseconds kSnapshotDeadline{3'000};
inline constexpr std::size_t kPayloadLimitBytes = 2'097'152;
inline constexpr std::size_t kTitleLimit = 2'048;
inline constexpr std::size_t kBodyLimit = 16'384;
inline constexpr std::int64_t kPageRows = 500;

struct NotificationCollection {
  std::vector<CapturedNotification> items;  // merged, ascending timestamps
  std::optional<std::string> database_error;
  std::uint64_t records_scanned = 0;
  std::uint64_t invalid_payloads = 0;  // also the banners that did not read
  std::uint64_t empty_payloads = 0;
  std::uint64_t unknown_sources = 0;
  std::uint64_t database_items = 0;
  std::uint64_t banner_items = 0;
  bool database_read = false;
  bool database_found = false;  // some candidate exists, read or not
};

// What a collection reads besides the bridge's banners; the defaults are
// the system's.
struct CollectSources {
  std::function<std::vector<std::filesystem::path>()> candidates;
  std::function<bool()> accessibility;
  std::uint64_t snapshot_limit = kSnapshotLimitBytes;
  std::chrono::milliseconds snapshot_deadline = kSnapshotDeadline;
  RecentNotifications* memory = nullptr;  // none: the process-wide memory
};
CollectSources system_collect_sources();

// `since` in Unix milliseconds. Switches banner capture on first.
Result<NotificationCollection> collect_since(std::int64_t since);
Result<NotificationCollection> collect_since(std::int64_t since, const CollectSources& sources);

// {"database_read", "database_error" (text or null), "records_scanned",
//  "invalid_payloads", "empty_payloads", "unknown_sources",
//  "database_items", "banner_items"}.
json::Value stats_value(const NotificationCollection& collection);

}  // namespace tovu::platform::notifications

#endif  // TOVU_PLATFORM_NOTIFICATIONS_COLLECT_H_
