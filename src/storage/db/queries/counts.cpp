#include "storage/db/queries/counts.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <string_view>
#include <utility>
#include <vector>

#include "base/log.h"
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
//   - a job written or deleted names itself; while a ledger row names it
//     as its notification job, also the jobs that list an event of its old
//     or its new list when that list or its id changes;
//   - an event names the jobs that list it, a batch member its batch, a
//     briefing member its original job;
//   - a ledger row (but for its reminder time and the other columns no
//     projection reads) and the kind of a mail name the jobs that list an
//     event of that mail identity, the review jobs of the runs that hold
//     the mail, and the jobs that list an event the row's notification
//     job lists (OLD and NEW row both);
//   - a review run and a member of it name the run's jobs, a delivery, an
//     alias or a replay of a run its job, a language-cache row and the
//     withheld codes of a mail the review jobs of the runs that hold it;
//   - the sources name all jobs.
// The log keeps its last 4096 entries.
constexpr std::string_view kLogTable =
    "CREATE TABLE IF NOT EXISTS job_count_log(seq INTEGER PRIMARY KEY AUTOINCREMENT,job_id TEXT);"
    "CREATE TRIGGER IF NOT EXISTS job_count_log_trim AFTER INSERT ON job_count_log BEGIN "
    "DELETE FROM job_count_log WHERE seq<=NEW.seq-4096; END;";

// A trigger of the log: its name and the statement that makes it, as
// sqlite_master keeps it (without the final ';').
struct LogTrigger {
  std::string name;
  std::string sql;
};

// The trigger job_count_<name>, run `when` ("AFTER INSERT ON jobs"), that
// runs `body`.
void add_trigger(std::vector<LogTrigger>& out, std::string name, std::string_view when, std::string_view body) {
  name = "job_count_" + name;
  std::string sql = "CREATE TRIGGER " + name + " " + std::string(when) + " BEGIN " + std::string(body) + " END";
  out.push_back({std::move(name), std::move(sql)});
}

// The three triggers of `table` that log `insert_sql`, `delete_sql` and
// both on an update (of `columns` when given); NEW and OLD are the row.
void log_triggers(std::vector<LogTrigger>& out, std::string_view table, std::string_view insert_sql,
                  std::string_view delete_sql, std::string_view columns = {}) {
  const auto trigger = [&](std::string_view name, std::string_view event, std::string_view body) {
    add_trigger(out, std::string(table) + "_" + std::string(name),
                "AFTER " + std::string(event) + " ON " + std::string(table), body);
  };
  trigger("insert", "INSERT", insert_sql);
  std::string update = "UPDATE";
  if (!columns.empty()) update += std::string(" OF ") + std::string(columns);
  trigger("update", update, std::string(insert_sql) + " " + std::string(delete_sql));
  trigger("delete", "DELETE", delete_sql);
}

constexpr std::string_view kAll = "INSERT INTO job_count_log(job_id) VALUES(NULL);";

// Every table the triggers are on or read.
constexpr std::string_view kLoggedTables[] = {
    "jobs",          "job_events",       "mail_ledger",         "events",
    "external_batch_members", "briefing_members", "mail_visibility", "sources",
    "mail_reviews",  "mail_review_members", "mail_review_delivery", "mail_review_delivery_alias",
    "mail_review_replays", "mail_language_cache", "mail_withheld_codes"};

// The jobs of the review run `run`: those it was delivered in, under an
// alias or as a replay (each by its run's key).
#define TOVU_JOBS_OF_RUN(run)                                                                                 \
  "SELECT job_id FROM mail_review_delivery WHERE run_id=" run " UNION SELECT job_id FROM "                    \
  "mail_review_delivery_alias WHERE run_id=" run " UNION SELECT job_id FROM mail_review_replays WHERE run_id=" run
// The review jobs of each run that holds the mail with ledger key `key`
// (through the index on the members' keys).
#define TOVU_REVIEWS_OF_MAIL(key)                                                                              \
  "SELECT d.job_id FROM mail_review_members m JOIN mail_review_delivery d ON d.run_id=m.run_id WHERE m.key=" key \
  " UNION SELECT a.job_id FROM mail_review_members m JOIN mail_review_delivery_alias a ON a.run_id=m.run_id "     \
  "WHERE m.key=" key " UNION SELECT r.job_id FROM mail_review_members m JOIN mail_review_replays r ON "           \
  "r.run_id=m.run_id WHERE m.key=" key
// The jobs whose projection reads the mail with ledger key `key` itself:
// those that list an event of that mail identity (through the index on
// the events' mail identities), and the review jobs of each run that holds
// the mail.
#define TOVU_EVENT_IDENTITY(row) \
  "(CASE WHEN json_valid(" row "data) THEN json_extract(" row "data,'$.mail_identity') END)"
#define TOVU_JOBS_OF_MAIL(key)                                                                                 \
  "SELECT je.job_id FROM events e JOIN job_events je ON je.event_id=e.id WHERE " TOVU_EVENT_IDENTITY("e.")    \
  " IS NOT NULL AND " TOVU_EVENT_IDENTITY("e.") "=" key " UNION " TOVU_REVIEWS_OF_MAIL(key)
// The jobs that list an event the job `job` lists: an event without a mail
// identity finds its mail, and its kind, through the mails whose
// notification job lists it.
#define TOVU_JOBS_BESIDE(job) \
  "SELECT b.job_id FROM job_events a JOIN job_events b ON b.event_id=a.event_id WHERE a.job_id=" job
// The jobs that list an event of the list in the row `row` of jobs (NEW
// or OLD), read from the row itself: job_events may already hold the list
// the write leaves.
#define TOVU_JOBS_BESIDE_ROW(row)                                                                        \
  "SELECT je.job_id FROM json_each(CASE WHEN json_valid(" row ".data) THEN " row ".data ELSE '{}' END,"  \
  "'$.event_ids') e JOIN job_events je ON je.event_id=e.value WHERE typeof(e.value)='text'"
