/*
 * Reads jobs, their events and the reminder pages in the form callers may see, and applies edits
 * to stored jobs. On the reading side, rows are decoded and passed through mail_visibility, which
 * can drop a job or hand back a changed copy, so a returned job may differ from its row. Editing
 * works on the stored job instead, inside a transaction. The functions in jobs_store run directly
 * on a connection; the Database coroutines at the end move their arguments into a closure and pass
 * it to call or read.
 */
#include "storage/db/jobs_store.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <utility>

#include "domain/model/clock.h"
#include "domain/model/jobs/event_record.h"
#include "domain/record/record.h"
#include "domain/reminders/records.h"
#include "storage/db/ai_recovery.h"
#include "storage/db/briefings.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/external_batches.h"
#include "storage/db/job_rows.h"
#include "storage/db/mail_visibility.h"
#include "storage/db/notification_batches.h"
#include "storage/db/playback.h"
#include "storage/db/rows.h"
#include "storage/db/withheld_codes.h"

namespace tovu::storage::db::jobs_store {

using domain::model::jobs::EventRecord;
using domain::model::jobs::Job;
namespace job_status = domain::model::jobs::job_status;

// Has three outcomes: an error, an empty optional, or the job id with its snapshot. A mail that is
// in the ledger but has no notification job answers empty, just like an unknown key.
Result<std::optional<MailNotification>> query_mail_ledger_notification(Connection& connection,
                                                                       std::string_view key) {
  auto statement = Statement::prepare(
      connection,
      "SELECT notification_job,notification_snapshot FROM mail_ledger WHERE key=?1 AND "
      "notification_job IS NOT NULL");
  if (!statement) return fail(std::move(statement.error()));
  if (auto bound = statement->bind_texts({key}); !bound) return fail(std::move(bound.error()));
  auto row = statement->step();
  if (!row) return fail(std::move(row.error()));
  if (!*row) return std::optional<MailNotification>();
  auto job = statement->text(0);
  if (!job) return fail(std::move(job.error()));
  auto snapshot = statement->text(1);
  if (!snapshot) return fail(std::move(snapshot.error()));
  return std::optional<MailNotification>(MailNotification{std::move(*job), std::move(*snapshot)});
}

Result<void> start_playback(Job& job) {
  // Any other status means the job changed after the caller chose it, for example from paused to
  // skipped. The start then fails and leaves the job as it is, where pause_for_caption would
  // quietly succeed.
  if ((job.status != job_status::paused && job.status != job_status::synthesizing) || job.handled) {
    return fail(std::string(kPlaybackChanged));
  }
  job.status = job_status::playing;
  job.wait_reason.reset();
  return {};
}

Result<void> pause_for_caption(Job& job) {
  // A job that is already paused does not match, so it keeps the wait reason it was paused with.
  if ((job.status == job_status::synthesizing || job.status == job_status::playing) && !job.deleted &&
      !job.handled) {
    job.status = std::string(job_status::paused);
    job.wait_reason = std::string(kPausedByHand);
  }
  return {};
}

Result<Job> visible_job(Connection& connection, std::string_view id) {
  auto stored = job_from(connection, id);
  if (!stored) {
    // The id may belong to a batch that has no row in `jobs` yet; its status then stands in for
    // the job and takes the same path below.
    auto placeholder = external_batches::batch_status(connection, id);
    // Neither a job nor a batch waiting to become one.
    if (!placeholder && placeholder.error().message == kNoRows) return fail(std::string(kJobMissing));
    // Errors other than kNoRows keep their own message, so a failed lookup is not reported as a
    // missing job.
    if (!placeholder) return fail(std::move(placeholder.error()));
    stored = std::move(*placeholder);
  }
  auto projected = mail_visibility::project(connection, *stored);
  if (!projected) return fail(std::move(projected.error()));
  // An empty projection means the job exists but its mail is hidden, which callers can tell from a
  // missing job by the message.
  if (!*projected) return fail(std::string(kHiddenByMailType));
  Job job = std::move(**projected);
  // A replay is returned without playback history and without the delivery time worked out below.
  if (job.replay_of) return job;
  auto history = playback::history(connection, job.id);
  if (!history) return fail(std::move(history.error()));
  job.playback_history = std::move(*history);
  // Fills in the delivery of a completed job that has no time of its own, on the returned copy
  // only. If its run completed at 5000, delivered_at becomes 5000 and the mode "audio"; if the run
  // has no completion time, both stay as stored. Subtitle-only jobs are left out, as no audio
  // delivered them.
  if (job.status == job_status::completed && !job.delivered_at &&
      job.delivery_mode != "subtitle_only" && !job.playback_run_id.empty()) {
    auto completed = playback::run_completed_at(connection, job.playback_run_id, job.id);
    if (!completed) return fail(std::move(completed.error()));
    if (*completed) {
      job.delivered_at = *completed;
      job.delivery_mode = "audio";
    }
  }
  return job;
}

// MIN over no rows is NULL, so the answer is empty when nothing is queued. COALESCE makes a job
// whose JSON lacks the deleted or handled flag count as open. The time may already be past.
Result<std::optional<std::int64_t>> next_ready_at(Connection& connection) {
  return query_nullable_integer(
      connection,
      "SELECT MIN(ready_at) FROM jobs WHERE status='queued' AND "
      "COALESCE(json_extract(data,'$.deleted'),0)=0 AND "
      "COALESCE(json_extract(data,'$.handled'),0)=0",
      {});
}

// The join drops plans whose source is gone, and a plan counts only while its source is enabled.
// Paused and cancelled plans are passed over, so the answer can be empty although plans exist.
Result<std::optional<std::int64_t>> next_reminder_at(Connection& connection) {
  return query_nullable_integer(
      connection,
      "SELECT MIN(CAST(json_extract(r.data,'$.next_at') AS INTEGER)) FROM reminder_plans r JOIN "
      "sources s ON s.id=json_extract(r.data,'$.source_id') WHERE json_valid(s.data) AND "
      "json_extract(s.data,'$.enabled')=1 AND json_extract(r.data,'$.next_at') IS NOT NULL AND "
      "COALESCE(json_extract(r.data,'$.paused'),0)=0 AND "
      "COALESCE(json_extract(r.data,'$.cancelled'),0)=0",
      {});
}

Result<std::vector<Job>> active_jobs_of_source(Connection& connection, std::string_view source_id) {
  auto texts = open_job_texts(connection, source_id);
  if (!texts) return fail(std::move(texts.error()));
  std::vector<Job> jobs;
  jobs.reserve(texts->size());
  for (const std::string& text : *texts) {
    auto job = parse_job(text);
    // One unreadable job fails the whole call, so the caller never works on a list that silently
    // lacks an open job.
    if (!job) return fail(std::move(job.error()));
    jobs.push_back(std::move(*job));
  }
  return jobs;
}

Result<std::optional<std::string>> event_data(Connection& connection, std::string_view event_id) {
  return query_nullable_text(connection, "SELECT data FROM events WHERE id=?1", {event_id});
}

namespace {

// The four lines that select the reminder jobs still to come.
constexpr std::string_view kReminderJobs =
    "FROM jobs WHERE json_extract(data,'$.kind')='reminder'\n"
    "                AND COALESCE(json_extract(data,'$.deleted'),0)=0\n"
    "                AND COALESCE(json_extract(data,'$.handled'),0)=0\n"
    "                AND status NOT IN ('cancelled','skipped','expired')";
// Used by both the count and the page query, as kReminderJobs is, so that total and rows follow
// one condition. Paused plans are included, unlike in next_reminder_at.
constexpr std::string_view kActivePlans =
    "FROM reminder_plans WHERE json_extract(data,'$.cancelled')=0 AND "
    "json_extract(data,'$.next_at') IS NOT NULL";

// The filter is joined into the SQL as it stands, so pass only constants such as the two above.
Result<std::int64_t> count(Connection& connection, std::string_view filter) {
  auto total = query_nullable_integer(connection, "SELECT COUNT(*) " + std::string(filter), {});
  if (!total) return fail(std::move(total.error()));
  return total->value_or(0);
}

// The `data` texts of one page of the filter's rows, decoded.
template <class Decode>
auto page_rows(Connection& connection, const std::string& sql, std::uint32_t limit,
               std::uint32_t offset, Decode decode) {
  using Rows = decltype(decoded_rows(std::declval<Statement&>(), decode));
  // The statement must take the limit as ?1 and the offset as ?2. Both are widened to signed 64
  // bits, which holds every 32-bit unsigned value.
  auto statement = prepare_bound(connection, sql,
                                 {static_cast<std::int64_t>(limit), static_cast<std::int64_t>(offset)});
  if (!statement) return Rows(fail(std::move(statement.error())));
  return decoded_rows(*statement, std::move(decode));
}

// One limit and offset page two lists side by side, the reminder jobs and, on request, the plans.
// Either list can run out first and then gives an empty page while the other goes on.
Result<ReminderPage> reminder_page(Connection& connection, std::uint32_t limit,
                                   std::uint32_t offset, bool include_plans) {
  ReminderPage page;
  auto total = count(connection, kReminderJobs);
  if (!total) return fail(std::move(total.error()));
  page.total = *total;
  // The id breaks ties between equal ready_at values; without it, jobs due at the same moment
  // could repeat or go missing between pages.
  auto items = page_rows(connection,
                         "SELECT data " + std::string(kReminderJobs) +
                             " ORDER BY ready_at,id LIMIT ?1 OFFSET ?2",
                         limit, offset, [](std::string_view text) { return parse_job(text); });
  if (!items) return fail(std::move(items.error()));
  page.items = std::move(*items);
  if (include_plans) {
    auto plan_total = count(connection, kActivePlans);
    if (!plan_total) return fail(std::move(plan_total.error()));
    page.plan_total = *plan_total;
    auto plans = page_rows(
        connection,
        "SELECT data " + std::string(kActivePlans) +
            " ORDER BY json_extract(data,'$.next_at'),id LIMIT ?1 OFFSET ?2",
        limit, offset, [](std::string_view text) {
          return domain::record::from_text(text, domain::reminders::plan_record());
        });
    if (!plans) return fail(std::move(plans.error()));
    page.plans = std::move(*plans);
  }
  // In 64 bits, so that a large offset and limit cannot wrap around.
  const std::uint64_t after = std::uint64_t{offset} + std::uint64_t{limit};
  // The longer list decides whether there is a next page. With 30 jobs, 50 plans, limit 20 and
  // offset 20, `after` is 40 and below 50, so next is 40; that page has no jobs and 10 plans, and
  // its `after` of 60 ends the paging.
  const std::int64_t matching = std::max(page.total, page.plan_total);
  // The count is tested for being positive before the cast, as a negative number would turn into a
  // huge unsigned one.
  if (matching > 0 && after < static_cast<std::uint64_t>(matching)) page.next = after;
  return page;
}

// The jobs the statement selects (their data), as the pending lists show
// them: queued jobs still being classified and hidden jobs left out.
Result<std::vector<Job>> shown_pending(Connection& connection, std::string_view sql) {
  auto stored = json_rows(connection, sql, [](std::string_view text) { return parse_job(text); });
  if (!stored) return fail(std::move(stored.error()));
  // Asked once for the whole list, so that the lookup for each job below is skipped when nothing
  // is waiting for classification.
  auto classifying = ai_recovery::any_unclassified(connection);
  if (!classifying) return fail(std::move(classifying.error()));
  // The reach of the listed jobs' events alone: the list holds the waiting
  // jobs, while the whole reach grows with the mail history.
  auto reach = mail_visibility::reach_of_jobs(connection, *stored);
  if (!reach) return fail(std::move(reach.error()));
  std::vector<Job> jobs;
  for (Job& job : *stored) {
    // Only queued jobs are held back; one in pending_summary is listed even while its mail is
    // being classified.
    if (*classifying && job.status == job_status::queued) {
      auto waiting = ai_recovery::unclassified(connection, job);
      if (!waiting) return fail(std::move(waiting.error()));
      if (*waiting) continue;
    }
    auto projected = mail_visibility::project(connection, job, *reach);
    if (!projected) return fail(std::move(projected.error()));
    if (!*projected) continue;
    // The projected copy is listed, not the stored job, and the order of the SQL is kept.
    jobs.push_back(std::move(**projected));
  }
  return jobs;
}

// Takes queued jobs as well as those waiting for a summary. A job that a briefing has gathered is
// left out, so it does not appear beside that briefing.
Result<std::vector<Job>> pending_summary_jobs(Connection& connection) {
  return shown_pending(connection,
                       "SELECT data FROM jobs WHERE status IN ('pending_summary','queued') AND NOT EXISTS (SELECT 1 "
                       "FROM briefing_members bm WHERE bm.original_job_id=jobs.id) ORDER BY created_at");
}

// Of the pending jobs, the queued ones and the replays: a job waiting for
// its summary is looked at by the delivery pass only when it replays
// another. Both through their indexes, without reading the other jobs.
Result<std::vector<Job>> delivery_candidates(Connection& connection) {
  // Built once, at the first call. The two halves ask for different statuses, so UNION ALL cannot
  // return a job twice, and the outer ORDER BY merges them by age. INDEXED BY makes SQLite refuse
  // the statement if it cannot use jobs_replay_of, so the kReplayOf condition and that index must
  // be changed together.
  static const std::string sql = fmt::format(
      "SELECT data FROM (SELECT data, created_at FROM jobs WHERE status='queued' AND NOT EXISTS (SELECT 1 FROM "
      "briefing_members bm WHERE bm.original_job_id=jobs.id) UNION ALL SELECT data, created_at FROM jobs INDEXED BY "
      "jobs_replay_of WHERE {} IS NOT NULL AND status='pending_summary' AND NOT EXISTS (SELECT 1 FROM "
      "briefing_members bm WHERE bm.original_job_id=jobs.id)) ORDER BY created_at",
      notification_batches::kReplayOf);
  return shown_pending(connection, sql);
}

Result<std::vector<EventRecord>> visible_events(Connection& connection, const Job& job) {
  auto events = mail_visibility::load_events(connection, job.event_ids);
  if (!events) return fail(std::move(events.error()));
  std::vector<EventRecord> kept;
  for (auto event = events->begin(); event != events->end(); ++event) {
    // The kind is filled in before keep_event and mixed_unknown see the event. If the source is
    // gone it stays empty, and the stored event is not changed.
    if (event->source_kind.empty()) {
      auto kind = query_nullable_text(
          connection, "SELECT json_extract(data,'$.kind') FROM sources WHERE id=?1",
          {event->source_id});
      if (!kind) return fail(std::move(kind.error()));
      if (*kind) event->source_kind = std::move(**kind);
    }
    auto keep = mail_visibility::keep_event(connection, *event);
    if (!keep) return fail(std::move(keep.error()));
    if (!*keep) continue;
    auto mixed = mail_visibility::mixed_unknown(connection, *event);
    if (!mixed) return fail(std::move(mixed.error()));
    // The event stays in the list, but its title and body are replaced by fixed texts in the
    // returned copy.
    if (*mixed) {
      event->title = std::string(kHistoricalMailTitle);
      event->body = std::string(kHistoricalMailBody);
    }
    kept.push_back(std::move(*event));
  }
  // Stable, so events of the same time stay in the order they were loaded: times 5, 3, 5 become 3,
  // then the first 5, then the second.
  std::stable_sort(kept.begin(), kept.end(), [](const EventRecord& a, const EventRecord& b) {
    return a.created_at < b.created_at;
  });
  return kept;
}

}  // namespace

}  // namespace tovu::storage::db::jobs_store

