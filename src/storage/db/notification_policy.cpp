#include "storage/db/notification_policy.h"

#include <string>
#include <utility>

#include "base/json/value.h"
#include "base/json/write.h"
#include "domain/model/jobs/job.h"
#include "domain/model/jobs/source.h"
#include "storage/db/connection.h"

namespace tovu::storage::db::notification_policy {

namespace {

std::string event_ids_json(const domain::model::jobs::Job& job) {
  json::Value ids = json::Value::array();
  for (const auto& id : job.event_ids) ids.push_back(id);
  return json::write_compact(ids);
}

}  // namespace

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

}  // namespace tovu::storage::db::notification_policy
