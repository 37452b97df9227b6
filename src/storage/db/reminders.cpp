/*
 * Keeps reminder plans as JSON text in SQLite and turns the due ones into queued jobs. An edit
 * reads a plan, changes it in memory and writes it back through save, so it needs a transaction
 * around it; the Database methods at the end open one. The next time is computed ahead and stored
 * in next_at, and the delivery pass finds its work by comparing that value with now and then moves
 * it on. Between passes a shared mark remembers that nothing was due, which lets later passes
 * return early while the store is unchanged.
 */
#include "storage/db/reminders.h"

#include "domain/record/record.h"
#include "domain/reminders/plan.h"
#include "domain/reminders/records.h"
#include <climits>
#include <limits>

#include "base/log.h"
#include "base/uuid.h"
#include "domain/model/jobs/job.h"
#include "domain/model/jobs/source.h"
#include "domain/reminders/times.h"
#include "storage/db/connection.h"
#include "storage/db/job_rows.h"
#include "storage/db/operations.h"
#include "storage/db/rows.h"
#include "storage/db/database.h"
#include "storage/db/queries/counts_cache.h"
#include "storage/db/store_stamp.h"
#include "base/json/write.h"
#include "domain/reminders/batch.h"

namespace tovu::storage::db::reminders {

// The data column holds the whole plan as JSON, and plan_ids a JSON array of plan ids.
// UNIQUE(plan_id,ordinal) is the last guard against sending one occurrence twice: a second row for
// the same ordinal fails and takes its transaction down with it. Later inserts without a column
// list depend on the column order given here.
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
    // Zero stands for no occurrence sent yet. create_batch asks with the same arguments, so the
    // preview shows the time a new plan would get at the same now.
    auto next = plan.next(now, 0);
    if (!next) return fail(std::move(next.error()));
    json::Value entry = json::Value::object();
    entry["plan"] = domain::record::to_value(plan, domain::reminders::plan_input_table());
    entry["next_at"] = *next ? json::Value(**next) : json::Value(nullptr);
    entries.push_back(std::move(entry));
  }
  return entries;
}

namespace {

Result<std::vector<std::string>> texts(Connection& connection, std::string_view sql,
                                       std::initializer_list<Param> params) {
  auto statement = prepare_bound(connection, sql, params);
  if (!statement) return std::unexpected(std::move(statement.error()));
  return text_rows(*statement);
}

// One row that does not decode fails the whole list, unlike the delivery pass, which passes over
// such a row.
Result<std::vector<domain::reminders::Plan>> decoded_plans(const std::vector<std::string>& rows) {
  std::vector<domain::reminders::Plan> plans;
  plans.reserve(rows.size());
  for (const std::string& row : rows) {
    auto plan = domain::record::from_text(row, domain::reminders::plan_record());
    if (!plan) return std::unexpected(std::move(plan.error()));
    plans.push_back(std::move(*plan));
  }
  return plans;
}

// The plans of a batch that was created before, as they now stand, in the
// batch's order.
Result<std::vector<domain::reminders::Plan>> replayed_plans(Connection& connection, const std::string& source_id,
                                                            const std::string& batch_id) {
  // json_each numbers the array elements from 0 in its key column, so ordering by the key gives
  // back the order in which create_batch collected the ids. The plans are read afresh, so later
  // edits and cancellations show in the answer.
  auto ids = texts(connection,
                   "SELECT e.value FROM reminder_batches b, json_each(b.plan_ids) e WHERE b.source_id=?1 AND "
                   "b.batch_id=?2 ORDER BY e.key",
                   {std::string_view(source_id), std::string_view(batch_id)});
  if (!ids) return std::unexpected(std::move(ids.error()));
  std::vector<domain::reminders::Plan> plans;
  plans.reserve(ids->size());
  for (const std::string& id : *ids) {
    auto plan = read_plan(connection, id);
    if (!plan) return std::unexpected(std::move(plan.error()));
    plans.push_back(std::move(*plan));
  }
  return plans;
}

}  // namespace

