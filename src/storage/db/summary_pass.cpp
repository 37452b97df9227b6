#include "storage/db/summary_pass.h"

#include <algorithm>
#include <limits>
#include <set>
#include <utility>

#include "base/digest.h"
#include "base/json/value.h"
#include "base/json/write.h"
#include "domain/mail_policy/codes.h"
#include "domain/mail_review/parse_analysis.h"
#include "domain/model/jobs/job.h"
#include "domain/model/jobs/source.h"
#include "domain/notification_policy/source_config.h"
#include "storage/db/ai_recovery.h"
#include "storage/db/automation.h"
#include "storage/db/briefings.h"
#include "storage/db/connection.h"
#include "storage/db/external_batches.h"
#include "storage/db/intake.h"
#include "storage/db/job_rows.h"
#include "storage/db/mail_visibility.h"
#include "storage/db/notification_policy.h"
#include "storage/db/rows.h"
#include "storage/db/queries/counts_cache.h"
#include "storage/db/store_stamp.h"
#include "storage/db/summary.h"
#include "storage/db/withheld_codes.h"

namespace tovu::storage::db::summary_pass {

namespace {

using domain::model::jobs::Job;
using domain::model::jobs::Source;
namespace job_status = domain::model::jobs::job_status;

// The waiting jobs the walk takes (`held` false) or holds (summary_pass.h),
// as the partial indexes jobs_summary_ready and jobs_summary_held select
// them and a statement that reads through one has to repeat: the fields
// that hold a job read in one go, so that a write parses its document once
// for each index.
std::string waiting_sql(bool held) {
  // As SQLite writes the array (the reason holds no character it escapes).
  static const std::string fields = "[\"event\",\"" + std::string(jobs_store::kNoSummary) + "\",null]";
  return "status='pending_summary' AND json_extract(data,'$.kind','$.wait_reason','$.expires_at') " +
         std::string(held ? "IS '" : "IS NOT '") + fields + "'";
}

// The job, stamped and written with the briefing follow-up.
Result<void> write_edited(Connection& connection, Job& job, std::int64_t now) {
  job.updated_at = now;
  if (auto written = write_job(connection, job); !written) return written;
  return briefings::after_job_edit(connection, job);
}

// One job of the recovery sweep at `now`; true when it was written. A
// later expiry of the job lowers `due` to it.
Result<bool> recover_one(Connection& connection, Job job, std::int64_t now, std::int64_t& due) {
  if (auto expiry = external_batches::apply_expiry(connection, job); !expiry) {
    return fail(std::move(expiry.error()));
  }
  if (job.expires_at && *job.expires_at > now) due = std::min(due, *job.expires_at);
  if (summary::expire_stopped(job, now)) {
    if (auto written = write_edited(connection, job, now); !written) return fail(std::move(written.error()));
    return true;
  }
  if (job.archived || (job.expires_at && *job.expires_at <= now)) return false;
  auto& retry = job.summary_retry;
  if (job.status == job_status::queued) {
    auto open = ai_recovery::unclassified(connection, job);
    if (!open) return fail(std::move(open.error()));
    if (!*open) return false;
    job.status = std::string(job_status::pending_summary);
    job.text.clear();
    job.speech = {};
    retry = {};
    job.wait_reason = std::string(kRetryRequested);
    job.ready_at = now;
    job.error.reset();
  } else if (job.status == job_status::failed && retry.failure_kind == "invalid_response" &&
             retry.attempts <= 2) {
    job.status = std::string(job_status::pending_summary);
    retry.attempt_id.reset();
    retry.started_at.reset();
    job.wait_reason = std::string(summary::wait_reason::retry_scheduled);
    job.ready_at = now + kRecoveryRetryDelayMs;
  } else {
    return false;
  }
  job.updated_at = now;
  if (auto written = write_job(connection, job); !written) return fail(std::move(written.error()));
  return true;
}

// Whether an "event" or "webhook_batch" job's source still wants its
// summary: enabled, summarising, and no sender-only notification source.
Result<bool> source_wants_summary(Connection& connection, std::string_view source_id) {
  auto data = query_text(connection, "SELECT data FROM sources WHERE id=?1", {source_id});
  if (!data) return fail(std::move(data.error()));
  if (!*data) return false;
  auto source = Source::from_text(**data);
  if (!source) return fail(std::move(source.error()));
  return source->enabled && source->summary_enabled && !domain::notification_policy::sender_only(*source);
}

// "summary.ready:{attempt}", or the digest of [job id, event ids, text].
std::string ready_key(const SummarySave& save, const Job& job) {
  if (save.attempt_id) return "summary.ready:" + *save.attempt_id;
  json::Value ids = json::Value::array();
  for (const std::string& id : job.event_ids) ids.as_array()->emplace_back(id);
  json::Value key = json::Value::array();
  key.as_array()->emplace_back(job.id);
  key.as_array()->emplace_back(std::move(ids));
  key.as_array()->emplace_back(save.text);
  return "summary.ready:" + digest::sha256_hex(json::write_compact(key));
}

// The body of save_summary; the outer result fails the transaction, the
// inner answer is kept with what was written.
Result<Result<bool>> save(Connection& connection, const SummarySave& request) {
  auto loaded = job_from(connection, request.job_id);
  if (!loaded) return fail(std::move(loaded.error()));
  Job& job = *loaded;
  if (job.status != job_status::pending_summary || job.handled || job.event_ids != request.event_ids ||
      job.summary_retry.attempt_id != request.attempt_id) {
    return Result<bool>(false);
  }
  if (auto expiry = external_batches::apply_expiry(connection, job); !expiry) return fail(std::move(expiry.error()));
  if (job.expires_at && *job.expires_at <= request.now) {
    job.status = std::string(job_status::expired);
    job.summary_retry.attempt_id.reset();
    job.summary_retry.started_at.reset();
    job.wait_reason.reset();
    if (auto written = write_edited(connection, job, request.now); !written) return fail(std::move(written.error()));
    return Result<bool>(false);
  }
  if (job.kind == "briefing") {
    auto visible = mail_visibility::visible_event_ids(connection, job);
    if (!visible) return fail(std::move(visible.error()));
    const std::set<std::string> shown(visible->begin(), visible->end());
    const std::set<std::string> covered(request.summary_event_ids.begin(), request.summary_event_ids.end());
    if (shown != covered || request.summary_event_ids.size() != shown.size()) {
      return fail(std::string(kBriefingUncovered));
    }
    auto valid = briefings::validate(connection, job.id);
    if (!valid) return fail(std::move(valid.error()));
    if (!*valid) return Result<bool>(false);
  } else if (job.kind == "event" || job.kind == "webhook_batch") {
    auto wants = source_wants_summary(connection, job.source_id);
    if (!wants) return fail(std::move(wants.error()));
    if (!*wants) return Result<bool>(false);
  }
  job.summary_retry.attempt_id.reset();
  job.summary_retry.started_at.reset();
  job.summary_retry.failure_kind.reset();
  if (request.content) {
    job.content = *request.content;
    job.speech = {};
  }
  job.mail_presentations = request.mail_presentations;
  job.output_language = request.output_language;
  job.summary_event_ids = request.summary_event_ids;
  job.text = request.text;
  job.summary_mode = "ai";
  job.status = std::string(job_status::queued);
  job.wait_reason.reset();
  job.error.reset();
  if (auto kept = withheld_codes::add_for_events(connection, job.event_ids, request.named_codes); !kept) {
    return fail(std::move(kept.error()));
  }
  // Codes named on the way are masked in the job's title and presentations
  // as in every other text of it.
  auto codes = withheld_codes::shown_masked(connection, job);
  if (!codes) return fail(std::move(codes.error()));
  if (!codes->empty()) {
    job.title = domain::mail_policy::mask_codes(job.title, *codes);
    for (auto& presentation : job.mail_presentations) domain::mail_review::mask_presentation(presentation, *codes);
  }
  if (auto written = write_edited(connection, job, request.now); !written) return fail(std::move(written.error()));
  json::Value payload = json::Value::object();
  payload["job_id"] = job.id;
  payload["summary"] = request.text;
  if (auto published =
          automation::publish(connection, ready_key(request, job), "summary.ready", job.source_id, payload);
      !published) {
    return fail(std::move(published.error()));
  }
  return Result<bool>(true);
}

}  // namespace

jobs_store::JobEdit expire_job() {
  return [](Job& job) -> Result<void> {
    job.status = std::string(job_status::expired);
    return {};
  };
}

// The jobs of the recovery sweep: open, neither handled nor deleted, and
// either waiting (not archived) or stopped with an expiry to watch.
#define TOVU_RECOVERY_OPEN                                                                          \
  "status IN ('queued','failed','interrupted') AND COALESCE(json_extract(data,'$.handled'),0)=0 AND " \
  "COALESCE(json_extract(data,'$.deleted'),0)=0 AND ((status!='interrupted' AND "                    \
  "COALESCE(json_extract(data,'$.archived'),0)=0) OR (status!='queued' AND "                         \
  "(json_extract(data,'$.expires_at') IS NOT NULL OR json_extract(data,'$.kind')='webhook_batch')))"
// The jobs among them that the sweep may close or retry, or whose expiry
// it watches, but for queued jobs that wait for a mail decision (kept in
// the partial index jobs_recovery_watch).
#define TOVU_RECOVERY_WATCH                                                                      \
  "(json_extract(data,'$.kind')='webhook_batch' OR json_extract(data,'$.expires_at') IS NOT NULL " \
  "OR json_extract(data,'$.summary_retry.failure_kind')='invalid_response')"
// The jobs whose mail re-read runs (the partial index jobs_mail_reloads).
#define TOVU_MAIL_RELOADING "json_extract(data,'$.summary_retry.mail_reload_id') IS NOT NULL"

Result<Recovery> sweep_recovery(Connection& connection, std::int64_t now, RecoveryScan scan) {
  Recovery swept;
  std::set<std::string> seen;
  // The rows are read first: the sweep writes the jobs it reads.
  const auto sweep = [&](std::string_view sql) -> Result<void> {
    auto statement = Statement::prepare(connection, sql);
    if (!statement) return fail(std::move(statement.error()));
    auto texts = text_rows(*statement);
    if (!texts) return fail(std::move(texts.error()));
    for (const std::string& text : *texts) {
      auto job = parse_job(text);
      if (!job) continue;  // a row that gives no job is passed over
      if (!seen.insert(job->id).second) continue;
      auto written = recover_one(connection, std::move(*job), now, swept.due);
      if (!written) return fail(std::move(written.error()));
      swept.changed = swept.changed || *written;
    }
    return {};
  };
  if (scan == RecoveryScan::every) {
    if (auto done = sweep("SELECT data FROM jobs WHERE " TOVU_RECOVERY_OPEN); !done) return fail(std::move(done.error()));
    return swept;
  }
  if (auto done = sweep("SELECT data FROM jobs INDEXED BY jobs_recovery_watch WHERE " TOVU_RECOVERY_WATCH
                        " AND " TOVU_RECOVERY_OPEN);
      !done) {
    return fail(std::move(done.error()));
  }
  // A queued job outside those goes back to the AI only while one of its
  // mails waits for a decision, so those are looked for only while any
  // mail does.
  auto undecided = ai_recovery::any_unclassified(connection);
  if (!undecided) return fail(std::move(undecided.error()));
  if (!*undecided) return swept;
  if (auto done = sweep("SELECT data FROM jobs WHERE " TOVU_RECOVERY_OPEN
                        " AND json_extract(data,'$.kind') IN ('briefing','event') AND EXISTS(SELECT 1 FROM "
                        "json_each(jobs.data,'$.event_ids') ids JOIN events e ON e.id=ids.value JOIN "
                        "live_mail_decisions d ON d.key=json_extract(e.data,'$.mail_identity') JOIN mail_ledger l "
                        "ON l.key=d.key WHERE d.state IN ('processing','uncertain') AND (l.analysis_state<>'done' "
                        "OR l.analysis_json IS NULL))");
      !done) {
    return fail(std::move(done.error()));
  }
  return swept;
}

Result<void> migrate(Connection& connection) {
  return connection.execute_batch(
      "CREATE INDEX IF NOT EXISTS jobs_recovery_watch ON jobs(status) WHERE " TOVU_RECOVERY_WATCH ";"
      "CREATE INDEX IF NOT EXISTS jobs_mail_reloads ON jobs(status) WHERE " TOVU_MAIL_RELOADING ";"
      "DROP INDEX IF EXISTS jobs_summary_waiting;"
      "CREATE INDEX IF NOT EXISTS jobs_summary_ready ON jobs(created_at,id) WHERE " + waiting_sql(false) + ";"
      "CREATE INDEX IF NOT EXISTS jobs_summary_held ON jobs(source_id,created_at,id) WHERE " + waiting_sql(true) +
      ";"
      "CREATE INDEX IF NOT EXISTS jobs_summary_attempts ON jobs(status) WHERE " +
      std::string(kAttemptRunning) + ";");
}

bool takes_held(const Source& source) {
  return source.enabled && (source.summary_enabled || domain::notification_policy::sender_only(source));
}

}  // namespace tovu::storage::db::summary_pass

