// The return timeline: a return briefing that reads the waiting messages
// one line each, in the order they arrived, each line the local time of
// the message, its source and the message's own summary (or, for a source
// that announces senders only, its announcement):
//   en:    "03/04 09:05, Mail: summary"
//   other: "03月04日 09:05，邮件：摘要"
// with an empty line between lines. A timeline briefing is one whose
// member rows carry an episode id beginning with "timeline:".
//
// `needed`, `eligible` and `first_time` decide whether a backlog calls for
// a timeline, which jobs may be in it and where each goes; `compose_text`
// builds the text; `is_current` tells whether a briefing's text is still
// what its members give; `prepare` turns a waiting timeline briefing into a
// queued one, or sends members back for the summaries they lack. All take
// the open connection and run inside the caller's transaction, except
// `prepare`, which runs one transaction of its own. The Database calls are
// in database.h, section return_timeline.cpp.
#ifndef TOVU_STORAGE_DB_RETURN_TIMELINE_H_
#define TOVU_STORAGE_DB_RETURN_TIMELINE_H_

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/error.h"
#include "domain/model/jobs/job.h"
#include "domain/model/jobs/source.h"

namespace tovu::storage::db {
class Connection;
enum class CommitWait;
}  // namespace tovu::storage::db

namespace tovu::storage::db::return_timeline {

inline constexpr std::string_view kMemberSourceMissing = "来源不存在";

// What a preparation did. One that left the briefing unchanged wrote
// nothing and finds nothing to do again over the same store until the
// clock reaches `holds_until` (ms): the earliest expiry of a member, the
// one thing of the clock it decided on.
enum class Prepared { not_timeline, unchanged, changed };
struct Preparation {
  Prepared outcome = Prepared::not_timeline;
  std::int64_t holds_until = std::numeric_limits<std::int64_t>::max();
};

Result<bool> is_timeline_briefing(Connection& connection, std::string_view briefing_id);

// Where the job goes in a timeline: the time of its first event (in time
// order), else its own creation time.
Result<std::int64_t> first_time(Connection& connection, const domain::model::jobs::Job& job);

// Whether the source's jobs may be in a timeline: an enabled source that
// summarises or announces senders only.
bool allows_timeline(const domain::model::jobs::Source& source);

// An unhandled, unarchived, undeleted event job, queued or waiting for its
// summary, not expired, whose playback has not started and never completed,
// of an enabled source that summarises or announces senders only.
Result<bool> eligible(Connection& connection, const domain::model::jobs::Job& job);

// At least two eligible jobs, one of them queued, from a notification
// source or already through a summary attempt; `weigh` is what it counts
// of one job.
struct TimelineWeight {
  bool eligible = false;
  bool calls = false;  // eligible, and queued, from a notification source or through an attempt
};
Result<TimelineWeight> weigh(Connection& connection, const domain::model::jobs::Job& job);
Result<bool> needed(Connection& connection, std::span<const domain::model::jobs::Job> jobs);

// The timeline text of the members in the language ("en" English, any
// other code Chinese); none when a member is not ready for it.
Result<std::optional<std::string>> compose_text(Connection& connection,
                                                std::span<const domain::model::jobs::Job> members,
                                                std::string_view language);

// Whether the briefing (or, for a replay copy, the briefing it replays)
// still holds exactly its members' events and their timeline text.
Result<bool> is_current(Connection& connection, const domain::model::jobs::Job& briefing);

// Prepares a timeline briefing that waits in "pending_summary": members
// that failed leave it; a briefing that no longer validates is left as the
// validation reset it; when every member has its summary or announcement in
// the language the briefing is queued with the timeline text; otherwise
// the members that need a summary go back to "pending_summary". When a
// member pass leaves nothing to wait for the text is composed once more,
// and if that still gives none the preparation ends there. `wait`: whether
// its commit waits for the disk.
Result<Preparation> prepare(Connection& connection, std::string_view briefing_id,
                         std::string_view language, CommitWait wait);

}  // namespace tovu::storage::db::return_timeline

#endif  // TOVU_STORAGE_DB_RETURN_TIMELINE_H_
