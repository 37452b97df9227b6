// Briefings: a briefing is a job of kind "briefing" that stands for a group
// of original jobs (briefing_members: briefing, original, backlog episode,
// ordinal; an original belongs to at most one briefing). While one is due
// the `meta` rows backlog_pending ("true") and backlog_episode (the UUID of
// the current backlog period) are set.
//
// The functions below run inside the transaction of the storage call that
// calls them; a failure makes that call answer it and commit nothing.
// `dissolve` cancels a briefing that no longer says what its originals say
// and hands the originals back to the backlog; `validate` checks a briefing
// before it is summarised or played; `after_job_edit` keeps briefings in
// line with a job that was just rewritten; `invalidate_source` dissolves
// the open briefings of a changed source. The storage calls
// set_backlog_pending and validate_briefing are members of Database
// (database.h).
#ifndef TOVU_STORAGE_DB_BRIEFINGS_H_
#define TOVU_STORAGE_DB_BRIEFINGS_H_

#include <string_view>
#include <vector>

#include "base/error.h"
#include "domain/model/jobs/job.h"

namespace tovu::storage::db {
class Connection;
}  // namespace tovu::storage::db

namespace tovu::storage::db::briefings {

// Wait reasons of dissolved briefings and of released originals.
inline constexpr std::string_view kOriginalChanged = "原消息已改变，简报需要重新整理";
inline constexpr std::string_view kSourceChanged = "来源已改变，简报需要重新整理";
inline constexpr std::string_view kStaleBriefing = "简报中的消息已过期或发生改变，等待重新整理";
inline constexpr std::string_view kReleasedOriginal = "等待重新整理简报";

// Whether the source is enabled, summarises and is no notification source;
// false without a source row.
Result<bool> source_summarizes(Connection& connection, std::string_view source_id);

// Sets backlog_pending to "true" and, when backlog_episode has no row, a new
// episode UUID there.
Result<void> set_pending(Connection& connection);

// The briefing's original jobs in ordinal order; a member that does not read
// fails the whole read.
Result<std::vector<domain::model::jobs::Job>> members(Connection& connection,
                                                      std::string_view briefing_id);

// Cancels a briefing that has not ended: its not handled members that are
// "briefing_member" go back to "pending_summary" (kReleasedOriginal), or to
// "expired" when their time is up; its member rows are deleted; it is
// cancelled with `reason`; the backlog is pending again. An ended briefing
// (skipped, expired, completed, cancelled) is left as it is.
Result<void> dissolve(Connection& connection, std::string_view briefing_id,
                      std::string_view reason);

// True for a job that is no briefing and for a briefing that still agrees
// with its members: each still held (an ordinary member "briefing_member"
// of a summarising source, a timeline member eligible for its timeline),
// not handled, deleted, archived or expired, its events unhandled, and
// together their events the briefing's (in order; for a timeline as a set,
// with its text current once it left "pending_summary"). False, changing
// nothing, for a briefing that ended or is handled; false for a stale
// briefing, which is dissolved with kStaleBriefing first. A missing job is
// job_from's error.
Result<bool> validate(Connection& connection, std::string_view job_id);

// Lets briefings follow a job that was just written: a briefing that was
// skipped, expired or cancelled passes its status (and `handled`) to its
// held members (a timeline's: those not ended); an original that is no
// longer held dissolves its briefing (kOriginalChanged), except a timeline
// original still open for its timeline.
Result<void> after_job_edit(Connection& connection, const domain::model::jobs::Job& job);

// Dissolves, with kSourceChanged, every open briefing that holds an
// original of the source, in the order listed.
Result<void> invalidate_source(Connection& connection, std::string_view source_id);

}  // namespace tovu::storage::db::briefings

#endif  // TOVU_STORAGE_DB_BRIEFINGS_H_