#define TOVU_NOTIFICATION_JOB(id) "EXISTS(SELECT 1 FROM mail_ledger WHERE notification_job=" id ")"
#define TOVU_EVENT_LIST(row) \
  "(CASE WHEN json_valid(" row ".data) THEN json_extract(" row ".data,'$.event_ids') END)"

// What a ledger row `row` (NEW. or OLD.) can change: the jobs of its mail
// and those beside its notification job.
#define TOVU_LEDGER_ROW(row)                                                                               \
  "INSERT INTO job_count_log(job_id) " TOVU_JOBS_OF_MAIL(row "key") " UNION " TOVU_JOBS_BESIDE(           \
      row "notification_job") ";"
// What the kind of the mail `row` can change: the same, its notification
// job read from the ledger (a kind without a ledger row is read only by
// its own mail identity).
#define TOVU_KIND_ROW(row)                                                                                 \
  "INSERT INTO job_count_log(job_id) " TOVU_JOBS_OF_MAIL(row "key") " UNION " TOVU_JOBS_BESIDE(           \
      "(SELECT l.notification_job FROM mail_ledger l WHERE l.key=" row "key)") ";"

// The triggers on jobs. Each write names the job; the rest read the
// ledger, and the event lists only for a notification job (reading a list
// parses the row), so that another job's write costs nothing more. An
// insert that replaces a notification job's row (no delete trigger runs)
// names, before it, the jobs beside the row it replaces when the list
// differs.
void job_triggers(std::vector<LogTrigger>& out) {
  const auto trigger = [&out](std::string_view name, std::string_view when, std::string_view body) {
    add_trigger(out, std::string(name), when, body);
  };
  trigger("insert", "AFTER INSERT ON jobs", "INSERT INTO job_count_log(job_id) VALUES(NEW.id);");
  trigger("update", "AFTER UPDATE ON jobs",
          "INSERT INTO job_count_log(job_id) VALUES(NEW.id); "
          "INSERT INTO job_count_log(job_id) SELECT OLD.id WHERE OLD.id IS NOT NEW.id;");
  trigger("delete", "AFTER DELETE ON jobs", "INSERT INTO job_count_log(job_id) VALUES(OLD.id);");
  trigger("notification_replace",
          "BEFORE INSERT ON jobs WHEN " TOVU_NOTIFICATION_JOB("NEW.id") " AND EXISTS(SELECT 1 FROM jobs j WHERE "
          "j.id=NEW.id AND " TOVU_EVENT_LIST("j") " IS NOT " TOVU_EVENT_LIST("NEW") ")",
          "INSERT INTO job_count_log(job_id) " TOVU_JOBS_BESIDE("NEW.id") ";");
  trigger("notification_insert", "AFTER INSERT ON jobs WHEN " TOVU_NOTIFICATION_JOB("NEW.id"),
          "INSERT INTO job_count_log(job_id) " TOVU_JOBS_BESIDE_ROW("NEW") ";");
  trigger("notification_update",
          "AFTER UPDATE ON jobs WHEN CASE WHEN EXISTS(SELECT 1 FROM mail_ledger WHERE notification_job IN "
          "(OLD.id,NEW.id)) THEN OLD.id IS NOT NEW.id OR " TOVU_EVENT_LIST("OLD") " IS NOT " TOVU_EVENT_LIST(
              "NEW") " ELSE 0 END",
          "INSERT INTO job_count_log(job_id) " TOVU_JOBS_BESIDE_ROW("OLD") " UNION " TOVU_JOBS_BESIDE_ROW(
              "NEW") ";");
  trigger("notification_delete", "AFTER DELETE ON jobs WHEN " TOVU_NOTIFICATION_JOB("OLD.id"),
          "INSERT INTO job_count_log(job_id) " TOVU_JOBS_BESIDE_ROW("OLD") ";");
}

std::vector<LogTrigger> dependency_triggers() {
  std::vector<LogTrigger> out;
  job_triggers(out);
  log_triggers(out, "events",
               "INSERT INTO job_count_log(job_id) SELECT job_id FROM job_events WHERE event_id=NEW.id;",
               "INSERT INTO job_count_log(job_id) SELECT job_id FROM job_events WHERE event_id=OLD.id;");
  log_triggers(out, "external_batch_members", "INSERT INTO job_count_log(job_id) VALUES(NEW.batch_id);",
               "INSERT INTO job_count_log(job_id) VALUES(OLD.batch_id);");
  log_triggers(out, "briefing_members", "INSERT INTO job_count_log(job_id) VALUES(NEW.original_job_id);",
               "INSERT INTO job_count_log(job_id) VALUES(OLD.original_job_id);");
  log_triggers(out, "mail_ledger", TOVU_LEDGER_ROW("NEW."), TOVU_LEDGER_ROW("OLD."),
               "key,uid,analysis_state,analysis_json,message_json,header_json,notification_job");
  log_triggers(out, "mail_visibility", TOVU_KIND_ROW("NEW."), TOVU_KIND_ROW("OLD."));
  log_triggers(out, "mail_reviews", "INSERT INTO job_count_log(job_id) " TOVU_JOBS_OF_RUN("NEW.id") ";",
               "INSERT INTO job_count_log(job_id) " TOVU_JOBS_OF_RUN("OLD.id") ";", "id,data");
  log_triggers(out, "mail_review_members", "INSERT INTO job_count_log(job_id) " TOVU_JOBS_OF_RUN("NEW.run_id") ";",
               "INSERT INTO job_count_log(job_id) " TOVU_JOBS_OF_RUN("OLD.run_id") ";");
  for (std::string_view table : {"mail_review_delivery", "mail_review_delivery_alias", "mail_review_replays"}) {
    log_triggers(out, table, "INSERT INTO job_count_log(job_id) VALUES(NEW.job_id);",
                 "INSERT INTO job_count_log(job_id) VALUES(OLD.job_id);", "run_id,job_id");
  }
  for (std::string_view table : {"mail_language_cache", "mail_withheld_codes"}) {
    log_triggers(out, table, "INSERT INTO job_count_log(job_id) " TOVU_REVIEWS_OF_MAIL("NEW.key") ";",
                 "INSERT INTO job_count_log(job_id) " TOVU_REVIEWS_OF_MAIL("OLD.key") ";");
  }
  log_triggers(out, "sources", kAll, kAll);
  return out;
}
#undef TOVU_KIND_ROW
#undef TOVU_LEDGER_ROW
#undef TOVU_EVENT_LIST
#undef TOVU_NOTIFICATION_JOB
#undef TOVU_JOBS_BESIDE_ROW
#undef TOVU_JOBS_BESIDE
#undef TOVU_JOBS_OF_MAIL
#undef TOVU_EVENT_IDENTITY
#undef TOVU_REVIEWS_OF_MAIL
#undef TOVU_JOBS_OF_RUN

