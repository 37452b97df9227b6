#include "storage/db/queries/counts.h"

#include <sqlite3.h>

#include <string>
#include <string_view>
#include <utility>

#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/queries/counts_cache.h"
#include "storage/db/queries/visibility.h"

namespace tovu::storage::db::queries {

namespace {

using domain::model::jobs::Job;

Result<MessageCounts> count_messages(Connection& connection) {
  MessageCounts counts;
  auto agents = query_nullable_integer(
      connection, "SELECT count(*) FROM agent_activity WHERE pending=1", {});
  if (!agents) return fail(std::move(agents.error()));
  counts.agent_pending = static_cast<std::uint64_t>(agents->value_or(0));
  auto statement = Statement::prepare(
      connection,
      "SELECT data FROM jobs WHERE COALESCE(json_extract(data,'$.deleted'),0)=0 AND "
      "json_extract(data,'$.replay_of') IS NULL AND NOT EXISTS(SELECT 1 FROM briefing_members bm "
      "WHERE bm.original_job_id=jobs.id)");
  if (!statement) return fail(std::move(statement.error()));
  const auto visible = visibility();
  const std::int64_t now = domain::model::now_ms();
  for (;;) {
    auto row = statement->step();
    if (!row) return fail(std::move(row.error()));
    if (!*row) return counts;
    auto data = statement->text(0);
    if (!data) return fail(std::move(data.error()));
    auto job = Job::from_text(*data);
    if (!job) return fail(std::move(job.error()));
    auto projected = visible->project(connection, *job);
    if (!projected) return fail(std::move(projected.error()));
    if (*projected) counts.record(**projected, now);
  }
}

Result<MessageCounts> counts_in(Connection& connection, CountsCache& cache) {
  const std::int64_t changes = sqlite3_total_changes64(connection.raw());
  auto version = query_nullable_integer(connection, "PRAGMA data_version", {});
  if (!version) return fail(std::move(version.error()));
  const std::int64_t data_version = version->value_or(0);
  {
    auto held = cache.entry.lock("Message counts unavailable");
    if (!held) return fail(std::move(held.error()));
    const auto& entry = **held;
    if (entry && entry->total_changes == changes && entry->data_version == data_version &&
        (!entry->counts.next_expiry || *entry->counts.next_expiry > domain::model::now_ms())) {
      return entry->counts;
    }
  }
  auto counts = count_messages(connection);
  if (!counts) return counts;
  auto held = cache.entry.lock("Message counts unavailable");
  if (!held) return fail(std::move(held.error()));
  **held = CountsEntry{changes, data_version, *counts};
  return counts;
}

}  // namespace

void MessageCounts::record(const Job& job, std::int64_t now) {
  ++total;
  if (job.handled || job.archived) return;
  const std::string_view status = job.status;
  if (status == "skipped" || status == "expired" || status == "completed" ||
      status == "cancelled") {
    return;
  }
  if (job.expires_at) {
    if (*job.expires_at <= now) return;
    if (!next_expiry || *job.expires_at < *next_expiry) next_expiry = job.expires_at;
  }
  ++pending;
  if (status == "pending_summary" || status == "queued" || status == "synthesizing") {
    ++queued;
    ++unspoken;
  } else if (status == "failed") {
    ++failed;
    ++unspoken;
  } else if (status == "interrupted") {
    ++interrupted;
    ++unspoken;
  } else if (status == "paused" || status == "playing") {
    ++unspoken;
  }
}

json::Value MessageCounts::to_json() const {
  json::Value out = json::Value::object();
  if (agent_pending > 0) out["agent_pending"] = agent_pending;
  if (failed > 0) out["failed"] = failed;
  if (interrupted > 0) out["interrupted"] = interrupted;
  out["queued"] = queued;
  out["total"] = total;
  out["unspoken"] = unspoken;
  return out;
}

}  // namespace tovu::storage::db::queries

namespace tovu::storage::db {

boost::asio::awaitable<Result<queries::MessageCounts>> Database::message_counts() const {
  auto work = [cache = counts_cache_](Connection& connection) {
    return queries::counts_in(connection, *cache);
  };
  co_return co_await read(std::move(work));
}

}  // namespace tovu::storage::db
