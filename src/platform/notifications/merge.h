// One list per collection in which each notification occurs once: the
// history database's records ("db-" identifiers) and the captured banners
// ("ax-") merged, a banner that repeats a stored notification dropped, and
// a notification seen in the last two minutes given the identifier it was
// first seen under.
//
//   auto items = platform::notifications::merge_notifications(std::move(rows), std::move(banners));
//
// A banner pairs with a database record of the same dotted source, title
// and body whose timestamp is at most 3 s away. The memory of what was
// seen holds the newest 2,048 notifications of the last 120 s and lasts
// for the process.
#ifndef TOVU_PLATFORM_NOTIFICATIONS_MERGE_H_
#define TOVU_PLATFORM_NOTIFICATIONS_MERGE_H_

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "domain/notification_policy/captured_notification.h"

namespace tovu::platform::notifications {

using domain::notification_policy::CapturedNotification;

inline constexpr std::size_t kRecentLimit = 2'048;
inline constexpr std::chrono::seconds kRecentWindow{120};
inline constexpr std::int64_t kPairingWindowMs = 3'000;
inline constexpr std::string_view kUnknownBannerSource = "unknown:accessibility";

class RecentNotifications {
 public:
  using Clock = std::chrono::steady_clock;

  explicit RecentNotifications(std::function<Clock::time_point()> now = Clock::now) : now_(std::move(now)) {}

  // The merged list in ascending timestamp order. Merges of one memory run
  // one at a time.
  std::vector<CapturedNotification> merge(std::vector<CapturedNotification> database,
                                          std::vector<CapturedNotification> banners);

 private:
  enum class Kind { database, banner, other };
  struct Entry {
    std::string arrival_id;
    std::string canonical_id;
    std::string source;
    std::string title;
    std::string body;
    Clock::time_point seen_at;
    std::int64_t timestamp = 0;
    bool used = false;
    Kind kind = Kind::other;
  };
  static Kind kind_of(std::string_view id);
  Entry* partner_for(const CapturedNotification& record, Kind kind);

  std::function<Clock::time_point()> now_;
  std::mutex mutex_;
  std::deque<Entry> entries_;  // oldest first
};

// The process-wide memory.
RecentNotifications& recent_notifications();
std::vector<CapturedNotification> merge_notifications(std::vector<CapturedNotification> database,
                                                      std::vector<CapturedNotification> banners);

}  // namespace tovu::platform::notifications

#endif  // TOVU_PLATFORM_NOTIFICATIONS_MERGE_H_
