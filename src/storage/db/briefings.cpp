/*
 * Keeps a briefing and the original jobs it stands for in agreement, and takes the briefing apart
 * when they no longer agree. Validation, job edits and source changes all lead to `dissolve`,
 * which releases the originals and marks the backlog pending so that they can be gathered again.
 * Shared state is the job rows, the briefing_members rows that link them, and two meta rows for
 * the backlog. Ordinary and timeline briefings follow different rules for what a valid member is.
 * The functions write several rows each and rely on the surrounding transaction to keep them
 * together.
 */
#include "storage/db/briefings.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "base/uuid.h"
#include "domain/model/clock.h"
#include "domain/model/jobs/job.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/job_rows.h"
#include "storage/db/return_timeline.h"
#include "storage/db/rows.h"

namespace tovu::storage::db::briefings {

namespace {

namespace job_status = domain::model::jobs::job_status;
using domain::model::jobs::Job;

constexpr std::string_view kBriefing = "briefing";
constexpr std::string_view kBriefingMember = "briefing_member";

// A failed briefing does not count as ended, so it can still be validated or dissolved. The status
// list in the query of `invalidate_source` names the same four and has to change together with
// this one.
bool ended(const Job& briefing) {
  return briefing.status == job_status::skipped || briefing.status == job_status::expired ||
         briefing.status == job_status::completed || briefing.status == job_status::cancelled;
}

bool open_for_timeline(const Job& job) {
  return (job.status == job_status::queued || job.status == job_status::failed ||
          job.status == job_status::pending_summary) &&
         !job.handled && !job.deleted && !job.archived;
}

// Whether the member still stands as it did when the briefing was made,
// and the member's events (each counted; a missing or handled one fails).
Result<bool> member_holds(Connection& connection, const Job& briefing, const Job& member, bool timeline,
                          std::int64_t now, std::vector<std::string>& events) {
  bool holds = true;
  if (timeline) {
    auto eligible = return_timeline::eligible(connection, member);
    if (!eligible) return fail(std::move(eligible.error()));
    // A timeline member that is not eligible still holds if it failed while the briefing awaits
    // its summary; once the briefing has moved on, eligibility alone decides.
    holds = *eligible || (member.status == job_status::failed && briefing.status == job_status::pending_summary);
  } else {
    auto summarizes = source_summarizes(connection, member.source_id);
    if (!summarizes) return fail(std::move(summarizes.error()));
    holds = *summarizes && member.status == kBriefingMember;
  }
  if (!holds || member.handled || member.deleted || member.archived) {
    // The expiry bound is inclusive: a member with expires_at 1000 holds at 999 and no longer at
    // 1000.
    holds = false;
  } else if (member.expires_at && now >= *member.expires_at) {
    holds = false;
  }
  for (const std::string& event_id : member.event_ids) {
    // An event without a `handled` field counts as unhandled, while an event whose row is gone
    // makes EXISTS false and so fails the member.
    auto present = query_bool(connection,
                              "SELECT EXISTS(SELECT 1 FROM events WHERE id=?1 AND "
                              "COALESCE(json_extract(data,'$.handled'),0)=0)",
                              {event_id});
    if (!present) return fail(std::move(present.error()));
    if (!present->value_or(false)) holds = false;
    events.push_back(event_id);
  }
  return holds;
}

// Whether the briefing still says what its members say.
Result<bool> agrees(Connection& connection, const Job& briefing, const std::vector<Job>& originals) {
  // Without this, a briefing with neither members nor events would pass, as two empty lists
  // compare equal.
  if (originals.empty()) return false;
  auto timeline = return_timeline::is_timeline_briefing(connection, briefing.id);
  if (!timeline) return fail(std::move(timeline.error()));
  const std::int64_t now = domain::model::now_ms();
  bool valid = true;
  std::vector<std::string> events;
  for (const Job& member : originals) {
    auto holds = member_holds(connection, briefing, member, *timeline, now, events);
    if (!holds) return fail(std::move(holds.error()));
    valid = valid && *holds;
  }
  if (!valid) return false;
  // Order counts here: members with events [e1, e2] and [e3] match a briefing of [e1, e2, e3], but
  // not one of [e3, e1, e2]. This relies on `members` reading in ordinal order.
  if (!*timeline) return events == briefing.event_ids;
  // Both sides are sorted copies, so order is ignored but repeats still count: [e1, e1] does not
  // match [e1].
  std::vector<std::string> expected = briefing.event_ids;
  std::sort(events.begin(), events.end());
  std::sort(expected.begin(), expected.end());
  if (events != expected) return false;
  if (briefing.status == job_status::pending_summary) return true;
  return return_timeline::is_current(connection, briefing);
}

}  // namespace

Result<bool> source_summarizes(Connection& connection, std::string_view source_id) {
  auto summarizes = query_bool(connection,
                               "SELECT (json_extract(data,'$.enabled') AND COALESCE(json_extract(data,'$.summary_enabled'),0) "
                               "AND json_extract(data,'$.kind')<>'notification') FROM sources WHERE id=?1",
                               {source_id});
  if (!summarizes) return fail(std::move(summarizes.error()));
  return summarizes->value_or(false);
}

Result<void> set_pending(Connection& connection) {
  if (auto pending = execute(connection,
                             "INSERT INTO meta(key,value) VALUES('backlog_pending','true') ON "
                             "CONFLICT(key) DO UPDATE SET value='true'");
      !pending) {
    return pending;
  }
  auto episode = uuid::generate_v4();
  if (!episode) return fail(std::move(episode.error()));
  // Unlike the flag above, an existing episode is kept and the new UUID dropped, so repeated calls
  // within one backlog period stay in the same episode.
  return execute(connection, "INSERT OR IGNORE INTO meta(key,value) VALUES('backlog_episode',?1)",
                 {uuid::hyphenated(*episode)});
}

Result<std::vector<Job>> members(Connection& connection, std::string_view briefing_id) {
  auto statement = Statement::prepare(
      connection,
      "SELECT j.data FROM briefing_members bm JOIN jobs j ON j.id=bm.original_job_id WHERE "
      "bm.briefing_job_id=?1 ORDER BY bm.ordinal");
  if (!statement) return fail(std::move(statement.error()));
  if (auto bound = statement->bind_texts({briefing_id}); !bound) {
    return fail(std::move(bound.error()));
  }
  return decoded_rows(*statement, parse_job);
}

Result<void> dissolve(Connection& connection, std::string_view briefing_id,
                      std::string_view reason) {
  auto briefing = job_from(connection, briefing_id);
  if (!briefing) return fail(std::move(briefing.error()));
  // Makes a repeated call harmless: an ended briefing is not rewritten and does not mark the
  // backlog pending again.
  if (ended(*briefing)) return {};
  // Read before the member rows are deleted below, since the join finds no originals afterwards.
  auto originals = members(connection, briefing_id);
  if (!originals) return fail(std::move(originals.error()));
  const std::int64_t now = domain::model::now_ms();
  for (Job& original : *originals) {
    // Only originals still held are released. One that was edited or handled meanwhile keeps the
    // state it was given.
    if (original.status != kBriefingMember || original.handled) continue;
    // With now at 5000, an original expiring at 5000 ends as "expired", while one expiring at
    // 5001, or without an expiry, goes back to waiting with its text emptied.
    if (original.expires_at && *original.expires_at <= now) {
      original.status = std::string(job_status::expired);
      original.wait_reason.reset();
    } else {
      original.status = std::string(job_status::pending_summary);
      original.text.clear();
      original.wait_reason = std::string(kReleasedOriginal);
    }
    original.updated_at = now;
    if (auto written = write_job(connection, original); !written) return written;
  }
  // An original belongs to at most one briefing, so these links must go before the released ones
  // can join another.
  if (auto removed = execute(connection, "DELETE FROM briefing_members WHERE briefing_job_id=?1",
                             {briefing_id});
      !removed) {
    return removed;
  }
  briefing->status = std::string(job_status::cancelled);
  briefing->wait_reason = std::string(reason);
  briefing->updated_at = now;
  if (auto written = write_job(connection, *briefing); !written) return written;
  // Set in the same transaction as the release, so the originals do not return to the backlog
  // without the flag that gets them gathered.
  return set_pending(connection);
}

// This check can write: a false answer for a stale briefing comes with its dissolve, which is lost
// unless the caller commits.
Result<bool> validate(Connection& connection, std::string_view job_id) {
  auto job = job_from(connection, job_id);
  if (!job) return fail(std::move(job.error()));
  if (job->kind != kBriefing) return true;
  if (ended(*job) || job->handled) return false;
  auto originals = members(connection, job_id);
  if (!originals) return fail(std::move(originals.error()));
  auto valid = agrees(connection, *job, *originals);
  if (!valid) return fail(std::move(valid.error()));
  if (*valid) return true;
  if (auto dissolved = dissolve(connection, job_id, kStaleBriefing); !dissolved) {
    return fail(std::move(dissolved.error()));
  }
  return false;
}

// Works in both directions: an ended briefing passes its state down to its originals, and a
// changed original takes its briefing apart. The job's row must already be written, because
// `dissolve` reads the originals from the store again.
Result<void> after_job_edit(Connection& connection, const Job& job) {
  const std::int64_t now = domain::model::now_ms();
  if (job.kind == kBriefing) {
    auto timeline = return_timeline::is_timeline_briefing(connection, job.id);
    if (!timeline) return fail(std::move(timeline.error()));
    // A completed briefing's members are settled by its playback.
    if (!ended(job) || job.status == job_status::completed) return {};
    auto originals = members(connection, job.id);
    if (!originals) return fail(std::move(originals.error()));
    for (Job& original : *originals) {
      // The ternary picks the test for skipping: a timeline's original is skipped once ended, an
      // ordinary one as soon as it is no longer "briefing_member".
      if (*timeline ? ended(original) : original.status != kBriefingMember) continue;
      original.status = job.status;
      // `handled` is only ever raised here: an original already handled stays so under a briefing
      // that is not.
      original.handled = original.handled || job.handled;
      original.wait_reason.reset();
      original.updated_at = now;
      if (auto written = write_job(connection, original); !written) return written;
    }
    return {};
  }
  // A job still held needs no lookup, which also covers the writes that leave a member in place.
  if (job.status == kBriefingMember && !job.handled) return {};
  auto briefing = query_text(connection, "SELECT briefing_job_id FROM briefing_members WHERE original_job_id=?1",
                             {job.id});
  if (!briefing) return fail(std::move(briefing.error()));
  if (!*briefing) return {};
  auto timeline = return_timeline::is_timeline_briefing(connection, **briefing);
  if (!timeline) return fail(std::move(timeline.error()));
  if (*timeline && open_for_timeline(job)) return {};
  // The edited job is no longer a held member at this point, so `dissolve` passes over it and its
  // new state survives; the other held originals are released.
  return dissolve(connection, **briefing, kOriginalChanged);
}

Result<void> invalidate_source(Connection& connection, std::string_view source_id) {
  auto statement = Statement::prepare(
      connection,
      "SELECT DISTINCT bm.briefing_job_id FROM briefing_members bm JOIN jobs original ON "
      "original.id=bm.original_job_id JOIN jobs briefing ON briefing.id=bm.briefing_job_id WHERE "
      "original.source_id=?1 AND briefing.status NOT IN ('completed','cancelled','skipped','expired')");
  if (!statement) return fail(std::move(statement.error()));
  if (auto bound = statement->bind_texts({source_id}); !bound) return bound;
  // The ids are gathered in full and the statement reset before the loop, because `dissolve`
  // deletes from briefing_members and rewrites jobs, the tables this query walks. DISTINCT lists a
  // briefing once even when it holds several originals of the source.
  auto open = text_rows(*statement);
  if (!open) return fail(std::move(open.error()));
  statement->reset();
  for (const auto& briefing_id : *open) {
    if (auto dissolved = dissolve(connection, briefing_id, kSourceChanged); !dissolved) {
      return dissolved;
    }
  }
  return {};
}

}  // namespace tovu::storage::db::briefings

namespace tovu::storage::db {

boost::asio::awaitable<Result<void>> Database::set_backlog_pending() const {
  auto work = [](Connection& connection) {
    return transaction(connection, [&] { return briefings::set_pending(connection); });
  };
  co_return co_await call(std::move(work));
}

boost::asio::awaitable<Result<bool>> Database::validate_briefing(std::string job_id) const {
  auto work = [job_id = std::move(job_id)](Connection& connection) {
    // Needs a transaction although it answers a question, since a stale briefing is dissolved on
    // the way. False is a successful answer, so that dissolve is kept.
    return transaction(connection, [&] { return briefings::validate(connection, job_id); });
  };
  co_return co_await call(std::move(work));
}

}  // namespace tovu::storage::db