Result<domain::reminders::Plan> read_plan(Connection& connection, std::string_view plan_id) {
  auto row = query_text(connection, "SELECT data FROM reminder_plans WHERE id=?1", {plan_id});
  if (!row) return std::unexpected(std::move(row.error()));
  if (!*row) return fail(std::string(kNoRows));
  return domain::record::from_text(**row, domain::reminders::plan_record());
}

Result<void> save(Connection& connection, const domain::reminders::Plan& plan) {
  const std::string data = domain::record::to_text(plan, domain::reminders::plan_record());
  // One statement serves both a new plan and an edit: the id decides, and on a conflict only the
  // JSON is replaced.
  return execute(connection,
                 "INSERT INTO reminder_plans VALUES(?1,?2,?3) ON CONFLICT(id) DO UPDATE SET data=excluded.data",
                 {plan.id, plan.source_id, data});
}

Result<void> cancel_source(Connection& connection, std::string_view source_id) {
  // The change is made inside the JSON without decoding the plans. json('true') stores a JSON
  // boolean, where a plain 'true' would store a string, and NULL becomes a JSON null that
  // json_extract reads back as SQL NULL. That is what the count of open plans and the search for
  // due ones test for.
  return execute(connection,
                 "UPDATE reminder_plans SET data=json_set(data,'$.cancelled',json('true'),'$.next_at',NULL) "
                 "WHERE source_id=?1",
                 {source_id});
}

Result<std::uint32_t> active_plan_count(Connection& connection, std::string_view source_id) {
  auto count = query_nullable_integer(connection,
                                      "SELECT COUNT(*) FROM reminder_plans WHERE source_id=?1 AND "
                                      "json_extract(data,'$.cancelled')=0 AND json_extract(data,'$.next_at') IS NOT NULL",
                                      {source_id});
  if (!count) return std::unexpected(std::move(count.error()));
  return static_cast<std::uint32_t>(count->value_or(0));
}

Result<std::vector<domain::reminders::Plan>> plans(Connection& connection,
                                                   const std::optional<std::string>& source_id) {
  // A null ?1 switches the source filter off. The first sort term is 0 for a plan with a time and
  // 1 for one without, which puts the latter last: next_at values 500, null and 200 come out as
  // 200, 500, null. Without it SQLite would sort the nulls first.
  auto rows = texts(connection,
                    "SELECT data FROM reminder_plans WHERE ?1 IS NULL OR source_id=?1 ORDER BY "
                    "json_extract(data,'$.next_at') IS NULL, json_extract(data,'$.next_at'), id LIMIT 1000",
                    {nullable(source_id)});
  if (!rows) return std::unexpected(std::move(rows.error()));
  return decoded_plans(*rows);
}