// Makes each trigger of the log that is missing, and replaces one that an
// earlier build made otherwise (what it logs is logged from now on; the
// kept states do not depend on it, so nothing is filled again).
Result<void> install_log_triggers(Connection& connection) {
  auto stored = Statement::prepare(
      connection, "SELECT name,sql FROM sqlite_master WHERE type='trigger' AND name LIKE 'job_count_%'");
  if (!stored) return fail(std::move(stored.error()));
  std::unordered_map<std::string, std::string> made;
  for (;;) {
    auto row = stored->step();
    if (!row) return fail(std::move(row.error()));
    if (!*row) break;
    auto name = stored->text(0);
    if (!name) return fail(std::move(name.error()));
    auto sql = stored->optional_text(1);
    if (!sql) return fail(std::move(sql.error()));
    made.emplace(std::move(*name), sql->value_or(""));
  }
  stored->reset();
  for (const LogTrigger& trigger : dependency_triggers()) {
    const auto found = made.find(trigger.name);
    if (found != made.end()) {
      if (found->second == trigger.sql) continue;
      if (auto dropped = connection.execute_batch("DROP TRIGGER " + trigger.name + ";"); !dropped) return dropped;
    }
    if (auto created = connection.execute_batch(trigger.sql + ";"); !created) return created;
  }
  return {};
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

// Most writes of a job keep its counted fields (a wait, a playback, a
// briefing's ready time): the update trigger rewrites its row, and so
// job_count_states, only when they changed, in place. The row it leaves is
// the one a delete and an insert would leave.
#define TOVU_FIELD_COLUMNS "(status,handled,archived,expires_at,typed)"
#define TOVU_EXCLUDED_FIELDS "(excluded.status,excluded.handled,excluded.archived,excluded.expires_at,excluded.typed)"
constexpr std::string_view kFieldsUpdateTrigger =
    "CREATE TRIGGER job_count_fields_update AFTER UPDATE OF id,data ON jobs BEGIN "
    "DELETE FROM job_count_fields WHERE id=OLD.id AND OLD.id IS NOT NEW.id; "
    "DELETE FROM job_count_fields WHERE id=NEW.id AND NOT (" TOVU_MESSAGE_ROW("NEW.") "); "
    "INSERT INTO job_count_fields SELECT NEW.id," TOVU_COUNTED_FIELDS("NEW.") " WHERE NEW.id IS NOT NULL "
    "AND " TOVU_MESSAGE_ROW("NEW.") " ON CONFLICT(id) DO UPDATE SET " TOVU_FIELD_COLUMNS "=" TOVU_EXCLUDED_FIELDS
    " WHERE " TOVU_FIELD_COLUMNS " IS NOT " TOVU_EXCLUDED_FIELDS "; END;";
#undef TOVU_EXCLUDED_FIELDS
#undef TOVU_FIELD_COLUMNS

// (An insert that replaces a row deletes it without the delete trigger.)
constexpr std::string_view kFieldTriggers =
    "CREATE TRIGGER job_count_fields_insert AFTER INSERT ON jobs BEGIN "
    "DELETE FROM job_count_fields WHERE id=NEW.id; "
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

// job_count_states keeps, in the transaction of each write and whoever
// writes, how many counted rows of job_count_fields (read as typed, in no
// briefing) stand in each status and state: 0, counted in `total` only
// (handled, archived or finished); 1, open without an expiry; 2, open with
// one, counted as open while its expiry lies ahead (the few such rows are
// read through job_count_expiring). Triggers on job_count_fields and on
// briefing_members keep it: a count reads a handful of rows instead of
// every message. A briefing member row replaced by another (INSERT OR
// REPLACE) would be taken away twice; nothing writes them so.
#define TOVU_COUNT_STATE(row)                                                                              \
  "(CASE WHEN " row "handled<>0 OR " row "archived<>0 OR " row "status IN ('skipped','expired','completed'," \
  "'cancelled') THEN 0 WHEN " row "expires_at IS NOT NULL THEN 2 ELSE 1 END)"
#define TOVU_NO_BRIEFING(id) "NOT EXISTS(SELECT 1 FROM briefing_members bm WHERE bm.original_job_id=" id ")"
#define TOVU_OPEN_EXPIRING                                                                                      \
  "typed=1 AND expires_at IS NOT NULL AND handled=0 AND archived=0 AND status NOT IN ('skipped','expired',"      \
  "'completed','cancelled')"

constexpr std::string_view kStatesTable =
    "CREATE TABLE IF NOT EXISTS job_count_states(status TEXT NOT NULL,state INTEGER NOT NULL,n INTEGER NOT NULL,"
    "PRIMARY KEY(status,state)) WITHOUT ROWID;";

constexpr std::string_view kStateTriggerNames[] = {
    "job_count_states_insert",        "job_count_states_update",        "job_count_states_delete",
    "job_count_states_member_insert", "job_count_states_member_update", "job_count_states_member_delete"};

#define TOVU_STATE_ADD(select) \
  "INSERT INTO job_count_states(status,state,n) " select " ON CONFLICT(status,state) DO UPDATE SET n=n+1;"
#define TOVU_STATE_TAKE(select) "UPDATE job_count_states SET n=n-1 WHERE (status,state) IN (" select ");"
// The counted row of job_count_fields `row` (NEW. or OLD.), and that of
// the job `id` when it is in no briefing but `member`'s.
#define TOVU_OWN_ROW(row) \
  "SELECT " row "status," TOVU_COUNT_STATE(row) ",1 WHERE " row "typed=1 AND " TOVU_NO_BRIEFING(row "id")

constexpr std::string_view kStateTriggers =
    "CREATE TRIGGER job_count_states_insert AFTER INSERT ON job_count_fields BEGIN "
    TOVU_STATE_ADD(TOVU_OWN_ROW("NEW.")) " END;"
    "CREATE TRIGGER job_count_states_update AFTER UPDATE ON job_count_fields BEGIN "
    TOVU_STATE_TAKE("SELECT OLD.status," TOVU_COUNT_STATE("OLD.") " WHERE OLD.typed=1 AND "
                    TOVU_NO_BRIEFING("OLD.id"))
    TOVU_STATE_ADD(TOVU_OWN_ROW("NEW.")) " END;"
    "CREATE TRIGGER job_count_states_delete AFTER DELETE ON job_count_fields BEGIN "
    TOVU_STATE_TAKE("SELECT OLD.status," TOVU_COUNT_STATE("OLD.") " WHERE OLD.typed=1 AND "
                    TOVU_NO_BRIEFING("OLD.id")) " END;"
    // A job that joins a briefing stops counting; one that leaves it counts
    // again once it is in no briefing.
    "CREATE TRIGGER job_count_states_member_insert AFTER INSERT ON briefing_members BEGIN "
    TOVU_STATE_TAKE("SELECT f.status," TOVU_COUNT_STATE("f.") " FROM job_count_fields f WHERE "
                    "f.id=NEW.original_job_id AND f.typed=1 AND NOT EXISTS(SELECT 1 FROM briefing_members bm "
                    "WHERE bm.original_job_id=NEW.original_job_id AND bm.rowid<>NEW.rowid)") " END;"
    "CREATE TRIGGER job_count_states_member_update AFTER UPDATE OF original_job_id ON briefing_members WHEN "
    "OLD.original_job_id IS NOT NEW.original_job_id BEGIN "
    TOVU_STATE_ADD("SELECT f.status," TOVU_COUNT_STATE("f.") ",1 FROM job_count_fields f WHERE "
                   "f.id=OLD.original_job_id AND f.typed=1 AND " TOVU_NO_BRIEFING("OLD.original_job_id"))
    TOVU_STATE_TAKE("SELECT f.status," TOVU_COUNT_STATE("f.") " FROM job_count_fields f WHERE "
                    "f.id=NEW.original_job_id AND f.typed=1 AND NOT EXISTS(SELECT 1 FROM briefing_members bm "
                    "WHERE bm.original_job_id=NEW.original_job_id AND bm.rowid<>NEW.rowid)") " END;"
    "CREATE TRIGGER job_count_states_member_delete AFTER DELETE ON briefing_members BEGIN "
    TOVU_STATE_ADD("SELECT f.status," TOVU_COUNT_STATE("f.") ",1 FROM job_count_fields f WHERE "
                   "f.id=OLD.original_job_id AND f.typed=1 AND " TOVU_NO_BRIEFING("OLD.original_job_id")) " END;";

// The open rows with an expiry, and the rows whose fields do not have
// their types (read whole by every count).
constexpr std::string_view kStateIndexes =
    "CREATE INDEX IF NOT EXISTS job_count_expiring ON job_count_fields(expires_at) WHERE " TOVU_OPEN_EXPIRING ";"
    "CREATE INDEX IF NOT EXISTS job_count_untyped ON job_count_fields(id) WHERE typed<>1;";

constexpr std::string_view kFillStates =
    "DELETE FROM job_count_states;"
    "INSERT INTO job_count_states(status,state,n) SELECT status," TOVU_COUNT_STATE("") ",count(*) FROM "
    "job_count_fields f WHERE typed=1 AND " TOVU_NO_BRIEFING("f.id") " GROUP BY 1,2;";

constexpr std::string_view kExpiringRows =
    "SELECT id,status,expires_at FROM job_count_fields f INDEXED BY job_count_expiring WHERE " TOVU_OPEN_EXPIRING
    " AND expires_at>?1 AND " TOVU_NO_BRIEFING("f.id");
#undef TOVU_STATE_ADD
#undef TOVU_STATE_TAKE
#undef TOVU_OWN_ROW
#undef TOVU_COUNT_STATE
#undef TOVU_OPEN_EXPIRING

// The counters as signed sums, so that a job can be taken away again.
struct Sums {
  std::int64_t total = 0, pending = 0, queued = 0, failed = 0, interrupted = 0, unspoken = 0;

  void add(const MessageCounts& one, std::int64_t times) {
    total += times * static_cast<std::int64_t>(one.total);
    pending += times * static_cast<std::int64_t>(one.pending);
    queued += times * static_cast<std::int64_t>(one.queued);
    failed += times * static_cast<std::int64_t>(one.failed);
    interrupted += times * static_cast<std::int64_t>(one.interrupted);
    unspoken += times * static_cast<std::int64_t>(one.unspoken);
  }
  void add(const CountedJob& job, std::int64_t now, std::int64_t times) {
    MessageCounts one;
    one.record(job, now);
    add(one, times);
  }
  // None when a sum fell below 0: the kept states do not hold.
  std::optional<MessageCounts> counts() const {
    MessageCounts out;
    for (auto [sum, field] : {std::pair{total, &out.total}, std::pair{pending, &out.pending},
                              std::pair{queued, &out.queued}, std::pair{failed, &out.failed},
                              std::pair{interrupted, &out.interrupted}, std::pair{unspoken, &out.unspoken}}) {
      if (sum < 0) return std::nullopt;
      *field = static_cast<std::uint64_t>(sum);
    }
    return out;
  }
};

// The counted fields of the message `id` as job_count_fields keeps them
// (none for a row whose fields do not have their types), or no row: the
// job is gone, no message, or in a briefing.
struct KeptRow {
  std::optional<CountedJob> kept;
};
Result<std::optional<KeptRow>> kept_row(Connection& connection, std::string_view id) {
  auto row = connection.cached(
      "SELECT status,handled,archived,expires_at,typed FROM job_count_fields f WHERE id=?1 AND "
      TOVU_NO_BRIEFING("f.id"));
  if (!row) return fail(std::move(row.error()));
  Statement& read = **row;
  auto read_row = [&]() -> Result<std::optional<KeptRow>> {
    if (auto bound = read.bind_text(1, id); !bound) return fail(std::move(bound.error()));
    auto found = read.step();
    if (!found) return fail(std::move(found.error()));
    if (!*found) return std::optional<KeptRow>();
    auto typed = read.boolean(4);
    if (!typed) return fail(std::move(typed.error()));
    KeptRow out;
    if (!*typed) return std::optional<KeptRow>(std::move(out));
    CountedJob job;
    auto status = read.text(0);
    if (!status) return fail(std::move(status.error()));
    job.status = std::move(*status);
    auto handled = read.boolean(1);
    if (!handled) return fail(std::move(handled.error()));
    job.handled = *handled;
    auto archived = read.boolean(2);
    if (!archived) return fail(std::move(archived.error()));
    job.archived = *archived;
    auto expires_at = read.optional_integer(3);
    if (!expires_at) return fail(std::move(expires_at.error()));
    job.expires_at = *expires_at;
    out.kept = std::move(job);
    return std::optional<KeptRow>(std::move(out));
  };
  auto out = read_row();
  read.reset();
  return out;
}
#undef TOVU_NO_BRIEFING

// The message `id` as it is shown (none when hidden): its document read
// whole and projected.
Result<std::optional<CountedJob>> shown_job(Connection& connection, const Visibility::Projection& project,
                                            std::string_view id) {
  auto row = connection.cached("SELECT data FROM jobs WHERE id=?1");
  if (!row) return fail(std::move(row.error()));
  if (auto bound = (*row)->bind_text(1, id); !bound) return fail(std::move(bound.error()));
  auto found = (*row)->step();
  if (!found) return fail(std::move(found.error()));
  if (!*found) {
    (*row)->reset();
    return fail(std::string(kNoRows));
  }
  auto data = (*row)->text(0);
  (*row)->reset();
  if (!data) return fail(std::move(data.error()));
  return project_row(connection, project, *data);
}

// Puts the message `id` into the correction as it stands now, or takes it
// out when the kept states count it as it is shown (or it counts nowhere).
Result<void> settle(Connection& connection, const Visibility::Projection& project, const std::string& id,
                    CountsCorrection& correction) {
  auto row = kept_row(connection, id);
  if (!row) return fail(std::move(row.error()));
  if (!*row) {
    correction.jobs.erase(id);
    return {};
  }
  auto shown = shown_job(connection, project, id);
  if (!shown) return fail(std::move(shown.error()));
  if ((*row)->kept == *shown) {
    correction.jobs.erase(id);
  } else {
    correction.jobs.insert_or_assign(id, CountsCorrection::Job{std::move((*row)->kept), std::move(*shown)});
  }
  return {};
}

// Every id of `statement` (column 0).
Result<void> add_ids(Statement& statement, std::unordered_set<std::string>& ids) {
  for (;;) {
    auto row = statement.step();
    if (!row) return fail(std::move(row.error()));
    if (!*row) return {};
    auto id = statement.text(0);
    if (!id) return fail(std::move(id.error()));
    ids.insert(std::move(*id));
  }
}

// The correction made anew as of the log entry `seq` (read before): the
// messages whose fields do not have their types and those the projection
// may change (every message when the projection cannot tell which), each
// read whole.
Result<CountsCorrection> full_correction(Connection& connection, std::shared_ptr<const Visibility> visible,
                                         std::int64_t seq) {
  CountsCorrection correction;
  correction.seq = seq;
  std::unordered_set<std::string> ids;
  Visibility::Projection project = visible->project;
  const char* every = visible->project_reached ? "SELECT id FROM job_count_fields INDEXED BY job_count_untyped "
                                                 "WHERE typed<>1"
                                               : "SELECT id FROM job_count_fields";
  if (visible->project_reached) {
    auto reached = visible->project_reached(connection);
    if (!reached) return fail(std::move(reached.error()));
    ids = std::move(reached->changed);
    project = std::move(reached->project);
  } else if (visible->project_many) {
    auto many = visible->project_many(connection);
    if (!many) return fail(std::move(many.error()));
    project = std::move(*many);
  }
  auto listed = Statement::prepare(connection, every);
  if (!listed) return fail(std::move(listed.error()));
  if (auto added = add_ids(*listed, ids); !added) return fail(std::move(added.error()));
  for (const std::string& id : ids) {
    if (auto settled = settle(connection, project, id, correction); !settled) return fail(std::move(settled.error()));
  }
  correction.projection = std::move(visible);
  return correction;
}

// Brings the correction up to the log's newest entry by settling again the
// jobs logged since; false when it cannot (the log names all jobs, or no
// longer holds the entries after the correction's).
Result<bool> catch_up(Connection& connection, CountsCorrection& correction) {
  auto statement = Statement::prepare(
      connection, "SELECT seq,job_id FROM job_count_log WHERE seq>=?1 ORDER BY seq");
  if (!statement) return fail(std::move(statement.error()));
  if (auto bound = statement->bind_int(1, correction.seq); !bound) return fail(std::move(bound.error()));
  std::vector<std::string> changed;
  std::int64_t seq = correction.seq;
  bool first = true;
  for (;;) {
    auto row = statement->step();
    if (!row) return fail(std::move(row.error()));
    if (!*row) break;
    auto at = statement->integer(0);
    if (!at) return fail(std::move(at.error()));
    // The correction's own entry must still be there (none before the
    // first), so that nothing between it and the next was trimmed away.
    if (first && *at != correction.seq) return false;
    first = false;
    if (*at == correction.seq) continue;
    auto id = statement->optional_text(1);
    if (!id) return fail(std::move(id.error()));
    if (!*id) return false;
    changed.push_back(std::move(**id));
    seq = *at;
  }
  if (first && correction.seq != 0) return false;
  auto head = log_head(connection);
  if (!head) return fail(std::move(head.error()));
  if (*head != seq) return false;
  std::sort(changed.begin(), changed.end());
  changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
  for (const std::string& id : changed) {
    if (auto settled = settle(connection, correction.projection->project, id, correction); !settled) {
      return fail(std::move(settled.error()));
    }
  }
  correction.seq = seq;
  return true;
}

// A build makes the correction anew after this many builds in a row could
// not be caught up, in one call.
constexpr int kBuildsBeforeOneCall = 3;
// The rows of job_count_fields a piece of a build reads.
constexpr std::size_t kRowsPiece = 64;

// The ids of the next rows of job_count_fields after the build's
// `rows_after` (the untyped ones only, when the projection tells which jobs
// it may change), to be settled; Stage::walked after the last.
Result<void> next_rows(Connection& connection, CountsBuild& build) {
  const bool untyped = build.projection->project_reached && build.projection->changed_piece;
  const bool first = !build.rows_after;
  const char* sql = untyped ? (first ? "SELECT id FROM job_count_fields INDEXED BY job_count_untyped WHERE typed<>1 "
                                       "AND id>=?1 ORDER BY id LIMIT ?2"
                                     : "SELECT id FROM job_count_fields INDEXED BY job_count_untyped WHERE typed<>1 "
                                       "AND id>?1 ORDER BY id LIMIT ?2")
                            : (first ? "SELECT id FROM job_count_fields WHERE id>=?1 ORDER BY id LIMIT ?2"
                                     : "SELECT id FROM job_count_fields WHERE id>?1 ORDER BY id LIMIT ?2");
  auto statement = connection.cached(sql);
  if (!statement) return fail(std::move(statement.error()));
  Statement& rows = **statement;
  auto read = [&]() -> Result<void> {
    if (auto bound = rows.bind_text(1, build.rows_after.value_or("")); !bound) return bound;
    if (auto bound = rows.bind_int(2, static_cast<std::int64_t>(kRowsPiece)); !bound) return bound;
    std::size_t count = 0;
    for (;;) {
      auto row = rows.step();
      if (!row) return fail(std::move(row.error()));
      if (!*row) break;
      auto id = rows.text(0);
      if (!id) return fail(std::move(id.error()));
      build.rows_after = *id;
      build.waiting.push_back(std::move(*id));
      ++count;
    }
    if (count < kRowsPiece) build.stage = CountsBuild::Stage::walked;
    return {};
  };
  auto out = read();
  rows.reset();
  return out;
}

// Takes the build on for about `budget` (checked between jobs, at least one
// job or piece a step): true once it has settled every job of its walk.
Result<bool> advance(Connection& connection, CountsBuild& build, std::chrono::microseconds budget) {
  const auto deadline = std::chrono::steady_clock::now() + budget;
  for (;;) {
    while (!build.waiting.empty()) {
      std::string id = std::move(build.waiting.front());
      build.waiting.pop_front();
      if (!build.settled.insert(id).second) continue;
      if (auto settled = settle(connection, build.projection->project, id, build.correction); !settled) {
        return fail(std::move(settled.error()));
      }
      if (std::chrono::steady_clock::now() >= deadline) {
        return build.waiting.empty() && build.stage == CountsBuild::Stage::walked;
      }
    }
    if (build.stage == CountsBuild::Stage::walked) return true;
    if (build.stage == CountsBuild::Stage::changed) {
      auto piece = build.projection->changed_piece(connection, build.changed);
      if (!piece) return fail(std::move(piece.error()));
      for (std::string& id : *piece) build.waiting.push_back(std::move(id));
      if (build.changed.part == mail_visibility::ChangedCursor::Part::done) build.stage = CountsBuild::Stage::rows;
    } else if (auto rows = next_rows(connection, build); !rows) {
      return fail(std::move(rows.error()));
    }
    if (std::chrono::steady_clock::now() >= deadline) return false;
  }
}

// One step of the correction made anew by `visible`: started when none is
// under way with that projection, taken on, and once walked caught up from
// the log since its start (none: not yet, or it could not be and starts
// again at the next step). After kBuildsBeforeOneCall builds in a row that
// could not be caught up, made in one call.
Result<std::optional<CountsCorrection>> build_step(Connection& connection, CountsBuilds& builds,
                                                   std::shared_ptr<const Visibility> visible,
                                                   std::chrono::microseconds budget) {
  if (builds.failed >= kBuildsBeforeOneCall) {
    if (!builds.warned) {
      log::warn("MESSAGE_COUNTS_MADE_IN_ONE_CALL; detail=the log named all jobs or was trimmed during "
                "every build of the correction");
      builds.warned = true;
    }
    builds.failed = 0;
    builds.build.reset();
    auto head = log_head(connection);
    if (!head) return fail(std::move(head.error()));
    auto full = full_correction(connection, std::move(visible), *head);
    if (!full) return fail(std::move(full.error()));
    return std::optional<CountsCorrection>(std::move(*full));
  }
  if (!builds.build || builds.build->projection != visible) {
    auto head = log_head(connection);
    if (!head) return fail(std::move(head.error()));
    CountsBuild build;
    build.seq = *head;
    build.stage = visible->project_reached && visible->changed_piece ? CountsBuild::Stage::changed
                                                                      : CountsBuild::Stage::rows;
    build.projection = std::move(visible);
    builds.build = std::move(build);
  }
  auto walked = advance(connection, *builds.build, budget);
  if (!walked) {
    builds.build.reset();
    return fail(std::move(walked.error()));
  }
  if (!*walked) return std::optional<CountsCorrection>();
  CountsCorrection made = std::move(builds.build->correction);
  made.seq = builds.build->seq;
  made.projection = std::move(builds.build->projection);
  builds.build.reset();
  // Whatever was written since the build began is in the log, each job
  // whose projection or kept row the write can change (the triggers write
  // it in the writer's transaction); a job the walk settled before such a
  // write, or missed as it moved behind the walk, is settled again here.
  auto caught = catch_up(connection, made);
  if (!caught) return fail(std::move(caught.error()));
  if (!*caught) {
    ++builds.failed;
    return std::optional<CountsCorrection>();
  }
  builds.failed = 0;
  return std::optional<CountsCorrection>(std::move(made));
}

// The correction brought up to date: caught up from the log when it is
// current and made by the same projection, else made anew in steps (none
// until the last one).
Result<const CountsCorrection*> current_correction(Connection& connection, CountsCache& cache,
                                                   std::optional<CountsCorrection>& correction) {
  auto visible = visibility();
  if (correction && correction->projection == visible) {
    auto caught = catch_up(connection, *correction);
    if (!caught) {
      correction.reset();
      return fail(std::move(caught.error()));
    }
    if (*caught) return &*correction;
  }
  correction.reset();
  auto builds = cache.builds.lock("Message counts unavailable");
  if (!builds) return fail(std::move(builds.error()));
  auto made = build_step(connection, **builds, std::move(visible),
                         std::chrono::microseconds(cache.step_budget_us.load()));
  if (!made) return fail(std::move(made.error()));
  if (!*made) return static_cast<const CountsCorrection*>(nullptr);
  correction = std::move(**made);
  return &*correction;
}

// Every message read whole and projected: the count of a file without
// the kept states, and the reference they are checked against.
Result<MessageCounts> count_every_message(Connection& connection, std::int64_t now) {
  auto visible = visibility();
  Visibility::Projection project = visible->project;
  if (visible->project_many) {
    auto many = visible->project_many(connection);
    if (!many) return fail(std::move(many.error()));
    project = std::move(*many);
  }
  auto statement = Statement::prepare(connection, std::string("SELECT data FROM jobs WHERE ") +
                                                      std::string(kMessageRows));
  if (!statement) return fail(std::move(statement.error()));
  MessageCounts counts;
  for (;;) {
    auto row = statement->step();
    if (!row) return fail(std::move(row.error()));
    if (!*row) break;
    auto data = statement->text(0);
    if (!data) return fail(std::move(data.error()));
    auto counted = project_row(connection, project, *data);
    if (!counted) return fail(std::move(counted.error()));
    if (*counted) counts.record(**counted, now);
  }
  return counts;
}

// The kept states, the open rows with an expiry ahead, and the correction:
// none when a sum falls below 0.
Result<std::optional<MessageCounts>> count_kept(Connection& connection, const CountsCorrection& correction,
                                                std::int64_t now) {
  Sums sums;
  std::optional<std::int64_t> next_expiry;
  const auto sooner = [&next_expiry](std::optional<std::int64_t> at) {
    if (at && (!next_expiry || *at < *next_expiry)) next_expiry = at;
  };
  auto states = Statement::prepare(connection, "SELECT status,state,n FROM job_count_states WHERE n<>0");
  if (!states) return fail(std::move(states.error()));
  for (;;) {
    auto row = states->step();
    if (!row) return fail(std::move(row.error()));
    if (!*row) break;
    auto status = states->text(0);
    if (!status) return fail(std::move(status.error()));
    auto state = states->integer(1);
    if (!state) return fail(std::move(state.error()));
    auto n = states->integer(2);
    if (!n) return fail(std::move(n.error()));
    if (*state == 1) {
      sums.add(CountedJob{false, false, std::move(*status), std::nullopt}, now, *n);
    } else {
      sums.total += *n;  // open with an expiry: below
    }
  }
  auto expiring = connection.cached(kExpiringRows);
  if (!expiring) return fail(std::move(expiring.error()));
  Statement& rows = **expiring;
  auto walked = [&]() -> Result<void> {
    if (auto bound = rows.bind_int(1, now); !bound) return fail(std::move(bound.error()));
    for (;;) {
      auto row = rows.step();
      if (!row) return fail(std::move(row.error()));
      if (!*row) return {};
      auto id = rows.text(0);
      if (!id) return fail(std::move(id.error()));
      auto status = rows.text(1);
      if (!status) return fail(std::move(status.error()));
      auto expires_at = rows.integer(2);
      if (!expires_at) return fail(std::move(expires_at.error()));
      MessageCounts one;
      one.record(CountedJob{false, false, std::move(*status), *expires_at}, now);
      one.total = 0;  // in the states already
      sums.add(one, 1);
      if (!correction.jobs.contains(*id)) sooner(*expires_at);
    }
  }();
  rows.reset();
  if (!walked) return fail(std::move(walked.error()));
  for (const auto& [id, job] : correction.jobs) {
    if (job.kept) sums.add(*job.kept, now, -1);
    if (job.shown) {
      MessageCounts one;
      one.record(*job.shown, now);
      sums.add(one, 1);
      sooner(one.next_expiry);
    }
  }
  auto counts = sums.counts();
  if (counts) counts->next_expiry = next_expiry;
  return counts;
}

// Whether the file keeps the states and the log a count goes by (a file
// whose schema lacks a table their triggers need keeps neither).
Result<bool> kept_states(Connection& connection) {
  for (std::string_view table : {"job_count_states", "job_count_log", "job_count_fields"}) {
    auto exists = table_exists(connection, table);
    if (!exists || !*exists) return exists;
  }
  return true;
}

// The counts, or none while the correction is being made anew.
Result<std::optional<MessageCounts>> count_messages(Connection& connection, CountsCache& cache) {
  auto agents = query_nullable_integer(
      connection, "SELECT count(*) FROM agent_activity WHERE pending=1", {});
  if (!agents) return fail(std::move(agents.error()));
  const auto agent_pending = static_cast<std::uint64_t>(agents->value_or(0));
  const std::int64_t now = domain::model::now_ms();
  auto kept = kept_states(connection);
  if (!kept) return fail(std::move(kept.error()));
  std::optional<MessageCounts> counts;
  if (*kept) {
    auto held = cache.correction.lock("Message counts unavailable");
    if (!held) return fail(std::move(held.error()));
    auto correction = current_correction(connection, cache, **held);
    if (!correction) return fail(std::move(correction.error()));
    if (!*correction) return std::optional<MessageCounts>();
    auto summed = count_kept(connection, **correction, now);
    if (!summed) return fail(std::move(summed.error()));
    counts = std::move(*summed);
    if (!counts) {
      log::warn("MESSAGE_COUNTS_RECOUNTED; detail=kept states below zero");
      (**held).reset();
    }
  }
  if (!counts) {
    auto every = count_every_message(connection, now);
    if (!every) return fail(std::move(every.error()));
    counts = std::move(*every);
  }
  counts->agent_pending = agent_pending;
  return counts;
}

}  // namespace

