#include "platform/notifications/merge.h"

#include <algorithm>
#include <set>
#include <utility>

namespace tovu::platform::notifications {

namespace {

std::uint64_t distance(std::int64_t a, std::int64_t b) {
  return a > b ? static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b)
               : static_cast<std::uint64_t>(b) - static_cast<std::uint64_t>(a);
}

void lower_ascii(std::string& text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
}

bool by_timestamp(const CapturedNotification& a, const CapturedNotification& b) { return a.timestamp < b.timestamp; }

}  // namespace

RecentNotifications::Kind RecentNotifications::kind_of(std::string_view id) {
  if (id.starts_with("db-")) return Kind::database;
  if (id.starts_with("ax-")) return Kind::banner;
  return Kind::other;
}

RecentNotifications::Entry* RecentNotifications::partner_for(const CapturedNotification& record, Kind kind) {
  const Kind wanted = kind == Kind::database ? Kind::banner : Kind::database;
  Entry* best = nullptr;
  std::uint64_t best_distance = 0;
  for (Entry& entry : entries_) {
    if (entry.used || entry.kind != wanted || entry.source != record.source || entry.title != record.title ||
        entry.body != record.body) {
      continue;
    }
    const std::uint64_t apart = distance(entry.timestamp, record.timestamp);
    if (apart > static_cast<std::uint64_t>(kPairingWindowMs)) continue;
    if (best == nullptr || apart < best_distance) {
      best = &entry;
      best_distance = apart;
    }
  }
  return best;
}

std::vector<CapturedNotification> RecentNotifications::merge(std::vector<CapturedNotification> database,
                                                             std::vector<CapturedNotification> banners) {
  std::vector<CapturedNotification> records = std::move(database);
  records.insert(records.end(), std::make_move_iterator(banners.begin()), std::make_move_iterator(banners.end()));
  std::stable_sort(records.begin(), records.end(), by_timestamp);

  std::vector<CapturedNotification> emitted;
  {
    std::lock_guard lock(mutex_);
    const Clock::time_point now = now_();
    for (CapturedNotification& record : records) lower_ascii(record.source);
    std::erase_if(entries_, [&](const Entry& entry) { return entry.seen_at < now - kRecentWindow; });
    std::stable_sort(records.begin(), records.end(), [](const CapturedNotification& a, const CapturedNotification& b) {
      const Kind ka = kind_of(a.id), kb = kind_of(b.id);
      if (ka != kb) return ka < kb;
      return a.timestamp < b.timestamp;
    });

    std::set<std::string> handled;
    std::set<std::string> emitted_ids;
    for (CapturedNotification& record : records) {
      if (!handled.insert(record.id).second) continue;
      const Kind kind = kind_of(record.id);
      if (kind == Kind::banner &&
          (record.source.empty() || record.source == "unknown" || record.source == "com.apple.notificationcenterui")) {
        record.source = std::string(kUnknownBannerSource);
      }
      auto seen = std::find_if(entries_.begin(), entries_.end(),
                               [&](const Entry& entry) { return entry.arrival_id == record.id; });
      if (seen != entries_.end()) {
        record.id = seen->canonical_id;
      } else {
        const std::string arrival = record.id;
        bool paired = false;
        if (kind != Kind::other && !record.source.starts_with("unknown") &&
            record.source.find('.') != std::string::npos) {
          if (Entry* partner = partner_for(record, kind)) {
            partner->used = true;
            record.id = partner->canonical_id;
            paired = true;
          }
        }
        if (entries_.size() >= kRecentLimit) entries_.pop_front();
        entries_.push_back(Entry{.arrival_id = arrival,
                                 .canonical_id = record.id,
                                 .source = record.source,
                                 .title = record.title,
                                 .body = record.body,
                                 .seen_at = now,
                                 .timestamp = record.timestamp,
                                 .used = paired,
                                 .kind = kind});
      }
      if (emitted_ids.insert(record.id).second) emitted.push_back(std::move(record));
    }
  }
  std::stable_sort(emitted.begin(), emitted.end(), by_timestamp);
  return emitted;
}

RecentNotifications& recent_notifications() {
  static auto* memory = new RecentNotifications();  // never destroyed: collections may run at exit
  return *memory;
}

std::vector<CapturedNotification> merge_notifications(std::vector<CapturedNotification> database,
                                                      std::vector<CapturedNotification> banners) {
  return recent_notifications().merge(std::move(database), std::move(banners));
}

}  // namespace tovu::platform::notifications