Result<std::vector<domain::reminders::Plan>> create_batch(Connection& connection, const std::string& source_id,
                                                          const domain::reminders::Batch& batch,
                                                          const std::string& fingerprint,
                                                          const std::optional<std::string>& operation_id,
                                                          std::int64_t now) {
  // The source is checked before the batch id, so even an exact repeat is refused once the source
  // is gone or disabled.
  auto source_text = query_text(connection, "SELECT data FROM sources WHERE id=?1", {source_id});
  if (!source_text) return std::unexpected(std::move(source_text.error()));
  if (!*source_text) return fail("来源不存在");
  auto source = domain::model::jobs::Source::from_text(**source_text);
  if (!source) return std::unexpected(std::move(source.error()));
  if (!source->enabled) return fail("来源已停用");

  auto earlier = query_text(connection, "SELECT fingerprint FROM reminder_batches WHERE source_id=?1 AND batch_id=?2",
                            {source_id, batch.batch_id});
  if (!earlier) return std::unexpected(std::move(earlier.error()));
  // A repeat is answered before validation and before the limit. Both could turn out differently
  // by now, for instance because the batch's own plans count as open, and a repeat must still get
  // its first answer.
  if (*earlier) {
    if (**earlier != fingerprint) return fail("IDEMPOTENCY_CONFLICT: 同一 batch_id 的内容已改变");
    return replayed_plans(connection, source_id, batch.batch_id);
  }

  auto valid = domain::reminders::Batch::validate(batch, now);
  if (!valid) return std::unexpected(std::move(valid.error()));
  auto open = active_plan_count(connection, source_id);
  if (!open) return std::unexpected(std::move(open.error()));
  // The new plans count along with the open ones: 998 open and 2 new make 1000 and pass, 999 and 2
  // are refused. The batch is taken whole or not at all.
  if (static_cast<std::size_t>(*open) + valid->plans.size() > kMaxOpenPlans) {
    return fail("此来源的未结束计划已达到上限");
  }
  std::vector<domain::reminders::Plan> made;
  json::Array ids;
  // From here on the validated copy is used, not the batch as submitted.
  for (const auto& input : valid->plans) {
    auto next = input.next(now, 0);
    if (!next) return std::unexpected(std::move(next.error()));
    auto id = uuid::generate_v4_hyphenated();
    if (!id) return std::unexpected(std::move(id.error()));
    domain::reminders::Plan plan;
    plan.revision = 1;
    plan.id = std::move(*id);
    plan.source_id = source_id;
    plan.input = input;
    plan.next_at = *next;
    plan.created_at = now;
    if (auto saved = save(connection, plan); !saved) return std::unexpected(std::move(saved.error()));
    if (auto linked = operations::link(connection, operation_id, "reminder_plan", plan.id, "result"); !linked) {
      return std::unexpected(std::move(linked.error()));
    }
    ids.emplace_back(plan.id);
    made.push_back(std::move(plan));
  }
  // The batch row comes last because it needs the ids of the saved plans. If it or an earlier step
  // fails, the plans already saved must be rolled back with it; otherwise a retry would find no
  // batch row and create them a second time.
  if (auto recorded = execute(connection,
                              "INSERT INTO reminder_batches(source_id,batch_id,fingerprint,plan_ids) VALUES(?1,?2,?3,?4)",
                              {source_id, batch.batch_id, fingerprint, json::write_compact(json::Value(std::move(ids)))});
      !recorded) {
    return std::unexpected(std::move(recorded.error()));
  }
  return made;
}

namespace {

Result<domain::reminders::Plan> stored_plan(Connection& connection, const std::string& plan_id,
                                            const std::optional<std::string>& source_id) {
  auto plan = read_plan(connection, plan_id);
  if (!plan) return plan;
  // Without a source_id the caller may reach a plan of any source.
  if (source_id && plan->source_id != *source_id) return fail("此计划不属于当前来源");
  return plan;
}

// An edit's next revision; it stays at the largest value once there.
void raise_revision(domain::reminders::Plan& plan) {
  if (plan.revision < UINT64_MAX) plan.revision += 1;
}

}  // namespace

Result<domain::reminders::Plan> plan_action(Connection& connection, const std::string& plan_id,
                                            const std::string& action, const std::optional<std::string>& source_id,
                                            std::int64_t now) {
  auto plan = stored_plan(connection, plan_id, source_id);
  if (!plan) return plan;
  // The copy is compared after the action to tell a real change from a repeated one.
  const domain::reminders::Plan before = *plan;
  if (action == "cancel") {
    plan->cancelled = true;
    plan->next_at.reset();
  } else if ((action == "pause" || action == "resume") && !plan->cancelled) {
    if (action == "pause") {
      // Pausing keeps next_at, so the plan still counts as open; the delivery pass leaves it out
      // by its paused flag.
      plan->paused = true;
    } else if (plan->paused) {
      // The next time is sought from now, so times missed during the pause are not made up: with
      // next_at 200 and a resume at 500, the plan does not fire for 200. Passing emitted keeps a
      // limit on the count in force. If the time cannot be computed, the plan stays paused as
      // stored.
      auto next = plan->input.next(now, plan->emitted);
      if (!next) return std::unexpected(std::move(next.error()));
      plan->paused = false;
      plan->next_at = *next;
    }
  } else {
    return fail("计划操作无效");
  }
  // Returning before the revision is raised keeps an editor that is open on this plan valid after
  // a repeated click.
  if (*plan == before) return plan;
  raise_revision(*plan);
  if (auto saved = save(connection, *plan); !saved) return std::unexpected(std::move(saved.error()));
  return plan;
}