Result<std::optional<MessageCounts>> message_counts_step(Connection& connection, CountsCache& cache) {
  const std::int64_t changes = connection.total_changes();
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
  if (!counts || !*counts) return counts;
  auto held = cache.entry.lock("Message counts unavailable");
  if (!held) return fail(std::move(held.error()));
  **held = CountsEntry{changes, data_version, **counts};
  return counts;
}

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
    return install_log_triggers(connection);
  };
  if (!connection.is_autocommit()) return steps();
  return transaction(connection, steps);
}

Result<void> migrate_count_states(Connection& connection) {
  // Like job_count_fields, the states are as good as their triggers and
  // indexes: without all of them they are counted anew from the fields.
  auto kept = query_nullable_integer(
      connection,
      "SELECT count(*) FROM sqlite_master WHERE (type='trigger' AND name IN ('job_count_states_insert',"
      "'job_count_states_update','job_count_states_delete','job_count_states_member_insert',"
      "'job_count_states_member_update','job_count_states_member_delete')) OR (type='index' AND name IN "
      "('job_count_expiring','job_count_untyped'))",
      {});
  if (!kept) return fail(std::move(kept.error()));
  auto table = table_exists(connection, "job_count_states");
  if (!table) return fail(std::move(table.error()));
  for (std::string_view needed : {"job_count_fields", "briefing_members"}) {
    auto exists = table_exists(connection, needed);
    if (!exists) return fail(std::move(exists.error()));
    if (!*exists) return {};
  }
  if (*table && kept->value_or(0) == static_cast<std::int64_t>(std::size(kStateTriggerNames)) + 2) return {};
  auto steps = [&]() -> Result<void> {
    for (std::string_view name : kStateTriggerNames) {
      if (auto dropped = connection.execute_batch("DROP TRIGGER IF EXISTS " + std::string(name) + ";");
          !dropped) {
        return dropped;
      }
    }
    if (auto made = connection.execute_batch(kStatesTable); !made) return made;
    if (auto indexed = connection.execute_batch(kStateIndexes); !indexed) return indexed;
    if (auto filled = connection.execute_batch(kFillStates); !filled) return filled;
    return connection.execute_batch(kStateTriggers);
  };
  if (!connection.is_autocommit()) return steps();
  return transaction(connection, steps);
}