namespace tovu::storage::db {

namespace {
using domain::model::jobs::Job;
namespace job_status = domain::model::jobs::job_status;
}  // namespace

boost::asio::awaitable<Result<bool>> Database::recover_jobs(std::int64_t now) const {
  auto work = [now, cache = counts_cache_](Connection& connection) -> Result<bool> {
    // Over the store of a sweep that wrote nothing, the sweep writes
    // nothing again until the earliest expiry it passed over comes due.
    auto stamp = store_stamp(connection);
    if (!stamp) return fail(std::move(stamp.error()));
    auto mark = cache->quiet.recover_jobs.lock("Recovery state unavailable");
    if (!mark) return fail(std::move(mark.error()));
    if (**mark && (**mark)->holds(*stamp, now)) return false;
    (**mark).reset();
    auto swept = transaction(connection, [&]() {
      return summary_pass::sweep_recovery(connection, now, summary_pass::RecoveryScan::watched);
    });
    if (!swept) return fail(std::move(swept.error()));
    if (!swept->changed) **mark = QuietRead{*stamp, now, swept->due};
    return swept->changed;
  };
  co_return co_await call(std::move(work));
}

boost::asio::awaitable<Result<void>> Database::expire_mail_reloads(std::int64_t now) const {
  auto work = [now, cache = counts_cache_](Connection& connection) -> Result<void> {
    // Over the store of a pass that failed no re-read, none fails until
    // the earliest running one has run too long.
    auto stamp = store_stamp(connection);
    if (!stamp) return fail(std::move(stamp.error()));
    auto mark = cache->quiet.mail_reloads.lock("Re-read state unavailable");
    if (!mark) return fail(std::move(mark.error()));
    if (**mark && (**mark)->holds(*stamp, now)) return {};
    (**mark).reset();
    auto jobs = json_rows(connection,
                          "SELECT data FROM jobs INDEXED BY jobs_mail_reloads WHERE " TOVU_MAIL_RELOADING
                          " AND status IN ('pending_summary','failed')",
                          [](std::string_view text) { return parse_job(text); });
    if (!jobs) return fail(std::move(jobs.error()));
    std::int64_t due = std::numeric_limits<std::int64_t>::max();
    bool wrote = false;
    for (Job& job : *jobs) {
      auto& retry = job.summary_retry;
      if (retry.mail_reload_started_at &&
          !summary::elapsed_beyond(*retry.mail_reload_started_at, now, summary::kAttemptHeldMs)) {
        // elapsed_beyond turns true one millisecond past the held time.
        constexpr std::int64_t kLast = std::numeric_limits<std::int64_t>::max() - summary::kAttemptHeldMs - 1;
        const std::int64_t since = *retry.mail_reload_started_at;
        due = std::min(due, since < kLast ? since + summary::kAttemptHeldMs + 1 : std::numeric_limits<std::int64_t>::max());
        continue;
      }
      retry.mail_reload_id.reset();
      retry.mail_reload_started_at.reset();
      retry.mail_reload_error = std::string(summary_pass::kReloadTimedOut);
      retry.failure_kind = "mail_read";
      job.status = std::string(job_status::failed);
      job.wait_reason = std::string(summary::wait_reason::needs_attention);
      job.error = std::string(summary::kRereadFailed);
      if (auto written = write_job(connection, job); !written) return written;
      wrote = true;
    }
    if (!wrote) **mark = QuietRead{*stamp, now, due};
    return {};
  };
  co_return co_await call(std::move(work));
}

boost::asio::awaitable<Result<summary_pass::CandidatePage>> Database::summary_candidates(
    std::optional<domain::query::Cursor> after, std::size_t count) const {
  auto work = [after = std::move(after), count](Connection& connection) -> Result<summary_pass::CandidatePage> {
    // The waiting jobs in their order, a page at a time, through their own
    // indexes: those the walk takes, and the held ones of each source that
    // takes them again (summary_pass.h); the keys of the rows read tell
    // where the next page begins. Each index gives its first `count` rows
    // after the cursor, and the page is the first `count` of them all.
    static const std::string kMembership =
        " AND (NOT EXISTS(SELECT 1 FROM briefing_members bm WHERE bm.original_job_id=j.id) OR EXISTS(SELECT 1 FROM "
        "briefing_members bm JOIN jobs b ON b.id=bm.briefing_job_id WHERE bm.original_job_id=j.id AND "
        "bm.episode_id LIKE 'timeline:%' AND b.status='pending_summary' AND "
        "COALESCE(json_extract(b.data,'$.handled'),0)=0))";
    const std::string order = std::string(after ? " AND (created_at,id)>(?1,?2)" : "") +
                              " ORDER BY created_at,id LIMIT " + std::to_string(count);
    const std::string ready = "SELECT data, created_at, id FROM jobs j INDEXED BY jobs_summary_ready WHERE " +
                              summary_pass::waiting_sql(false) + kMembership + order;
    const std::string held = "SELECT data, created_at, id FROM jobs j INDEXED BY jobs_summary_held WHERE " +
                             summary_pass::waiting_sql(true) + " AND source_id=" + (after ? "?3" : "?1") +
                             kMembership + order;
    struct Row {
      domain::query::Cursor key;
      std::string data;
    };
    std::vector<Row> rows;
    const auto read_index = [&](const std::string& sql, const std::string* source) -> Result<void> {
      auto statement = connection.cached(sql);
      if (!statement) return fail(std::move(statement.error()));
      Statement& read = **statement;
      auto walked = [&]() -> Result<void> {
        Result<void> bound;
        if (after && source) {
          bound = bind_params(read, {Param(after->first), Param(std::string_view(after->second)),
                                     Param(std::string_view(*source))});
        } else if (after) {
          bound = bind_params(read, {Param(after->first), Param(std::string_view(after->second))});
        } else if (source) {
          bound = bind_params(read, {Param(std::string_view(*source))});
        }
        if (!bound) return fail(std::move(bound.error()));
        for (;;) {
          auto row = read.step();
          if (!row) return fail(std::move(row.error()));
          if (!*row) return {};
          auto data = read.text(0);
          if (!data) return fail(std::move(data.error()));
          auto created = read.integer(1);
          if (!created) return fail(std::move(created.error()));
          auto id = read.text(2);
          if (!id) return fail(std::move(id.error()));
          rows.push_back(Row{domain::query::Cursor(*created, std::move(*id)), std::move(*data)});
        }
      }();
      read.reset();
      return walked;
    };
    if (auto read = read_index(ready, nullptr); !read) return fail(std::move(read.error()));
    // A source that does not read takes nothing, as the walk passes over
    // the jobs of a source it cannot read.
    auto sources = json_rows(connection, "SELECT data FROM sources ORDER BY id",
                             [](std::string_view data) -> Result<std::optional<domain::model::jobs::Source>> {
                               auto source = domain::model::jobs::Source::from_text(data);
                               if (!source) return std::optional<domain::model::jobs::Source>();
                               return std::optional<domain::model::jobs::Source>(std::move(*source));
                             });
    if (!sources) return fail(std::move(sources.error()));
    for (const auto& source : *sources) {
      if (!source || !summary_pass::takes_held(*source)) continue;
      if (auto read = read_index(held, &source->id); !read) return fail(std::move(read.error()));
    }
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.key < b.key; });
    summary_pass::CandidatePage page;
    if (rows.size() >= count) {
      rows.resize(count);
      page.next = rows.back().key;
    }
    std::vector<Job> jobs;
    jobs.reserve(rows.size());
    for (const Row& row : rows) {
      auto job = parse_job(row.data);
      if (!job) return fail(std::move(job.error()));
      jobs.push_back(std::move(*job));
    }
    // The reach of the page's events alone, so that a page's cost does not
    // grow with the mail history.
    auto reach = mail_visibility::reach_of_jobs(connection, jobs);
    if (!reach) return fail(std::move(reach.error()));
    page.jobs.reserve(jobs.size());
    for (const Job& job : jobs) {
      auto projected = mail_visibility::project(connection, job, *reach);
      if (!projected) return fail(std::move(projected.error()));
      if (*projected) page.jobs.push_back(std::move(**projected));
    }
    return page;
  };
  co_return co_await read(std::move(work));
}

boost::asio::awaitable<Result<bool>> Database::job_has_private_content(Job job) const {
  auto work = [job = std::move(job)](Connection& connection) {
    return notification_policy::has_private(connection, job);
  };
  co_return co_await read(std::move(work));
}

boost::asio::awaitable<Result<bool>> Database::save_summary(summary_pass::SummarySave save) const {
  auto work = [save = std::move(save)](Connection& connection) -> Result<bool> {
    return transaction_keeping(connection, [&] { return summary_pass::save(connection, save); });
  };
  co_return co_await call(std::move(work));
}

}  // namespace tovu::storage::db

#undef TOVU_RECOVERY_OPEN
#undef TOVU_RECOVERY_WATCH
#undef TOVU_MAIL_RELOADING
