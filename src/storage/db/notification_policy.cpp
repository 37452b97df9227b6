#include "storage/db/notification_policy.h"

#include <algorithm>
#include <string>

#include "base/json/value.h"
#include "base/json/write.h"
#include "domain/model/jobs/job.h"
#include "domain/model/jobs/source.h"
#include "storage/db/connection.h"

namespace tovu::storage::db::notification_policy {

using domain::model::jobs::EventRecord;
using domain::model::jobs::Job;

namespace {

std::string event_ids_json(const domain::model::jobs::Job& job) {
  json::Value ids = json::Value::array();
  for (const auto& id : job.event_ids) ids.push_back(id);
  return json::write_compact(ids);
}

}  // namespace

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

Result<bool> has_private(Connection& connection, const domain::model::jobs::Job& job) {
  const std::string ids = event_ids_json(job);
  auto orphaned = query_bool(
      connection,
      "SELECT EXISTS(SELECT 1 FROM events e WHERE e.id IN (SELECT value FROM json_each(?1)) AND "
      "json_extract(e.data,'$.source_kind')='notification' AND NOT EXISTS(SELECT 1 FROM sources s "
      "WHERE s.id=e.source_id))",
      {ids});
  if (!orphaned) return fail(std::move(orphaned.error()));
  if (orphaned->value_or(false)) return true;
  auto statement = Statement::prepare(
      connection,
      "SELECT DISTINCT s.data FROM sources s WHERE (s.id=?2 OR s.id IN (SELECT source_id FROM "
      "events WHERE id IN (SELECT value FROM json_each(?1))) OR s.id IN (SELECT source_id FROM jobs "
      "WHERE id=?3)) AND json_extract(s.data,'$.kind')='notification' AND "
      "json_extract(s.data,'$.config.sender_only')=1");
  if (!statement) return fail(std::move(statement.error()));
  for (auto bound : {statement->bind_text(1, ids), statement->bind_text(2, job.source_id),
                     statement->bind_optional_text(3, job.replay_of)}) {
    if (!bound) return fail(std::move(bound.error()));
  }
  // Every sender-only source is read, so that a stored source that does not
  // read fails the question.
  bool any = false;
  for (;;) {
    auto row = statement->step();
    if (!row) return fail(std::move(row.error()));
    if (!*row) return any;
    auto data = statement->text(0);
    if (!data) return fail(std::move(data.error()));
    if (auto source = domain::model::jobs::Source::from_text(*data); !source) {
      return fail(std::move(source.error()));
    }
    any = true;
  }
}

// Completed by the notification store work.
Result<void> reconcile(Connection&, const std::optional<domain::model::jobs::Source>&,
                       const domain::model::jobs::Source&) {
  return {};
}

}  // namespace tovu::storage::db::notification_policy