Result<domain::reminders::Plan> update_plan(Connection& connection, const std::string& plan_id,
                                            const domain::reminders::PlanInput& input, std::uint64_t revision,
                                            const std::optional<std::string>& source_id, std::int64_t now,
                                            const std::optional<std::string>& operation_id) {
  auto plan = stored_plan(connection, plan_id, source_id);
  if (!plan) return plan;
  // This stops one editor from overwriting another: if both read revision 3 and the first save
  // makes it 4, the second is refused. A reminder sent in the meantime does not raise the
  // revision, so it does not block the edit.
  if (plan->revision != revision) return fail("计划已更新，请关闭编辑后重新打开");
  if (plan->cancelled) return fail("已取消的计划不能编辑，请新建提醒");
  if (input.key != plan->input.key) return fail("不能改变计划标识");
  // The count is checked against the stored plan, since occurrences may have gone out while the
  // editor was open. With 3 sent, a count of 3 is refused and 4 is accepted.
  if (input.end.count && *input.end.count <= plan->emitted) {
    return fail("总次数必须大于已安排的 " + std::to_string(plan->emitted) + " 次");
  }
  // The single input is wrapped in a batch so that an edit passes the same validation as a new
  // plan. The batch id "edit" is not stored.
  domain::reminders::Batch edit;
  edit.version = 1;
  edit.batch_id = "edit";
  edit.plans.push_back(input);
  auto valid = domain::reminders::Batch::validate(std::move(edit), now);
  if (!valid) return std::unexpected(std::move(valid.error()));
  const domain::reminders::PlanInput& checked = valid->plans.front();
  auto timing = checked.schedule.same_timing(plan->input.schedule);
  if (!timing) return std::unexpected(std::move(timing.error()));
  auto limit = checked.end.same_limit(plan->input.end);
  if (!limit) return std::unexpected(std::move(limit.error()));
  // An edit of the title or text alone keeps next_at, so a plan already due at 900 is still due
  // after such an edit at 1000. Only another schedule or end computes it anew, counting the
  // occurrences already sent. A paused plan gets its new time too but stays paused.
  if (!*timing || !*limit) {
    auto next = checked.next(now, plan->emitted);
    if (!next) return std::unexpected(std::move(next.error()));
    plan->next_at = *next;
  }
  plan->input = checked;
  // Unlike plan_action, an edit with identical contents still raises the revision and is written.
  raise_revision(*plan);
  if (auto saved = save(connection, *plan); !saved) return std::unexpected(std::move(saved.error()));
  if (auto linked = operations::link(connection, operation_id, "reminder_plan", plan->id, "result"); !linked) {
    return std::unexpected(std::move(linked.error()));
  }
  return plan;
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

// The join drops occurrences whose job row is gone, so a purged job does not hold its plan back.
// "failed" is not in the list: a failed job still waits until it is handled or deleted.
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
  // With the source missing, unreadable or disabled, the plan is left as it is, next_at included.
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
  // The end is compared with now, not with the planned time. For an occurrence planned at 990 with
  // an end at 1000, a pass at 1000 still sends it, while a pass at 1001 closes the plan without
  // sending it.
  if (until && *until < now) {
    plan.next_at.reset();
    if (auto saved = save(connection, plan); !saved) return std::unexpected(std::move(saved.error()));
    return false;
  }

  auto waits = occurrence_waits(connection, plan.id);
  if (!waits) return std::unexpected(std::move(waits.error()));
  // While the last reminder is unanswered no second one is stacked on it. The time is skipped
  // without raising emitted, so a plan of 5 with 2 sent still has 3 to send.
  if (*waits) {
    if (plan.input.end.count && plan.emitted >= *plan.input.end.count) {
      plan.next_at.reset();
    } else {
      auto next = plan.input.schedule.next(now + 1);
      if (!next) {
        if (auto parked = park(connection, plan, "schedule"); !parked) return std::unexpected(std::move(parked.error()));
        return false;
      }
      // The schedule alone was asked, so the end is applied here; a time exactly at the end is
      // still allowed.
      plan.next_at = *next && (!until || *until >= **next) ? *next : std::nullopt;
    }
    if (auto saved = save(connection, plan); !saved) return std::unexpected(std::move(saved.error()));
    return false;
  }

  // The following time is computed before anything is written, so a failure parks the plan without
  // leaving a job behind. It is sought from now, not from the planned time: if 100, 200 and 300
  // were all missed by 350, one job is made and next_at moves past 350. The count is passed as if
  // this occurrence had already been sent.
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
  // The job carries the time of the pass; the planned time is kept only in the occurrence row.
  job.created_at = job.updated_at = job.ready_at = job.merge_until = now;
  if (auto written = write_job(connection, job); !written) return std::unexpected(std::move(written.error()));
  // The ordinal is the count before this occurrence, so the first one has 0.
  if (auto inserted = execute_bound(connection, "INSERT INTO reminder_occurrences VALUES(?1,?2,?3,?4)",
                                    {job.id, plan.id, static_cast<std::int64_t>(plan.emitted), due});
      !inserted) {
    return std::unexpected(std::move(inserted.error()));
  }
  // The count and the next time must be saved in the same transaction as the job. Otherwise the
  // plan would still be due, and the next pass would try the same ordinal again.
  plan.emitted += 1;
  plan.next_at = *next;
  if (auto saved = save(connection, plan); !saved) return std::unexpected(std::move(saved.error()));
  return true;
}

