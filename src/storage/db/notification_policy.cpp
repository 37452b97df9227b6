/*
 * Judges a job by joining its event ids, its own source and the job it replays against the events,
 * sources and jobs tables. `allowed` and `has_private` both begin with the orphan check and then
 * ask for sender-only sources; `events` supplies the sorted records for `order_originals` and for
 * the text comparison in `allowed`. `reconcile` selects the open jobs a policy change touches,
 * alters them in memory and hands each to `rewrite`, which stores it. No function here opens a
 * transaction, so a caller that needs several steps to succeed or fail together has to supply one.
 */
#include "storage/db/notification_policy.h"

#include <algorithm>
#include <string>

#include "base/json/value.h"
#include "base/json/write.h"
#include "domain/model/clock.h"
#include "domain/model/jobs/job.h"
#include "domain/model/jobs/source.h"
#include "domain/notification_policy/announcement.h"
#include "domain/notification_policy/source_config.h"
#include "storage/db/connection.h"
#include "storage/db/job_rows.h"
#include "storage/db/return_timeline.h"
#include "storage/db/rows.h"

namespace tovu::storage::db::notification_policy {

using domain::model::jobs::EventRecord;
using domain::model::jobs::Job;
using domain::model::jobs::Source;

namespace {

// Packs the ids into one JSON array so that a query can bind them as a single parameter and expand
// them with json_each. A job without events gives "[]", which matches no row.
std::string event_ids_json(const Job& job) {
  json::Array ids;
  ids.reserve(job.event_ids.size());
  for (const std::string& id : job.event_ids) ids.emplace_back(id);
  return json::write_compact(json::Value(std::move(ids)));
}

constexpr std::string_view kSenderOnlyCancelled = "通知已改为仅播报发件人，旧正文播报已取消";

// Every job the query names, read before any is changed.
Result<std::vector<Job>> open_jobs(Connection& connection, std::string_view sql, const std::string& source_id) {
  auto statement = prepare_bound(connection, sql, {source_id});
  if (!statement) return fail(std::move(statement.error()));
  return decoded_rows(*statement, [](std::string_view data) { return Job::from_text(data); });
}

// Drops the job's cached audio and writes it.
Result<void> rewrite(Connection& connection, Job& job) {
  job.speech = {};
  job.updated_at = domain::model::now_ms();
  // The speech state in the job and its cached audio rows are dropped as a pair, since both belong
  // to the former text. A failed delete returns before the job is written; jobs rewritten earlier
  // in the same loop are undone only by the caller's transaction.
  if (auto dropped = execute(connection, "DELETE FROM speech_audio WHERE job_id=?1", {job.id}); !dropped) {
    return dropped;
  }
  return write_job(connection, job);
}

}  // namespace

Result<std::vector<EventRecord>> events(Connection& connection, const Job& job) {
  std::vector<EventRecord> found;
  found.reserve(job.event_ids.size());
  // One lookup per listed id, so an id listed twice gives two records and the result can be
  // compared with `event_ids` by size.
  for (const std::string& id : job.event_ids) {
    auto data = query_text_cached(connection, "SELECT data FROM events WHERE id=?1", {id});
    if (!data) return fail(std::move(data.error()));
    if (!*data) continue;
    auto event = EventRecord::from_text(**data);
    if (!event) return fail(std::move(event.error()));
    found.push_back(std::move(*event));
  }
  // Events of the same time keep the job's own order: ids a, b, c created at 5, 3, 5 come out as
  // b, a, c.
  std::stable_sort(found.begin(), found.end(), [](const EventRecord& a, const EventRecord& b) {
    return a.created_at < b.created_at;
  });
  return found;
}

Result<void> order_originals(Connection& connection, Job& job) {
  auto sorted = events(connection, job);
  if (!sorted) return fail(std::move(sorted.error()));
  // Tested before the job is touched. With three ids and two records found, going on would drop
  // the third id and its body from the job.
  if (sorted->size() < job.event_ids.size()) return fail(std::string(kOriginalsIncomplete));
  job.event_ids.clear();
  job.original_text.clear();
  for (const EventRecord& event : *sorted) {
    // `event_ids` serves as the marker for the first pass. Testing `original_text` instead would
    // lose the separator after a first event whose body is empty.
    if (!job.event_ids.empty()) job.original_text += "\n\n";
    job.event_ids.push_back(event.id);
    job.original_text += event.body;
  }
  return {};
}

Result<bool> has_orphaned_events(Connection& connection, const Job& job) {
  // An id without an event row does not count as orphaned; the event must exist, call itself a
  // notification and name a source that has no row.
  auto orphaned = query_bool(
      connection,
      "SELECT EXISTS(SELECT 1 FROM events e WHERE e.id IN (SELECT value FROM json_each(?1)) AND "
      "json_extract(e.data,'$.source_kind')='notification' AND NOT EXISTS(SELECT 1 FROM sources s "
      "WHERE s.id=e.source_id))",
      {event_ids_json(job)});
  if (!orphaned) return fail(std::move(orphaned.error()));
  return orphaned->value_or(false);
}

Result<std::vector<Source>> sender_only_sources(Connection& connection, const Job& job) {
  const std::string ids = event_ids_json(job);
  // A job that replays nothing binds NULL as ?3, and a comparison with NULL matches no job, so
  // that branch adds no source. json_extract gives a JSON true as 1, so a source whose flag is
  // false or absent is left out.
  auto statement = prepare_bound(
      connection,
      "SELECT DISTINCT s.data FROM sources s WHERE (s.id=?2 OR s.id IN (SELECT source_id FROM "
      "events WHERE id IN (SELECT value FROM json_each(?1))) OR s.id IN (SELECT source_id FROM jobs "
      "WHERE id=?3)) AND json_extract(s.data,'$.kind')='notification' AND "
      "json_extract(s.data,'$.config.sender_only')=1",
      {ids, job.source_id, nullable(job.replay_of)});
  if (!statement) return fail(std::move(statement.error()));
  return decoded_rows(*statement, [](std::string_view data) { return Source::from_text(data); });
}

Result<bool> allowed(Connection& connection, const Job& job) {
  // Comes before the timeline check, so a timeline briefing with an orphaned event is refused too:
  // with the source row gone, its sender-only setting can no longer be read.
  auto orphaned = has_orphaned_events(connection, job);
  if (!orphaned) return orphaned;
  if (*orphaned) return false;
  // A return timeline (or its replay) is judged by its timeline text.
  auto timeline = return_timeline::is_timeline_briefing(connection, job.replay_of.value_or(job.id));
  if (!timeline) return timeline;
  if (*timeline) return return_timeline::is_current(connection, job);
  auto sources = sender_only_sources(connection, job);
  if (!sources) return fail(std::move(sources.error()));
  if (sources->empty()) return true;
  if (sources->size() > 1) return false;
  const Source& source = sources->front();
  if (job.summary_mode != "notification_sender") return false;
  auto job_events = events(connection, job);
  if (!job_events) return fail(std::move(job_events.error()));
  if (job_events->empty()) return false;
  // The source may have been found through the job's own source or the replayed job, so its
  // presence does not show that the events are its own. One event of another source is enough to
  // refuse.
  for (const EventRecord& event : *job_events) {
    if (event.source_id != source.id) return false;
  }
  // The announcement is built anew from the present source, events and output language and
  // compared as a whole; a text that differs in any character is refused.
  return job.text ==
         domain::notification_policy::announcement(source, *job_events, job.output_language);
}

// An orphaned event settles the answer as private without a look at the sources. Timeline
// briefings get no separate treatment here, unlike in `allowed`.
Result<bool> has_private(Connection& connection, const Job& job) {
  auto orphaned = has_orphaned_events(connection, job);
  if (!orphaned) return orphaned;
  if (*orphaned) return true;
  auto sources = sender_only_sources(connection, job);
  if (!sources) return fail(std::move(sources.error()));
  return !sources->empty();
}

Result<void> reconcile(Connection& connection, const std::optional<Source>& stored, const Source& saved) {
  if (saved.kind != "notification" || !stored || !domain::notification_policy::policy_changed(*stored, saved)) {
    return {};
  }
  if (domain::notification_policy::sender_only(saved)) {
    // One event of this source is enough to cancel the whole job, however many events of other
    // sources it carries. The test reads the ids from the job's JSON, because the job's own source
    // is a different one.
    auto carrying = open_jobs(
        connection,
        "SELECT data FROM jobs WHERE source_id<>?1 AND status NOT IN ('completed','cancelled','skipped','expired') "
        "AND NOT EXISTS(SELECT 1 FROM briefing_members bm WHERE bm.briefing_job_id=jobs.id AND bm.episode_id LIKE "
        "'timeline:%') AND EXISTS(SELECT 1 FROM events e,json_each(jobs.data,'$.event_ids') ids WHERE "
        "e.id=ids.value AND e.source_id=?1)",
        saved.id);
    if (!carrying) return fail(std::move(carrying.error()));
    for (Job& job : *carrying) {
      job.status = "cancelled";
      job.wait_reason = std::string(kSenderOnlyCancelled);
      if (auto written = rewrite(connection, job); !written) return written;
    }
  }
  auto own = open_jobs(connection,
                       "SELECT data FROM jobs WHERE source_id=?1 AND status NOT IN "
                       "('completed','cancelled','skipped','expired') AND COALESCE(json_extract(data,'$.handled'),0)=0 "
                       "AND COALESCE(json_extract(data,'$.deleted'),0)=0 AND "
                       "COALESCE(json_extract(data,'$.archived'),0)=0",
                       saved.id);
  if (!own) return fail(std::move(own.error()));
  // Everything derived from the old policy is cleared along with the status, while `event_ids` and
  // `original_text` stay as the material for the new summary.
  for (Job& job : *own) {
    job.status = "pending_summary";
    job.text.clear();
    job.summary_mode.reset();
    job.summary_retry = {};
    job.content = {};
    job.error.reset();
    job.wait_reason.reset();
    if (auto written = rewrite(connection, job); !written) return written;
  }
  return {};
}

}  // namespace tovu::storage::db::notification_policy
