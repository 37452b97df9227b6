/*
 * Merges waiting notification jobs of one source that share a sender and a priority into a single
 * job, which then goes back to be summarised as a whole. Candidates are read oldest first and
 * grouped in memory; rows are written only once the grouping is complete, and the oldest job of
 * each group survives as its base. The rows hanging on the other jobs are moved to the base before
 * those jobs are deleted, and the base itself is written last. No transaction is opened here, so
 * the caller has to hold one for a merge to succeed or fail as a whole.
 */
#include "storage/db/notification_batches.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/json/value.h"
#include "base/json/write.h"
#include "base/text/utf8.h"
#include "domain/model/clock.h"
#include "domain/model/jobs/event_record.h"
#include "domain/model/jobs/job.h"
#include "domain/notification_policy/sender.h"
#include "storage/db/connection.h"
#include "storage/db/job_rows.h"
#include "storage/db/notification_policy.h"
#include "storage/db/playback.h"
#include "storage/db/rows.h"

namespace tovu::storage::db::notification_batches {

namespace {

using domain::model::jobs::EventRecord;
using domain::model::jobs::Job;
using domain::model::jobs::Source;

// The front job is the base that survives a merge; the others are folded into it. Characters are
// Unicode scalars including the separators: texts of 100 and 50 count as 100 + 2 + 50 = 152.
struct Batch {
  std::string key;
  std::vector<Job> jobs;
  std::size_t events = 0;
  std::size_t characters = 0;  // of the original texts joined with "\n\n"
};

// The batch key of a job that may be merged, none for one left alone.
Result<std::optional<std::string>> gather_key(Connection& connection, const Source& source, const Job& job,
                                              std::int64_t now) {
  if (job.kind != "event" || job.handled || job.deleted || job.archived) return std::nullopt;
  // A job whose expiry equals the current time already counts as expired.
  if (job.expires_at && *job.expires_at <= now) return std::nullopt;
  auto events = notification_policy::events(connection, job);
  if (!events) return fail(std::move(events.error()));
  // The sizes differ when a listed event could not be loaded; such a job is left alone, as its
  // sender cannot be checked in full. The empty test also protects the front() below.
  if (events->empty() || events->size() != job.event_ids.size()) return std::nullopt;
  for (const EventRecord& event : *events) {
    if (event.handled || event.source_id != source.id) return std::nullopt;
  }
  std::optional<std::string> key = domain::notification_policy::event_sender(source, events->front());
  if (!key) return std::nullopt;
  // One event from another sender, or from none, keeps the whole job out, because the key later
  // becomes the title of the merged job.
  for (const EventRecord& event : *events) {
    if (domain::notification_policy::event_sender(source, event) != key) return std::nullopt;
  }
  return key;
}

// Passing the ids as one JSON array lets a statement with a single parameter take a list of any
// length through json_each.
std::string ids_json(const std::vector<std::string>& ids) {
  json::Array list;
  for (const std::string& id : ids) list.emplace_back(id);
  return json::write_compact(json::Value(std::move(list)));
}

// The jobs among `ids` that some job replays, through jobs_replay_of.
Result<std::set<std::string>> replayed(Connection& connection, const std::vector<std::string>& ids) {
  // The expression and its IS NOT NULL condition repeat those of the index made in migrate; SQLite
  // uses a partial expression index only when the query matches both.
  auto statement = prepare_bound(connection,
                                 fmt::format("SELECT DISTINCT {0} FROM jobs WHERE {0} IS NOT NULL AND {0} IN (SELECT "
                                             "value FROM json_each(?1))",
                                             kReplayOf),
                                 {ids_json(ids)});
  if (!statement) return fail(std::move(statement.error()));
  auto rows = text_rows(*statement);
  if (!rows) return fail(std::move(rows.error()));
  return std::set<std::string>(rows->begin(), rows->end());
}

// Folds the batch's further jobs into its base: their events and expiry,
// receipts and playback runs; their replays are cancelled and their rows
// go (with their cached audio).
Result<void> fold(Connection& connection, Batch& batch, const std::set<std::string>& with_replays) {
  Job& base = batch.jobs.front();
  std::vector<std::string> folded;
  for (std::size_t i = 1; i < batch.jobs.size(); ++i) {
    const Job& job = batch.jobs[i];
    // The later expiry wins, 1000 and 2000 giving 2000, but one job without an expiry removes it
    // from the base, and it then stays absent for the rest of the loop.
    base.expires_at = base.expires_at && job.expires_at
                          ? std::optional(std::max(*base.expires_at, *job.expires_at))
                          : std::nullopt;
    base.event_ids.insert(base.event_ids.end(), job.event_ids.begin(), job.event_ids.end());
    folded.push_back(job.id);
  }
  const std::string ids = ids_json(folded);
  if (auto moved = execute_cached(connection,
                                  "UPDATE receipts SET job_id=?1 WHERE job_id IN (SELECT value FROM json_each(?2))",
                                  {base.id, ids});
      !moved) {
    return moved;
  }
  for (const std::string& id : folded) {
    // A run whose executor was the folded job itself now names the base; a run carried out by
    // another job keeps its executor.
    if (auto moved = execute_cached(connection,
                                    "UPDATE playback_runs SET job_id=?1,executor_id=CASE WHEN executor_id=?2 THEN ?1 "
                                    "ELSE executor_id END WHERE job_id=?2",
                                    {base.id, id});
        !moved) {
      return moved;
    }
    // A replay of the merged-away job would name a job that is gone.
    if (with_replays.contains(id)) {
      if (auto cancelled = playback::cancel_for_deleted(connection, id); !cancelled) return cancelled;
    }
  }
  return execute_cached(connection, "DELETE FROM jobs WHERE id IN (SELECT value FROM json_each(?1))", {ids});
}

// Expects a batch of at least two jobs. Everything derived from the base's former events is reset,
// since an old summary or its audio would cover only part of the merged list.
Result<void> merge(Connection& connection, const Source& source, Batch& batch, std::int64_t now,
                   const std::set<std::string>& with_replays) {
  if (auto folded = fold(connection, batch, with_replays); !folded) return folded;
  Job& base = batch.jobs.front();
  // Runs after the fold because the base must already list the events of all its jobs.
  if (auto ordered = notification_policy::order_originals(connection, base); !ordered) return ordered;
  // Covers the runs just moved from the folded jobs too, as they now carry the base's id. A finish
  // time already set is kept, and completed runs are not touched.
  if (auto finished = execute_cached(connection,
                                    "UPDATE playback_runs SET finished_at=COALESCE(finished_at,?2) WHERE job_id=?1 "
                                    "AND completed_at IS NULL",
                                    {base.id, now});
      !finished) {
    return finished;
  }
  base.playback_run_id.clear();
  base.title = batch.key;
  base.source_name = source.name;
  base.status = "pending_summary";
  base.text.clear();
  base.summary_mode.reset();
  base.summary_event_ids.clear();
  base.summary_retry = {};
  base.content = {};
  base.speech = {};
  base.error.reset();
  base.wait_reason.reset();
  base.ready_at = now;
  base.merge_until = now;
  base.updated_at = now;
  if (auto dropped = execute_cached(connection, "DELETE FROM speech_audio WHERE job_id=?1", {base.id}); !dropped) {
    return dropped;
  }
  return write_job(connection, base);
}

}  // namespace

Result<void> consolidate(Connection& connection, const Source& source) {
  if (source.kind != "notification") return {};
  const std::int64_t now = domain::model::now_ms();
  // Leaves out jobs that belong to a briefing, have been played to the end or may have been played
  // before runs were recorded. The order by creation time, then id, makes the choice of base
  // repeatable.
  auto statement = prepare_bound(
      connection,
      "SELECT data FROM jobs WHERE source_id=?1 AND status IN ('pending_summary','queued','failed') AND NOT "
      "EXISTS(SELECT 1 FROM briefing_members WHERE original_job_id=jobs.id) AND NOT EXISTS(SELECT 1 FROM "
      "playback_runs WHERE job_id=jobs.id AND completed_at IS NOT NULL) AND NOT EXISTS(SELECT 1 FROM "
      "playback_baselines WHERE job_id=jobs.id AND earlier_unknown=1) ORDER BY created_at,id",
      {source.id});
  if (!statement) return fail(std::move(statement.error()));
  auto candidates = decoded_rows(*statement, [](std::string_view data) { return Job::from_text(data); });
  if (!candidates) return fail(std::move(candidates.error()));

  std::vector<Batch> batches;
  for (Job& job : *candidates) {
    auto key = gather_key(connection, source, job, now);
    if (!key) return fail(std::move(key.error()));
    if (!*key) continue;
    const std::size_t characters = text::scalar_count(job.original_text);
    // Searches from the newest batch back, so a job can still join an older batch with room when
    // the latest one is full. The limits are tested only for joining: a job that exceeds them
    // alone still gets its own batch.
    auto fits = std::find_if(batches.rbegin(), batches.rend(), [&](const Batch& batch) {
      return batch.key == **key && batch.jobs.front().priority == job.priority &&
             batch.events + job.event_ids.size() <= kMaxBatchEvents &&
             batch.characters + 2 + characters <= kMaxBatchCharacters;
    });
    if (fits == batches.rend()) {
      // The counts are taken from the job before it is moved into the batch.
      batches.push_back(Batch{std::move(**key), {}, 0, characters});
      batches.back().events = job.event_ids.size();
      batches.back().jobs.push_back(std::move(job));
    } else {
      fits->events += job.event_ids.size();
      fits->characters += 2 + characters;
      fits->jobs.push_back(std::move(job));
    }
  }
  // Collects all jobs that will disappear, so that their replays are looked up with one query for
  // all batches.
  std::vector<std::string> merged_away;
  for (const Batch& batch : batches) {
    for (std::size_t i = 1; i < batch.jobs.size(); ++i) merged_away.push_back(batch.jobs[i].id);
  }
  if (merged_away.empty()) return {};
  auto with_replays = replayed(connection, merged_away);
  if (!with_replays) return fail(std::move(with_replays.error()));
  for (Batch& batch : batches) {
    // A batch of one has nothing to fold, and its job keeps its summary and status unchanged.
    if (batch.jobs.size() < 2) continue;
    if (auto merged = merge(connection, source, batch, now, *with_replays); !merged) return merged;
  }
  return {};
}

Result<void> migrate(Connection& connection) {
  return connection.execute_batch(
      fmt::format("CREATE INDEX IF NOT EXISTS jobs_replay_of ON jobs({0}) WHERE {0} IS NOT NULL;", kReplayOf));
}

// The sources are handled one after another, and the first failure ends the pass, leaving the
// remaining sources unvisited.
Result<void> consolidate_pending(Connection& connection) {
  auto sources = json_rows(connection, "SELECT data FROM sources WHERE json_extract(data,'$.kind')='notification'",
                              [](std::string_view data) { return Source::from_text(data); });
  if (!sources) return fail(std::move(sources.error()));
  for (const Source& source : *sources) {
    if (auto done = consolidate(connection, source); !done) return done;
  }
  return {};
}

}  // namespace tovu::storage::db::notification_batches