// The plans the reminder step takes up: open, of an enabled source.
#define TOVU_OPEN_PLANS                                                                              \
  "FROM reminder_plans r JOIN sources s ON s.id = json_extract(r.data,'$.source_id') "              \
  "WHERE json_valid(r.data) AND json_valid(s.data) AND json_extract(s.data,'$.enabled')=1 AND "    \
  "json_extract(r.data,'$.paused')=0 AND json_extract(r.data,'$.cancelled')=0 "

// The earliest next time of an open plan (none without one).
Result<std::optional<std::int64_t>> next_due(Connection& connection) {
  // The filter is shared with the search for due plans, so both see the same set. MIN ignores
  // plans without a time and gives null when none is left.
  return query_nullable_integer(connection, "SELECT MIN(json_extract(r.data,'$.next_at')) " TOVU_OPEN_PLANS, {});
}

}  // namespace

Result<std::size_t> emit_due_reminders(Connection& connection, std::int64_t now) {
  // A null next_at never satisfies the comparison, so finished plans drop out. Due plans beyond
  // the 100 are left for a later pass.
  auto statement = Statement::prepare(
      connection, "SELECT r.data " TOVU_OPEN_PLANS "AND json_extract(r.data,'$.next_at')<=?1 LIMIT 100");
  if (!statement) return std::unexpected(std::move(statement.error()));
  if (auto bound = statement->bind_int(1, now); !bound) return std::unexpected(std::move(bound.error()));
  // The rows are collected before the first one is handled, because handling them updates the
  // table being read, and SQLite does not define whether a changed row turns up again in a running
  // SELECT.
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
    // An error here also undoes the jobs made earlier in this pass, once the surrounding
    // transaction rolls back.
    if (!emitted) return std::unexpected(std::move(emitted.error()));
    if (*emitted) ++made;
  }
  return made;
}

