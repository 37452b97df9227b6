#include "storage/db/queries/counts.h"

#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/queries/counts_cache.h"
#include "storage/db/queries/visibility.h"

namespace tovu::storage::db::queries {

namespace {

using domain::model::jobs::Job;

// A row of `jobs` (NEW., OLD. or none) that is a message before the
// projection but for briefings: neither deleted nor a replay copy.
#define TOVU_MESSAGE_ROW(row) \
  "COALESCE(json_extract(" row "data,'$.deleted'),0)=0 AND json_extract(" row "data,'$.replay_of') IS NULL"

// The jobs that are messages before the projection.
constexpr std::string_view kMessageRows =
    TOVU_MESSAGE_ROW("") " AND NOT EXISTS(SELECT 1 FROM briefing_members bm WHERE bm.original_job_id=jobs.id)";

// job_count_log names, in the order of the writes, each job whose count
// may have changed, or NULL for all of them; the triggers below write it in
// the transaction of the change, whoever writes. A job is projected from
// its own row, the events it lists, the sources of those events, the mail
// ledger and the kinds of its mails, its external batch, its mail review
// run and whether a briefing holds it; the mail of an event without a mail
// identity is found through the other jobs that list the event. So:
//   - a job written or deleted names itself, and all jobs when its list of
//     events changes while a ledger row names it as its notification job;
//   - an event names the jobs that list it, a batch member its batch, a
//     briefing member its original job;
//   - the ledger (except the reminder time), the mail kinds, the sources
//     and the review tables name all jobs.
// The log keeps its last 4096 entries.
constexpr std::string_view kLogTable =
    "CREATE TABLE IF NOT EXISTS job_count_log(seq INTEGER PRIMARY KEY AUTOINCREMENT,job_id TEXT);"
    "CREATE TRIGGER IF NOT EXISTS job_count_log_trim AFTER INSERT ON job_count_log BEGIN "
    "DELETE FROM job_count_log WHERE seq<=NEW.seq-4096; END;";

#define TOVU_EVENT_LIST(row) \
  "(CASE WHEN json_valid(" row ".data) THEN json_extract(" row ".data,'$.event_ids') END)"

constexpr std::string_view kJobTriggers =
    "CREATE TRIGGER IF NOT EXISTS job_count_insert AFTER INSERT ON jobs BEGIN "
    "INSERT INTO job_count_log(job_id) VALUES(NEW.id); "
    "INSERT INTO job_count_log(job_id) SELECT NULL WHERE EXISTS(SELECT 1 FROM mail_ledger WHERE "
    "notification_job=NEW.id); END;"
    "CREATE TRIGGER IF NOT EXISTS job_count_update AFTER UPDATE ON jobs BEGIN "
    "INSERT INTO job_count_log(job_id) VALUES(NEW.id); "
    "INSERT INTO job_count_log(job_id) SELECT OLD.id WHERE OLD.id IS NOT NEW.id; "
    "INSERT INTO job_count_log(job_id) SELECT NULL WHERE CASE WHEN EXISTS(SELECT 1 FROM "
    "mail_ledger WHERE notification_job IN (OLD.id,NEW.id)) THEN OLD.id IS NOT NEW.id OR "
    TOVU_EVENT_LIST("OLD") " IS NOT " TOVU_EVENT_LIST("NEW") " ELSE 0 END; END;"
    "CREATE TRIGGER IF NOT EXISTS job_count_delete AFTER DELETE ON jobs BEGIN "
    "INSERT INTO job_count_log(job_id) VALUES(OLD.id); "
    "INSERT INTO job_count_log(job_id) SELECT NULL WHERE EXISTS(SELECT 1 FROM mail_ledger WHERE "
    "notification_job=OLD.id); END;";
#undef TOVU_EVENT_LIST
// (The CASE reads the two lists only for a notification job: reading them
// parses both rows.)

// The three triggers of `table` that log `insert_sql`, `delete_sql` and
// both on an update (of `columns` when given); NEW and OLD are the row.
std::string log_triggers(std::string_view table, std::string_view insert_sql,
                         std::string_view delete_sql, std::string_view columns = {}) {
  std::string sql;
  const auto trigger = [&](std::string_view name, std::string_view event, std::string_view body) {
    sql += "CREATE TRIGGER IF NOT EXISTS job_count_";
    sql += table;
    sql += "_";
    sql += name;
    sql += " AFTER ";
    sql += event;
    sql += " ON ";
    sql += table;
    sql += " BEGIN ";
    sql += body;
    sql += " END;";
  };
  trigger("insert", "INSERT", insert_sql);
  std::string update = "UPDATE";
  if (!columns.empty()) update += std::string(" OF ") + std::string(columns);
  trigger("update", update, std::string(insert_sql) + " " + std::string(delete_sql));
  trigger("delete", "DELETE", delete_sql);
  return sql;
}

constexpr std::string_view kAll = "INSERT INTO job_count_log(job_id) VALUES(NULL);";

constexpr std::string_view kNamingAll[] = {
    "mail_visibility",      "sources",                    "mail_reviews",
    "mail_review_members",  "mail_review_delivery",       "mail_review_delivery_alias",
    "mail_review_replays",  "mail_language_cache"};

// Every table the triggers are on or read.
constexpr std::string_view kLoggedTables[] = {
    "jobs",          "job_events",       "mail_ledger",         "events",
    "external_batch_members", "briefing_members", "mail_visibility", "sources",
    "mail_reviews",  "mail_review_members", "mail_review_delivery", "mail_review_delivery_alias",
    "mail_review_replays", "mail_language_cache"};

std::string dependency_triggers() {
  std::string sql;
  sql += log_triggers(
      "events",
      "INSERT INTO job_count_log(job_id) SELECT job_id FROM job_events WHERE event_id=NEW.id;",
      "INSERT INTO job_count_log(job_id) SELECT job_id FROM job_events WHERE event_id=OLD.id;");
  sql += log_triggers("external_batch_members",
                      "INSERT INTO job_count_log(job_id) VALUES(NEW.batch_id);",
                      "INSERT INTO job_count_log(job_id) VALUES(OLD.batch_id);");
  sql += log_triggers("briefing_members",
                      "INSERT INTO job_count_log(job_id) VALUES(NEW.original_job_id);",
                      "INSERT INTO job_count_log(job_id) VALUES(OLD.original_job_id);");
  sql += log_triggers("mail_ledger", kAll, kAll,
                      "key,uid,analysis_state,analysis_json,message_json,header_json,"
                      "notification_job");
  for (std::string_view table : kNamingAll) sql += log_triggers(table, kAll, kAll);
  return sql;
}

// One message as the counters see it, or none when it is hidden.
Result<std::optional<CountedJob>> project_row(Connection& connection, const Visibility::Projection& project,
                                              std::string_view data) {
  auto job = Job::from_text(data);
  if (!job) return fail(std::move(job.error()));
  auto projected = project(connection, *job);
  if (!projected) return fail(std::move(projected.error()));
  if (!*projected) return std::optional<CountedJob>();
  return std::optional<CountedJob>(CountedJob::of(**projected));
}

// The newest log entry (0 before the first).
Result<std::int64_t> log_head(Connection& connection) {
  auto seq = query_nullable_integer(
      connection, "SELECT seq FROM sqlite_sequence WHERE name='job_count_log'", {});
  if (!seq) return fail(std::move(seq.error()));
  return seq->value_or(0);
}

// job_count_fields holds the counted fields of each message row as its
// document stores them (handled and archived as the jobs table's is_handled
// and is_archived read them), and whether they have the types a job's
// document gives them (else the row is read whole), so that a count from
// every job reads them without parsing a document. The triggers on jobs
// keep it in the transaction of each write, whoever writes; a job without
// an id has no row.
#define TOVU_COUNTED_FIELDS(row)                                                                        \
  "json_extract(" row "data,'$.status'),COALESCE(json_extract(" row "data,'$.handled'),0),"           \
  "COALESCE(json_extract(" row "data,'$.archived'),0),json_extract(" row "data,'$.expires_at'),"      \
  "COALESCE(json_type(" row "data,'$.status')='text' AND COALESCE(json_type(" row "data,'$.handled'),"  \
  "'false') IN ('true','false') AND COALESCE(json_type(" row "data,'$.archived'),'false') IN "          \
  "('true','false') AND COALESCE(json_type(" row "data,'$.expires_at'),'null') IN ('integer','null'),0)"

constexpr std::string_view kFieldsTable =
    "CREATE TABLE IF NOT EXISTS job_count_fields(id TEXT PRIMARY KEY,status,handled,archived,"
    "expires_at,typed) WITHOUT ROWID;";

constexpr std::string_view kFieldTriggerNames[] = {"job_count_fields_insert", "job_count_fields_update",
                                                   "job_count_fields_delete"};

// (An insert that replaces a row deletes it without the delete trigger.)
constexpr std::string_view kFieldTriggers =
    "CREATE TRIGGER job_count_fields_insert AFTER INSERT ON jobs BEGIN "
    "DELETE FROM job_count_fields WHERE id=NEW.id; "
    "INSERT INTO job_count_fields SELECT NEW.id," TOVU_COUNTED_FIELDS("NEW.") " WHERE NEW.id IS NOT NULL "
    "AND " TOVU_MESSAGE_ROW("NEW.") "; END;"
    "CREATE TRIGGER job_count_fields_update AFTER UPDATE OF id,data ON jobs BEGIN "
    "DELETE FROM job_count_fields WHERE id IN (OLD.id,NEW.id); "
    "INSERT INTO job_count_fields SELECT NEW.id," TOVU_COUNTED_FIELDS("NEW.") " WHERE NEW.id IS NOT NULL "
    "AND " TOVU_MESSAGE_ROW("NEW.") "; END;"
    "CREATE TRIGGER job_count_fields_delete AFTER DELETE ON jobs BEGIN "
    "DELETE FROM job_count_fields WHERE id=OLD.id; END;";

constexpr std::string_view kFillFields =
    "DELETE FROM job_count_fields;"
    "INSERT INTO job_count_fields SELECT id," TOVU_COUNTED_FIELDS("") " FROM jobs WHERE id IS NOT NULL AND "
    TOVU_MESSAGE_ROW("") ";";
#undef TOVU_COUNTED_FIELDS
#undef TOVU_MESSAGE_ROW

constexpr std::string_view kCountedRows =
    "SELECT f.id,f.status,f.handled,f.archived,f.expires_at,f.typed FROM job_count_fields f WHERE NOT "
    "EXISTS(SELECT 1 FROM briefing_members bm WHERE bm.original_job_id=f.id)";

// The message read whole and projected.
Result<std::optional<CountedJob>> project_stored(Connection& connection, const Visibility::Projection& project,
                                                 std::string_view id) {
  auto row = connection.cached("SELECT data FROM jobs WHERE id=?1");
  if (!row) return fail(std::move(row.error()));
  if (auto bound = (*row)->bind_text(1, id); !bound) return fail(std::move(bound.error()));
  auto found = (*row)->step();
  if (!found) return fail(std::move(found.error()));
  if (!*found) return fail(std::string(kNoRows));
  auto data = (*row)->text(0);
  if (!data) return fail(std::move(data.error()));
  return project_row(connection, project, *data);
}

// Every message as a projection that changes only the jobs `reached` names
// counts it: those read whole and projected, the others counted from their
// fields in job_count_fields, a failed or interrupted job expiring once past its
// expiry (as summary::expire_stopped does).
Result<CountsTally> reached_tally(Connection& connection, const Visibility::Reached& reached, std::int64_t seq) {
  CountsTally tally;
  tally.seq = seq;
  auto statement = Statement::prepare(connection, kCountedRows);
  if (!statement) return fail(std::move(statement.error()));
  const std::int64_t now = std::max<std::int64_t>(domain::model::now_ms(), 0);
  for (;;) {
    auto row = statement->step();
    if (!row) return fail(std::move(row.error()));
    if (!*row) break;
    auto id = statement->text(0);
    if (!id) return fail(std::move(id.error()));
    auto typed = statement->boolean(5);
    if (!typed) return fail(std::move(typed.error()));
    if (!*typed || reached.changed.contains(*id)) {
      auto counted = project_stored(connection, reached.project, *id);
      if (!counted) return fail(std::move(counted.error()));
      if (*counted) tally.jobs.insert_or_assign(std::move(*id), std::move(**counted));
      continue;
    }
    CountedJob job;
    auto status = statement->text(1);
    if (!status) return fail(std::move(status.error()));
    job.status = std::move(*status);
    auto handled = statement->boolean(2);
    if (!handled) return fail(std::move(handled.error()));
    job.handled = *handled;
    auto archived = statement->boolean(3);
    if (!archived) return fail(std::move(archived.error()));
    job.archived = *archived;
    auto expires_at = statement->optional_integer(4);
    if (!expires_at) return fail(std::move(expires_at.error()));
    job.expires_at = *expires_at;
    if (!job.handled && (job.status == "interrupted" || job.status == "failed") && job.expires_at &&
        *job.expires_at <= now) {
      job.status = "expired";
    }
    tally.jobs.insert_or_assign(std::move(*id), std::move(job));
  }
  return tally;
}

// Every message projected, as of the log entry `seq` (read before).
Result<CountsTally> full_tally(Connection& connection, std::shared_ptr<const Visibility> visible,
                               std::int64_t seq) {
  if (visible->project_reached) {
    auto reached = visible->project_reached(connection);
    if (!reached) return fail(std::move(reached.error()));
    auto tally = reached_tally(connection, *reached, seq);
    if (!tally) return fail(std::move(tally.error()));
    tally->projection = std::move(visible);
    return tally;
  }
  CountsTally tally;
  tally.seq = seq;
  Visibility::Projection project = visible->project;
  if (visible->project_many) {
    auto many = visible->project_many(connection);
    if (!many) return fail(std::move(many.error()));
    project = std::move(*many);
  }
  auto statement = Statement::prepare(
      connection, std::string("SELECT id,data FROM jobs WHERE ") + std::string(kMessageRows));
  if (!statement) return fail(std::move(statement.error()));
  for (;;) {
    auto row = statement->step();
    if (!row) return fail(std::move(row.error()));
    if (!*row) break;
    auto id = statement->text(0);
    if (!id) return fail(std::move(id.error()));
    auto data = statement->text(1);
    if (!data) return fail(std::move(data.error()));
    auto counted = project_row(connection, project, *data);
    if (!counted) return fail(std::move(counted.error()));
    if (*counted) tally.jobs.insert_or_assign(std::move(*id), std::move(**counted));
  }
  tally.projection = std::move(visible);
  return tally;
}

// Brings the tally up to the log's newest entry by projecting again the
// jobs logged since; false when it cannot (the log names all jobs, or no
// longer holds the entries after the tally's).
Result<bool> catch_up(Connection& connection, CountsTally& tally) {
  auto statement = Statement::prepare(
      connection, "SELECT seq,job_id FROM job_count_log WHERE seq>=?1 ORDER BY seq");
  if (!statement) return fail(std::move(statement.error()));
  if (auto bound = statement->bind_int(1, tally.seq); !bound) return fail(std::move(bound.error()));
  std::vector<std::string> changed;
  std::int64_t seq = tally.seq;
  bool first = true;
  for (;;) {
    auto row = statement->step();
    if (!row) return fail(std::move(row.error()));
    if (!*row) break;
    auto at = statement->integer(0);
    if (!at) return fail(std::move(at.error()));
    // The tally's own entry must still be there (none before the first),
    // so that nothing between it and the next was trimmed away.
    if (first && *at != tally.seq) return false;
    first = false;
    if (*at == tally.seq) continue;
    auto id = statement->optional_text(1);
    if (!id) return fail(std::move(id.error()));
    if (!*id) return false;
    changed.push_back(std::move(**id));
    seq = *at;
  }
  if (first && tally.seq != 0) return false;
  auto head = log_head(connection);
  if (!head) return fail(std::move(head.error()));
  if (*head != seq) return false;
  auto job = connection.cached(std::string("SELECT data FROM jobs WHERE id=?1 AND ") +
                               std::string(kMessageRows));
  if (!job) return fail(std::move(job.error()));
  std::sort(changed.begin(), changed.end());
  changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
  for (const std::string& id : changed) {
    (*job)->reset();
    if (auto bound = (*job)->bind_text(1, id); !bound) return fail(std::move(bound.error()));
    auto row = (*job)->step();
    if (!row) return fail(std::move(row.error()));
    std::optional<CountedJob> counted;
    if (*row) {
      auto data = (*job)->text(0);
      if (!data) return fail(std::move(data.error()));
      auto projected = project_row(connection, tally.projection->project, *data);
      if (!projected) return fail(std::move(projected.error()));
      counted = std::move(*projected);
    }
    (*job)->reset();
    if (counted) {
      tally.jobs.insert_or_assign(id, std::move(*counted));
    } else {
      tally.jobs.erase(id);
    }
  }
  tally.seq = seq;
  return true;
}

// The tally brought up to date: caught up from the log when it is current
// and made by the same projection, else made again from every message.
// Without a log (a file whose schema lacks a table the triggers need)
// every count makes it again.
Result<const CountsTally*> current_tally(Connection& connection, std::optional<CountsTally>& tally) {
  auto visible = visibility();
  auto logged = table_exists(connection, "job_count_log");
  if (!logged) return fail(std::move(logged.error()));
  if (*logged && tally && tally->projection == visible) {
    auto caught = catch_up(connection, *tally);
    if (!caught) {
      tally.reset();
      return fail(std::move(caught.error()));
    }
    if (*caught) return &*tally;
  }
  tally.reset();
  std::int64_t head = 0;
  if (*logged) {
    auto read = log_head(connection);
    if (!read) return fail(std::move(read.error()));
    head = *read;
  }
  auto full = full_tally(connection, std::move(visible), head);
  if (!full) return fail(std::move(full.error()));
  tally = std::move(*full);
  return &*tally;
}

Result<MessageCounts> count_messages(Connection& connection, CountsCache& cache) {
  MessageCounts counts;
  auto agents = query_nullable_integer(
      connection, "SELECT count(*) FROM agent_activity WHERE pending=1", {});
  if (!agents) return fail(std::move(agents.error()));
  counts.agent_pending = static_cast<std::uint64_t>(agents->value_or(0));
  auto held = cache.tally.lock("Message counts unavailable");
  if (!held) return fail(std::move(held.error()));
  auto tally = current_tally(connection, **held);
  if (!tally) return fail(std::move(tally.error()));
  const std::int64_t now = domain::model::now_ms();
  for (const auto& [id, job] : (*tally)->jobs) counts.record(job, now);
  return counts;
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
  auto counts = count_messages(connection, cache);
  if (!counts) return counts;
  auto held = cache.entry.lock("Message counts unavailable");
  if (!held) return fail(std::move(held.error()));
  **held = CountsEntry{changes, data_version, *counts};
  return counts;
}

}  // namespace

CountedJob CountedJob::of(const Job& job) {
  return CountedJob{job.handled, job.archived, job.status, job.expires_at};
}

void MessageCounts::record(const Job& job, std::int64_t now) { record(CountedJob::of(job), now); }

void MessageCounts::record(const CountedJob& job, std::int64_t now) {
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

Result<void> migrate_counts(Connection& connection) {
  // Without every table a projection reads there is nothing to count from
  // (the count fails), and no log: each count then reads every job.
  for (std::string_view table : kLoggedTables) {
    auto exists = table_exists(connection, table);
    if (!exists) return fail(std::move(exists.error()));
    if (!*exists) return {};
  }
  auto steps = [&]() -> Result<void> {
    if (auto log = connection.execute_batch(kLogTable); !log) return log;
    if (auto jobs = connection.execute_batch(kJobTriggers); !jobs) return jobs;
    return connection.execute_batch(dependency_triggers());
  };
  if (!connection.is_autocommit()) return steps();
  return transaction(connection, steps);
}

Result<void> migrate_count_fields(Connection& connection) {
  // The table is as good as its triggers: without all three (a file from
  // before them, or a jobs table made again without them) it is filled
  // anew from every job.
  auto kept = query_nullable_integer(
      connection,
      "SELECT count(*) FROM sqlite_master WHERE type='trigger' AND tbl_name='jobs' AND name IN "
      "('job_count_fields_insert','job_count_fields_update','job_count_fields_delete')",
      {});
  if (!kept) return fail(std::move(kept.error()));
  auto table = table_exists(connection, "job_count_fields");
  if (!table) return fail(std::move(table.error()));
  if (*table && kept->value_or(0) == static_cast<std::int64_t>(std::size(kFieldTriggerNames))) return {};
  auto steps = [&]() -> Result<void> {
    for (std::string_view name : kFieldTriggerNames) {
      if (auto dropped = connection.execute_batch("DROP TRIGGER IF EXISTS " + std::string(name) + ";");
          !dropped) {
        return dropped;
      }
    }
    if (auto made = connection.execute_batch(kFieldsTable); !made) return made;
    if (auto filled = connection.execute_batch(kFillFields); !filled) return filled;
    return connection.execute_batch(kFieldTriggers);
  };
  if (!connection.is_autocommit()) return steps();
  return transaction(connection, steps);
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