Result<MessageCounts> recount_messages(Connection& connection) {
  auto counts = count_every_message(connection, domain::model::now_ms());
  if (!counts) return counts;
  auto agents = query_nullable_integer(connection, "SELECT count(*) FROM agent_activity WHERE pending=1", {});
  if (!agents) return fail(std::move(agents.error()));
  counts->agent_pending = static_cast<std::uint64_t>(agents->value_or(0));
  return counts;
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
  if (*table && kept->value_or(0) == static_cast<std::int64_t>(std::size(kFieldTriggerNames))) {
    // An update trigger of an earlier build leaves the same rows: it is
    // replaced without filling the table again.
    auto update = query_text(connection, "SELECT sql FROM sqlite_master WHERE type='trigger' AND "
                                         "name='job_count_fields_update'", {});
    if (!update) return fail(std::move(update.error()));
    if (*update == kFieldsUpdateTrigger.substr(0, kFieldsUpdateTrigger.size() - 1)) return {};
    auto replaced = [&]() -> Result<void> {
      if (auto dropped = connection.execute_batch("DROP TRIGGER job_count_fields_update;"); !dropped) return dropped;
      return connection.execute_batch(kFieldsUpdateTrigger);
    };
    if (!connection.is_autocommit()) return replaced();
    return transaction(connection, replaced);
  }
  auto steps = [&]() -> Result<void> {
    for (std::string_view name : kFieldTriggerNames) {
      if (auto dropped = connection.execute_batch("DROP TRIGGER IF EXISTS " + std::string(name) + ";");
          !dropped) {
        return dropped;
      }
    }
    if (auto made = connection.execute_batch(kFieldsTable); !made) return made;
    if (auto filled = connection.execute_batch(kFillFields); !filled) return filled;
    if (auto made = connection.execute_batch(kFieldTriggers); !made) return made;
    return connection.execute_batch(kFieldsUpdateTrigger);
  };
  if (!connection.is_autocommit()) return steps();
  return transaction(connection, steps);
}

}  // namespace tovu::storage::db::queries

namespace tovu::storage::db {

// Each step a storage call of its own; the steps of callers awaiting at
// once take on the one build of the cache.
boost::asio::awaitable<Result<queries::MessageCounts>> Database::message_counts() const {
  for (;;) {
    auto work = [cache = counts_cache_](Connection& connection) {
      return queries::message_counts_step(connection, *cache);
    };
    auto step = co_await read(std::move(work));
    if (!step) co_return fail(std::move(step.error()));
    if (*step) co_return std::move(**step);
  }
}

}  // namespace tovu::storage::db
