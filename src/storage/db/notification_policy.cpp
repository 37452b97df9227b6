#include "storage/db/notification_policy.h"

#include <algorithm>
#include <string>

#include "domain/model/jobs/job.h"
#include "domain/model/jobs/source.h"
#include "storage/db/connection.h"

namespace tovu::storage::db::notification_policy {

using domain::model::jobs::EventRecord;
using domain::model::jobs::Job;

Result<std::vector<EventRecord>> events(Connection& connection, const Job& job) {
  std::vector<EventRecord> found;
  found.reserve(job.event_ids.size());
  for (const std::string& id : job.event_ids) {
    auto data = query_nullable_text(connection, "SELECT data FROM events WHERE id=?1", {id});
    if (!data) return fail(std::move(data.error()));
    if (!*data) continue;
    auto event = EventRecord::from_text(**data);
    if (!event) return fail(std::move(event.error()));
    found.push_back(std::move(*event));
  }
  std::stable_sort(found.begin(), found.end(), [](const EventRecord& a, const EventRecord& b) {
    return a.created_at < b.created_at;
  });
  return found;
}

Result<void> order_originals(Connection& connection, Job& job) {
  auto sorted = events(connection, job);
  if (!sorted) return fail(std::move(sorted.error()));
  if (sorted->size() < job.event_ids.size()) return fail(std::string(kOriginalsIncomplete));
  job.event_ids.clear();
  job.original_text.clear();
  for (const EventRecord& event : *sorted) {
    if (!job.event_ids.empty()) job.original_text += "\n\n";
    job.event_ids.push_back(event.id);
    job.original_text += event.body;
  }
  return {};
}

// Completed by the notification store work.
Result<void> reconcile(Connection&, const std::optional<domain::model::jobs::Source>&,
                       const domain::model::jobs::Source&) {
  return {};
}

}  // namespace tovu::storage::db::notification_policy
