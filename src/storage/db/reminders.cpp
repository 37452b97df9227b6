#include "storage/db/reminders.h"

#include "domain/record/record.h"
#include "domain/reminders/plan.h"
#include "domain/reminders/records.h"
#include "base/log.h"
#include "base/uuid.h"
#include "domain/model/jobs/job.h"
#include "domain/model/jobs/source.h"
#include "domain/reminders/times.h"
#include "storage/db/connection.h"
#include "storage/db/job_rows.h"

namespace tovu::storage::db::reminders {

Result<void> migrate(Connection& connection) {
  return connection.execute_batch(
      "CREATE TABLE IF NOT EXISTS reminder_plans(id TEXT PRIMARY KEY,source_id TEXT NOT NULL,data "
      "TEXT NOT NULL);CREATE TABLE IF NOT EXISTS reminder_batches(source_id TEXT NOT NULL,batch_id "
      "TEXT NOT NULL,fingerprint TEXT NOT NULL,plan_ids TEXT NOT NULL,PRIMARY "
      "KEY(source_id,batch_id));CREATE TABLE IF NOT EXISTS reminder_occurrences(job_id TEXT "
      "PRIMARY KEY,plan_id TEXT NOT NULL,ordinal INTEGER NOT NULL,scheduled_at INTEGER NOT "
      "NULL,UNIQUE(plan_id,ordinal));");
}

Result<std::vector<json::Value>> previews(const std::vector<domain::reminders::PlanInput>& plans,
                                          std::int64_t now) {
  std::vector<json::Value> entries;
  entries.reserve(plans.size());
  for (const auto& plan : plans) {
    auto next = plan.next(now, 0);
    if (!next) return fail(std::move(next.error()));
    json::Value entry = json::Value::object();
    entry["plan"] = domain::record::to_value(plan, domain::reminders::plan_input_table());
    entry["next_at"] = *next ? json::Value(**next) : json::Value(nullptr);
    entries.push_back(std::move(entry));
  }
  return entries;
}

Result<void> save(Connection& connection, domain::reminders::Plan& plan) {
  plan.revision += 1;
  const std::string data = domain::record::to_text(plan, domain::reminders::plan_record());
  return execute(connection, "UPDATE reminder_plans SET data=?2 WHERE id=?1", {plan.id, data});
}

namespace {

using domain::reminders::Plan;

// Stops a plan whose times cannot be computed: saved paused, logged once
// (it is never due again while paused).
Result<void> park(Connection& connection, Plan& plan, std::string_view category) {
  plan.paused = true;
  log::warn("REMINDER_PLAN_PARKED plan=" + plan.id + " category=" + std::string(category));
  return save(connection, plan);
}

Result<bool> occurrence_waits(Connection& connection, const std::string& plan_id) {
  auto waits = query_bool(connection,
                          "SELECT EXISTS(SELECT 1 FROM reminder_occurrences o JOIN jobs j ON j.id=o.job_id WHERE "
                          "o.plan_id=?1 AND json_extract(j.data,'$.handled')=0 AND "
                          "json_extract(j.data,'$.deleted')=0 AND j.status NOT IN "
                          "('cancelled','skipped','expired','completed','interrupted'))",
                          {plan_id});
  if (!waits) return std::unexpected(std::move(waits.error()));
  return waits->value_or(false);
}

// One due plan; answers whether it made a job.
Result<bool> emit_one(Connection& connection, Plan& plan, std::int64_t now) {
  const std::int64_t due = *plan.next_at;
  auto source_text = query_text(connection, "SELECT data FROM sources WHERE id=?1", {plan.source_id});
  if (!source_text) return std::unexpected(std::move(source_text.error()));
  if (!*source_text) return false;
  auto source = domain::model::jobs::Source::from_text(**source_text);
  if (!source || !source->enabled) return false;

  std::optional<std::int64_t> until;
  if (plan.input.end.until) {
    auto parsed = domain::reminders::parse_instant(*plan.input.end.until);
    if (!parsed) {
      if (auto parked = park(connection, plan, "end"); !parked) return std::unexpected(std::move(parked.error()));
      return false;
    }
    until = *parsed;
  }
  if (until && *until < now) {
    plan.next_at.reset();
    if (auto saved = save(connection, plan); !saved) return std::unexpected(std::move(saved.error()));
    return false;
  }

  auto waits = occurrence_waits(connection, plan.id);
  if (!waits) return std::unexpected(std::move(waits.error()));
  if (*waits) {
    if (plan.input.end.count && plan.emitted >= *plan.input.end.count) {
      plan.next_at.reset();
    } else {
      auto next = plan.input.schedule.next(now + 1);
      if (!next) {
        if (auto parked = park(connection, plan, "schedule"); !parked) return std::unexpected(std::move(parked.error()));
        return false;
      }
      plan.next_at = *next && (!until || *until >= **next) ? *next : std::nullopt;
    }
    if (auto saved = save(connection, plan); !saved) return std::unexpected(std::move(saved.error()));
    return false;
  }

  auto next = plan.input.next(now + 1, plan.emitted + 1);
  if (!next) {
    if (auto parked = park(connection, plan, "schedule"); !parked) return std::unexpected(std::move(parked.error()));
    return false;
  }
  auto job_id = uuid::generate_v4_hyphenated();
  if (!job_id) return std::unexpected(std::move(job_id.error()));
  domain::model::jobs::Job job;
  job.id = *job_id;
  job.kind = "reminder";
  job.title = plan.input.title;
  job.text = plan.input.text;
  job.original_text = plan.input.text;
  job.status = "queued";
  job.priority = "normal";
  job.sensitivity = "normal";
  job.source_id = source->id;
  job.source_name = source->name;
  job.created_at = job.updated_at = job.ready_at = job.merge_until = now;
  if (auto written = write_job(connection, job); !written) return std::unexpected(std::move(written.error()));
  if (auto inserted = execute_bound(connection, "INSERT INTO reminder_occurrences VALUES(?1,?2,?3,?4)",
                                    {job.id, plan.id, static_cast<std::int64_t>(plan.emitted), due});
      !inserted) {
    return std::unexpected(std::move(inserted.error()));
  }
  plan.emitted += 1;
  plan.next_at = *next;
  if (auto saved = save(connection, plan); !saved) return std::unexpected(std::move(saved.error()));
  return true;
}

}  // namespace

Result<std::size_t> emit_due_reminders(Connection& connection, std::int64_t now) {
  auto statement = Statement::prepare(
      connection,
      "SELECT r.data FROM reminder_plans r JOIN sources s ON s.id = json_extract(r.data,'$.source_id') "
      "WHERE json_valid(r.data) AND json_valid(s.data) AND json_extract(s.data,'$.enabled')=1 AND "
      "json_extract(r.data,'$.paused')=0 AND json_extract(r.data,'$.cancelled')=0 AND "
      "json_extract(r.data,'$.next_at')<=?1 LIMIT 100");
  if (!statement) return std::unexpected(std::move(statement.error()));
  if (auto bound = statement->bind_int(1, now); !bound) return std::unexpected(std::move(bound.error()));
  std::vector<std::string> rows;
  for (;;) {
    auto more = statement->step();
    if (!more) return std::unexpected(std::move(more.error()));
    if (!*more) break;
    auto text = statement->text(0);
    if (!text) return std::unexpected(std::move(text.error()));
    rows.push_back(std::move(*text));
  }
  std::size_t made = 0;
  for (const std::string& row : rows) {
    auto plan = domain::record::from_text(row, domain::reminders::plan_record());
    if (!plan || !plan->next_at) continue;  // not a plan: passed over
    auto emitted = emit_one(connection, *plan, now);
    if (!emitted) return std::unexpected(std::move(emitted.error()));
    if (*emitted) ++made;
  }
  return made;
}

}  // namespace tovu::storage::db::reminders
