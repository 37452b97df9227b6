#include "domain/notification_policy/announcement.h"

#include <optional>
#include <unordered_set>
#include <vector>

#include "domain/notification_policy/sender.h"

namespace tovu::domain::notification_policy {
namespace {

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out.append(separator);
    out.append(parts[i]);
  }
  return out;
}

}  // namespace

std::string announcement(const model::jobs::Source& source,
                         std::span<const model::jobs::EventRecord> events,
                         std::string_view language) {
  std::vector<std::string> senders;
  std::unordered_set<std::string> seen;
  for (const model::jobs::EventRecord& event : events) {
    std::optional<std::string> sender = event_sender(source, event);
    if (sender && seen.insert(*sender).second) senders.push_back(std::move(*sender));
  }
  const std::string count = std::to_string(events.size());
  const std::string& name = source.name;
  if (language == "en") {
    if (senders.empty()) return name + " received " + count + " new notification(s).";
    return name + " received " + count + " new message(s) from " + joined(senders, ", ") + ".";
  }
  if (senders.empty()) return name + "收到" + count + "条新消息。";
  return name + "收到来自" + joined(senders, "、") + "的" + count + "条新消息。";
}

}  // namespace tovu::domain::notification_policy
