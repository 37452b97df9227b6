/*
 * Collects the distinct senders in one pass with event_sender, then picks the sentence by language
 * and by whether a sender was found.
 */
#include "domain/notification_policy/announcement.h"

#include <fmt/format.h>

#include <optional>
#include <unordered_set>
#include <vector>

#include "domain/notification_policy/sender.h"

namespace tovu::domain::notification_policy {

std::string announcement(const model::jobs::Source& source,
                         std::span<const model::jobs::EventRecord> events,
                         std::string_view language) {
  std::vector<std::string> senders;
  std::unordered_set<std::string> seen;
  for (const model::jobs::EventRecord& event : events) {
    std::optional<std::string> sender = event_sender(source, event);
    // insert reports true only for a name not seen before. The set holds its own copy, so the
    // string can then be moved into the list that keeps the order.
    if (sender && seen.insert(*sender).second) senders.push_back(std::move(*sender));
  }
  const std::string& name = source.name;
  // Counts events, not senders: events from A, A and B give 3 with "A, B".
  const std::size_t count = events.size();
  if (language == "en") {
    if (senders.empty()) return fmt::format("{} received {} new notification(s).", name, count);
    return fmt::format("{} received {} new message(s) from {}.", name, count, fmt::join(senders, ", "));
  }
  if (senders.empty()) return fmt::format("{}收到{}条新消息。", name, count);
  return fmt::format("{}收到来自{}的{}条新消息。", name, fmt::join(senders, "、"), count);
}

}  // namespace tovu::domain::notification_policy