namespace tovu::storage::db {

using domain::model::jobs::EventRecord;
using domain::model::jobs::Job;

// Returns the visible job with its codes unmasked; shown_job is the variant that masks them.
boost::asio::awaitable<Result<Job>> Database::job(std::string id) const {
  auto work = [id = std::move(id)](Connection& connection) {
    return jobs_store::visible_job(connection, id);
  };
  co_return co_await call(std::move(work));
}

boost::asio::awaitable<Result<Job>> Database::shown_job(std::string id) const {
  auto work = [id = std::move(id)](Connection& connection) -> Result<Job> {
    auto job = jobs_store::visible_job(connection, id);
    if (!job) return job;
    auto codes = withheld_codes::shown_masked(connection, *job);
    // If the codes cannot be determined the call fails, rather than returning the job unmasked.
    if (!codes) return fail(std::move(codes.error()));
    if (!codes->empty()) withheld_codes::mask_job(*job, *codes);
    return job;
  };
  co_return co_await read(std::move(work));
}

boost::asio::awaitable<Result<void>> Database::update_job(std::string id, jobs_store::JobEdit edit,
                                                          CommitWait wait) const {
  auto work = [id = std::move(id), edit = std::move(edit), wait](Connection& connection) {
    return transaction(connection, wait, [&]() -> Result<void> {
      auto read = job_from(connection, id);
      if (!read) return fail(std::move(read.error()));
      // The edit works on a copy, because write_job_edit needs the job as read to see whether its
      // search entry changed.
      Job job = *read;
      // A refusing edit returns here, before anything is written.
      if (auto edited = edit(job); !edited) return edited;
      // Stamped after the edit, so it also replaces a value the edit may have set and moves on
      // when the edit changed nothing.
      job.updated_at = domain::model::now_ms();
      if (auto written = write_job_edit(connection, *read, job); !written) return written;
      // Needs the edited job and runs within the same transaction, so a failure here is a failure
      // of the whole edit.
      return briefings::after_job_edit(connection, job);
    });
  };
  co_return co_await call(std::move(work));
}

boost::asio::awaitable<Result<std::vector<Job>>> Database::pending_summary_jobs() const {
  auto work = [](Connection& connection) { return jobs_store::pending_summary_jobs(connection); };
  co_return co_await call(std::move(work));
}

boost::asio::awaitable<Result<std::vector<Job>>> Database::delivery_candidates() const {
  auto work = [](Connection& connection) { return jobs_store::delivery_candidates(connection); };
  co_return co_await read(std::move(work));
}

// Only the event ids of the passed job are used, so the caller's copy, not the stored row, decides
// which events are loaded.
boost::asio::awaitable<Result<std::vector<EventRecord>>> Database::visible_event(Job job) const {
  auto work = [job = std::move(job)](Connection& connection) {
    return jobs_store::visible_events(connection, job);
  };
  co_return co_await call(std::move(work));
}

// The limit and offset are taken as given: a limit of 0 yields the totals with empty lists, and an
// offset past the end yields empty lists without a next page.
boost::asio::awaitable<Result<jobs_store::ReminderPage>> Database::reminder_page(
    std::uint32_t limit, std::uint32_t offset, bool include_plans) const {
  auto work = [limit, offset, include_plans](Connection& connection) {
    return jobs_store::reminder_page(connection, limit, offset, include_plans);
  };
  co_return co_await call(std::move(work));
}

}  // namespace tovu::storage::db