#undef TOVU_OPEN_PLANS

}  // namespace tovu::storage::db::reminders

namespace tovu::storage::db {

boost::asio::awaitable<Result<std::size_t>> Database::emit_due_reminders(std::int64_t now) const {
  auto work = [now, cache = counts_cache_](Connection& connection) -> Result<std::size_t> {
    // The stamp is taken before the pass so that it can be compared with the one after it.
    auto before = store_stamp(connection);
    if (!before) return fail(std::move(before.error()));
    auto mark = cache->quiet.reminders.lock("Reminder state unavailable");
    if (!mark) return fail(std::move(mark.error()));
    // This early return skips both the transaction and the search for due plans. Otherwise the old
    // mark is dropped before the pass, so a pass that fails or makes a job leaves none behind.
    if (**mark && (**mark)->holds(*before, now)) return std::size_t{0};
    (**mark).reset();
    auto made = transaction(connection, [&] { return reminders::emit_due_reminders(connection, now); });
    if (!made || *made > 0) return made;
    auto after = store_stamp(connection);
    // A pass that made no job may still have written, for example by moving a waiting plan on or
    // parking one. The stamp then differs and no mark is set.
    if (!after || *after != *before) return made;
    // Nothing was due and nothing written: nothing is due before the
    // earliest next time (a plan already due that made nothing keeps the
    // step asking).
    auto due = reminders::next_due(connection);
    // With no open plan the due time is the largest value, so only a change in the store ends the
    // quiet. If this query fails, the mark stays unset and the result of the pass is still
    // answered.
    if (due) **mark = QuietRead{*before, now, due->value_or(std::numeric_limits<std::int64_t>::max())};
    return made;
  };
  co_return co_await call(std::move(work));
}

boost::asio::awaitable<Result<std::vector<domain::reminders::Plan>>> Database::reminder_plans(
    std::optional<std::string> source_id) const {
  auto work = [source_id = std::move(source_id)](Connection& connection) {
    return reminders::plans(connection, source_id);
  };
  // Listing only reads, so it goes through read without a transaction, unlike the changing methods
  // around it.
  co_return co_await read(std::move(work));
}

boost::asio::awaitable<Result<std::vector<domain::reminders::Plan>>> Database::create_batch(
    std::string source_id, domain::reminders::Batch batch, std::string fingerprint,
    std::optional<std::string> operation_id, std::int64_t now) const {
  auto work = [=, batch = std::move(batch)](Connection& connection) {
    // A failure at any plan rolls back the ones saved before it, so a batch never remains half
    // created.
    return transaction(connection, [&] {
      return reminders::create_batch(connection, source_id, batch, fingerprint, operation_id, now);
    });
  };
  co_return co_await call(std::move(work));
}

boost::asio::awaitable<Result<domain::reminders::Plan>> Database::plan_action(
    std::string plan_id, std::string action, std::optional<std::string> source_id, std::int64_t now) const {
  auto work = [=](Connection& connection) {
    return transaction(connection, [&] { return reminders::plan_action(connection, plan_id, action, source_id, now); });
  };
  co_return co_await call(std::move(work));
}

boost::asio::awaitable<Result<domain::reminders::Plan>> Database::update_plan(
    std::string plan_id, domain::reminders::PlanInput input, std::uint64_t revision,
    std::optional<std::string> source_id, std::int64_t now, std::optional<std::string> operation_id) const {
  auto work = [=, input = std::move(input)](Connection& connection) {
    // The revision check and the save share this transaction, so two edits based on the same
    // revision cannot both succeed.
    return transaction(connection, [&] {
      return reminders::update_plan(connection, plan_id, input, revision, source_id, now, operation_id);
    });
  };
  co_return co_await call(std::move(work));
}

}  // namespace tovu::storage::db
