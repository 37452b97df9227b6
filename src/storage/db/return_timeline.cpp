/*
 * Composes, checks and prepares return timeline texts from stored jobs, events and sources.
 * Preparation drops failed members, validates what is left and composes; when that yields no text,
 * it brings the members up to date and composes once more if none has to wait. Preparation and the
 * currency check both go through compose_text, so a briefing can be judged by composing again and
 * comparing strings. A failed Result means an error, while an empty optional means the members are
 * not ready. The Database methods at the end pass this work to `call` and remember preparations
 * that found nothing to do.
 */
#include "storage/db/return_timeline.h"

#include <time.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/text/unicode.h"
#include "domain/model/clock.h"
#include "domain/model/jobs/event_record.h"
#include "domain/model/jobs/source.h"
#include "domain/notification_policy/announcement.h"
#include "domain/notification_policy/source_config.h"
#include "storage/db/briefings.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/job_rows.h"
#include "storage/db/notification_policy.h"
#include "storage/db/playback.h"
#include "storage/db/queries/counts_cache.h"
#include "storage/db/sources.h"
#include "storage/db/store_stamp.h"

namespace tovu::storage::db::return_timeline {

namespace {

using domain::model::jobs::EventRecord;
using domain::model::jobs::Job;
using domain::model::jobs::Source;
namespace job_status = domain::model::jobs::job_status;
namespace notification = domain::notification_policy;

// The pieces that join one entry: strftime pattern, separator after the time, separator after the
// source name. All point at string literals, so a copy never dangles.
struct LanguageForms {
  const char* time_format;
  std::string_view after_time;
  std::string_view after_source;
};

// The match is exact, so a code such as "en-US" takes the Chinese forms.
LanguageForms forms(std::string_view language) {
  if (language == "en") return {"%m/%d %H:%M", ", ", ": "};
  return {"%m月%d日 %H:%M", "，", "："};
}

// The local time of a moment in milliseconds, empty when no date holds it.
std::string local_time(std::int64_t ms, const char* format) {
  // Division truncates toward zero, so a negative remainder needs one second less to round down:
  // -1 ms gives 0, then -1, the second before the epoch and not the one after it. The clock text
  // uses the process's time zone, so the same moment reads differently under another zone.
  std::int64_t seconds = ms / 1000;
  if (ms % 1000 < 0) --seconds;
  const time_t when = static_cast<time_t>(seconds);
  struct tm local {};
  if (!localtime_r(&when, &local)) return {};
  char text[64];
  // strftime returns 0 when the result does not fit, which makes the string empty; the buffer is
  // read only up to the returned length.
  const std::size_t length = strftime(text, sizeof text, format, &local);
  return std::string(text, length);
}


// Takes its list by value, so sorting leaves the caller's order alone. Two sorted lists compare
// equal only when they hold the same ids the same number of times.
std::vector<std::string> sorted(std::vector<std::string> ids) {
  std::sort(ids.begin(), ids.end());
  return ids;
}

// The briefing queued with its timeline text.
void finish(Job& briefing, std::span<const Job> members, std::string text,
            std::string_view language, std::int64_t now) {
  briefing.text = std::move(text);
  briefing.output_language = std::string(language);
  briefing.summary_mode = "timeline";
  // Ties the text to the events it covers; prepare_in has already rebuilt event_ids if a failed
  // member left.
  briefing.summary_event_ids = briefing.event_ids;
  briefing.summary_retry = {};
  // Emptied before the loop gathers the members' coverage, so nothing from an earlier composition
  // is kept or doubled. `extended` ends up true when at least one member's is.
  briefing.content = {};
  for (const Job& member : members) {
    briefing.content.coverage.insert(briefing.content.coverage.end(),
                                     member.content.coverage.begin(),
                                     member.content.coverage.end());
    briefing.content.extended = briefing.content.extended || member.content.extended;
  }
  briefing.content.translation_state =
      std::string(domain::model::jobs::translation_state::not_needed);
  briefing.mail_presentations.clear();
  for (const Job& member : members) {
    briefing.mail_presentations.insert(briefing.mail_presentations.end(),
                                       member.mail_presentations.begin(),
                                       member.mail_presentations.end());
  }
  // Speech progress belongs to the replaced text; prepare_in deletes the briefing's speech_audio
  // rows for the same reason, and the two must stay together.
  briefing.speech = {};
  briefing.status = job_status::queued;
  briefing.ready_at = now;
  briefing.updated_at = now;
  briefing.wait_reason.reset();
  briefing.error.reset();
}

// What the member pass did.
struct MemberPass {
  // Set once a member row has been written, which keeps the preparation from being reported as
  // unchanged.
  bool wrote = false;
  // Set when a member has yet to get its summary, so composing again in this preparation would be
  // pointless.
  bool must_wait = false;
};

// Brings each member to what the timeline needs: announcements rewritten,
// members summarised in another language sent back for a new summary.
Result<MemberPass> bring_members(Connection& connection, std::vector<Job>& members,
                                 std::string_view language) {
  MemberPass pass;
  // Members are changed in place, so the next composition sees the new values without reading the
  // rows again.
  for (Job& member : members) {
    auto source = sources::stored(connection, member.source_id);
    if (!source) return fail(std::move(source.error()));
    if (!*source) return fail(std::string(kMemberSourceMissing));
    if (notification::sender_only(**source)) {
      auto events = notification_policy::events(connection, member);
      if (!events) return fail(std::move(events.error()));
      std::string announced = notification::announcement(**source, *events, language);
      // A member already in its final form is skipped. Without this test each pass would write it
      // again and report a change, and the preparation could never count as unchanged.
      if (member.text == announced && member.output_language == language &&
          member.summary_mode == "notification_sender" && member.status == job_status::queued &&
          member.mail_presentations.empty()) {
        continue;
      }
      member.text = std::move(announced);
      member.output_language = std::string(language);
      member.summary_mode = "notification_sender";
      member.summary_event_ids = member.event_ids;
      member.summary_retry = {};
      member.mail_presentations.clear();
      member.content = {};
      member.content.translation_state =
          std::string(domain::model::jobs::translation_state::not_needed);
      member.speech = {};
      member.status = job_status::queued;
    } else {
      // A member that is not queued is left as it is, without a write; the briefing waits for it.
      if (member.status != job_status::queued) {
        pass.must_wait = true;
        continue;
      }
      // An "ai" summary in the requested language needs nothing more, even when another member
      // holds the briefing back.
      if (member.output_language == language && member.summary_mode == "ai") continue;
      // The old summary and everything derived from it go together. For example, a member queued
      // with output_language "zh" when "en" is asked for loses its text and returns to
      // pending_summary, and the timeline waits.
      member.status = job_status::pending_summary;
      member.text.clear();
      member.summary_retry = {};
      member.content = {};
      member.speech = {};
      pass.must_wait = true;
    }
    if (auto written = write_job(connection, member); !written) {
      return fail(std::move(written.error()));
    }
    pass.wrote = true;
  }
  return pass;
}

Result<Preparation> prepare_in(Connection& connection, std::string_view briefing_id,
                               std::string_view language) {
  auto timeline = is_timeline_briefing(connection, briefing_id);
  if (!timeline) return fail(std::move(timeline.error()));
  if (!*timeline) return Preparation{Prepared::not_timeline};
  auto briefing = job_from(connection, briefing_id);
  if (!briefing) return fail(std::move(briefing.error()));
  // Only an unhandled briefing still in pending_summary is worked on, so calling again after it
  // was queued writes nothing.
  if (briefing->status != job_status::pending_summary || briefing->handled) {
    return Preparation{Prepared::unchanged};
  }
  const std::int64_t now = domain::model::now_ms();

  auto read = briefings::members(connection, briefing_id);
  if (!read) return fail(std::move(read.error()));
  // The validation and the eligibility of each member turn when it
  // expires; nothing else of the clock decides.
  Preparation unchanged{Prepared::unchanged};
  // Taken before failed members are dropped. That does no harm, since a removal makes the outcome
  // `changed` and this value is then not returned.
  for (const Job& member : *read) {
    if (member.expires_at) unchanged.holds_until = std::min(unchanged.holds_until, *member.expires_at);
  }
  std::vector<Job> members;
  bool removed = false;
  for (Job& member : *read) {
    if (member.status == job_status::failed) {
      // Only the membership row is deleted here; the failed job's own row is not touched.
      if (auto dropped = execute(
              connection,
              "DELETE FROM briefing_members WHERE briefing_job_id=?1 AND original_job_id=?2",
              {briefing_id, member.id});
          !dropped) {
        return fail(std::move(dropped.error()));
      }
      removed = true;
      continue;
    }
    // Moves the job out of the list that was read, so only `members` may be used from here on.
    members.push_back(std::move(member));
  }
  // The briefing's event list and the count in its title must follow the remaining members. The
  // ids are joined member by member, then put in order by order_originals, and the row is written
  // before validation looks at the briefing by its id.
  if (removed) {
    briefing->event_ids.clear();
    for (const Job& member : members) {
      briefing->event_ids.insert(briefing->event_ids.end(), member.event_ids.begin(),
                                 member.event_ids.end());
    }
    if (auto ordered = notification_policy::order_originals(connection, *briefing); !ordered) {
      return fail(std::move(ordered.error()));
    }
    briefing->title = "返回简报 · " + std::to_string(briefing->event_ids.size()) + " 条消息";
    briefing->updated_at = now;
    if (auto written = write_job(connection, *briefing); !written) {
      return fail(std::move(written.error()));
    }
  }

  auto valid = briefings::validate(connection, briefing_id);
  if (!valid) return fail(std::move(valid.error()));
  if (!*valid) return Preparation{Prepared::changed};

  bool wrote = false;
  // The first composition, and at most one more after a member pass that
  // left nothing to wait for.
  for (int composition = 0; composition < 2; ++composition) {
    auto text = compose_text(connection, members, language);
    if (!text) return fail(std::move(text.error()));
    if (*text) {
      finish(*briefing, members, std::move(**text), language, now);
      if (auto dropped = execute(connection, "DELETE FROM speech_audio WHERE job_id=?1",
                                 {briefing_id});
          !dropped) {
        return fail(std::move(dropped.error()));
      }
      if (auto written = write_job(connection, *briefing); !written) {
        return fail(std::move(written.error()));
      }
      return Preparation{Prepared::changed};
    }
    // The second composition is the last; a further member pass would have no composition after
    // it.
    if (composition == 1) break;
    auto pass = bring_members(connection, members, language);
    if (!pass) return fail(std::move(pass.error()));
    wrote = wrote || pass->wrote;
    if (pass->must_wait) break;
  }
  // Rows written earlier count as a change even though no text came out. Only a run without writes
  // returns `unchanged`, with the earliest expiry as its limit.
  return removed || wrote ? Preparation{Prepared::changed} : unchanged;
}

}  // namespace

bool allows_timeline(const Source& source) {
  return source.enabled && (source.summary_enabled || notification::sender_only(source));
}

Result<bool> is_timeline_briefing(Connection& connection, std::string_view briefing_id) {
  auto exists = query_bool(connection,
                           "SELECT EXISTS(SELECT 1 FROM briefing_members WHERE briefing_job_id=?1 "
                           "AND episode_id LIKE 'timeline:%')",
                           {briefing_id});
  if (!exists) return fail(std::move(exists.error()));
  return exists->value_or(false);
}

Result<std::int64_t> first_time(Connection& connection, const Job& job) {
  auto events = notification_policy::events(connection, job);
  if (!events) return fail(std::move(events.error()));
  // Relies on the events coming in time order, so the front one is the earliest.
  return events->empty() ? job.created_at : events->front().created_at;
}

Result<bool> eligible(Connection& connection, const Job& job) {
  if (job.kind != "event") return false;
  if (job.handled || job.archived || job.deleted) return false;
  if (job.status != job_status::queued && job.status != job_status::pending_summary) return false;
  // The expiry moment itself already counts as expired: a job with expires_at 5000 is out when the
  // clock reads 5000.
  if (job.expires_at && *job.expires_at <= domain::model::now_ms()) return false;
  if (job.speech.next != 0) return false;
  auto source = sources::stored(connection, job.source_id);
  if (!source) return fail(std::move(source.error()));
  // A job whose source is gone is merely not eligible, whereas bring_members treats a missing
  // source as an error.
  if (!*source || !allows_timeline(**source)) return false;
  auto played = playback::has_completed_run(connection, job.id);
  if (!played) return fail(std::move(played.error()));
  return !*played;
}

Result<TimelineWeight> weigh(Connection& connection, const Job& job) {
  auto fits = eligible(connection, job);
  if (!fits) return fail(std::move(fits.error()));
  // Both flags stay false for an ineligible job, so `needed` can combine `calls` without testing
  // eligibility again.
  if (!*fits) return TimelineWeight{};
  auto source = sources::stored(connection, job.source_id);
  if (!source) return fail(std::move(source.error()));
  const bool calls = (*source && (*source)->kind == domain::model::jobs::source_kind::notification) ||
                     job.status == job_status::queued || job.summary_retry.attempts != 0;
  return TimelineWeight{true, calls};
}

Result<bool> needed(Connection& connection, std::span<const Job> jobs) {
  std::size_t count = 0;
  bool ready = false;
  for (const Job& job : jobs) {
    auto weighed = weigh(connection, job);
    if (!weighed) return fail(std::move(weighed.error()));
    // Adds 1 for an eligible job and 0 otherwise. Two jobs waiting for a first summary from
    // sources of other kinds give a count of 2 but no `ready`, so no timeline; once one of them is
    // queued, the answer is true.
    count += weighed->eligible;
    ready = ready || weighed->calls;
  }
  return count >= 2 && ready;
}

Result<std::optional<std::string>> compose_text(Connection& connection,
                                                std::span<const Job> members,
                                                std::string_view language) {
  using Answer = std::optional<std::string>;
  const LanguageForms form = forms(language);
  struct Entry {
    std::int64_t at;
    // Views the member's own id, so the span's jobs must outlive the entries; they do, as entries
    // end with this call.
    std::string_view id;
    std::string text;
  };
  std::vector<Entry> entries;
  entries.reserve(members.size());
  for (const Job& member : members) {
    auto source = sources::stored(connection, member.source_id);
    if (!source) return fail(std::move(source.error()));
    // One unready member withholds the whole text; a partial timeline is never returned.
    if (!*source || !(*source)->enabled || member.archived || member.deleted) return Answer();
    const Source& from = **source;
    auto events = notification_policy::events(connection, member);
    if (!events) return fail(std::move(events.error()));
    // Fewer events than ids means some record was not found, and a line built from the rest would
    // leave out part of the message.
    if (events->empty() || events->size() != member.event_ids.size()) return Answer();
    for (const EventRecord& event : *events) {
      if (event.source_id != from.id) return Answer();
    }
    std::string line;
    if (notification::sender_only(from)) {
      line = notification::announcement(from, *events, language);
    } else {
      // The mode and language tests keep out text that was not produced as an "ai" summary for
      // this language; text of blanks alone counts as missing.
      if (!from.summary_enabled || text::trim(member.text).empty() ||
          member.output_language != language || member.summary_mode != "ai") {
        return Answer();
      }
      line = from.name;
      line += form.after_source;
      line += member.text;
    }
    const std::int64_t at = events->front().created_at;
    std::string entry = local_time(at, form.time_format);
    entry += form.after_time;
    entry += line;
    entries.push_back({at, member.id, std::move(entry)});
  }
  // Sorting uses milliseconds though the text shows minutes, so 09:05:10 precedes 09:05:40 while
  // both read 09:05. Equal times fall back to the id, which makes the text independent of the
  // order of `members`, as the exact comparison in is_current needs.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return a.at != b.at ? a.at < b.at : a.id < b.id;
  });
  std::string text;
  for (const Entry& entry : entries) {
    // The separator goes between entries only. No members at all gives an empty text, not an empty
    // optional.
    if (!text.empty()) text += "\n\n";
    text += entry.text;
  }
  return Answer(std::move(text));
}

Result<bool> is_current(Connection& connection, const Job& briefing) {
  // A replay copy's members are looked up under the briefing it replays, while the events, mode,
  // language and text compared below are the copy's own.
  const std::string& id = briefing.replay_of ? *briefing.replay_of : briefing.id;
  auto members = briefings::members(connection, id);
  if (!members) return fail(std::move(members.error()));
  // Must be ruled out here, because compose_text answers an empty list with an empty text that
  // could equal an empty briefing's.
  if (members->empty()) return false;
  std::vector<std::string> member_events;
  for (const Job& member : *members) {
    member_events.insert(member_events.end(), member.event_ids.begin(), member.event_ids.end());
  }
  // Compared without regard to order, since the briefing's ids may be arranged differently from
  // the members' ids joined one after another.
  if (sorted(std::move(member_events)) != sorted(briefing.event_ids)) return false;
  if (briefing.summary_mode != "timeline") return false;
  // Composed in the language the briefing was written in, so a later change of the requested
  // language does not by itself make it outdated.
  auto text = compose_text(connection, *members, briefing.output_language);
  if (!text) return fail(std::move(text.error()));
  return *text && **text == briefing.text;
}

Result<Preparation> prepare(Connection& connection, std::string_view briefing_id,
                            std::string_view language, CommitWait wait) {
  // The lambda borrows the arguments by reference and is used only within this call.
  return transaction(connection, wait, [&] { return prepare_in(connection, briefing_id, language); });
}

}  // namespace tovu::storage::db::return_timeline

namespace tovu::storage::db {

// Looks from the member's side: job_id is an original job, whereas is_timeline_briefing takes the
// briefing's id. The work owns the id, so it does not depend on the coroutine's parameter.
boost::asio::awaitable<Result<bool>> Database::has_timeline(std::string job_id) const {
  auto work = [job_id = std::move(job_id)](Connection& connection) -> Result<bool> {
    auto exists = query_bool(connection,
                             "SELECT EXISTS(SELECT 1 FROM briefing_members WHERE "
                             "original_job_id=?1 AND episode_id LIKE 'timeline:%')",
                             {job_id});
    if (!exists) return fail(std::move(exists.error()));
    return exists->value_or(false);
  };
  co_return co_await call(std::move(work));
}

// Uses the same conditions under which prepare_in goes to work: pending_summary, not handled, and
// at least one timeline member row. A job whose data lacks `handled` counts as unhandled through
// the COALESCE.
boost::asio::awaitable<Result<bool>> Database::timeline_pending() const {
  auto work = [](Connection& connection) -> Result<bool> {
    // From the briefing jobs (members name a briefing as their briefing
    // job), through their kind's index, not from every member.
    auto exists = query_bool(
        connection,
        "SELECT EXISTS(SELECT 1 FROM jobs j INDEXED BY jobs_kind_handled WHERE j.job_kind='briefing' AND "
        "j.status='pending_summary' AND COALESCE(json_extract(j.data,'$.handled'),0)=0 AND EXISTS(SELECT 1 FROM "
        "briefing_members bm WHERE bm.briefing_job_id=j.id AND bm.episode_id LIKE 'timeline:%'))");
    if (!exists) return fail(std::move(exists.error()));
    return exists->value_or(false);
  };
  co_return co_await call(std::move(work));
}

boost::asio::awaitable<Result<return_timeline::Preparation>> Database::prepare_return_timeline(
    std::string briefing_id, std::string language) const {
  auto work = [briefing_id = std::move(briefing_id), language = std::move(language),
               cache = counts_cache_](Connection& connection) -> Result<return_timeline::Preparation> {
    // Over the store of a preparation that wrote nothing, the same one
    // writes nothing again until a member expires: a pass that comes back
    // to a briefing whose members wait reads none of them.
    const std::int64_t now = domain::model::now_ms();
    // Read before the preparation. If that writes nothing, the stamp still describes the store it
    // examined and can be kept with the mark.
    auto stamp = store_stamp(connection);
    if (!stamp) return fail(std::move(stamp.error()));
    auto marks = cache->quiet.timelines.lock("Timeline state unavailable");
    if (!marks) return fail(std::move(marks.error()));
    // The language is part of the key because members ready in one language may need new summaries
    // in another, so one briefing can have a mark for each.
    std::string key = briefing_id + '\n' + language;
    if (auto found = (**marks).find(key); found != (**marks).end() && found->second.holds(*stamp, now)) {
      // Hands back the limit kept with the mark, so the caller gets the same holds_until as from
      // the preparation that set it.
      return return_timeline::Preparation{return_timeline::Prepared::unchanged, found->second.due};
    }
    auto prepared = return_timeline::prepare(connection, briefing_id, language, CommitWait::none);
    if (!prepared) return prepared;
    // Other outcomes leave no mark: `changed` has altered the store, and `not_timeline` carries no
    // limit drawn from members.
    if (prepared->outcome == return_timeline::Prepared::unchanged) {
      // Marks made over another stamp are dropped before the new one goes in, which keeps the map
      // from growing as the store changes.
      std::erase_if(**marks, [&](const auto& mark) { return mark.second.stamp != *stamp; });
      (**marks).insert_or_assign(std::move(key), QuietRead{*stamp, now, prepared->holds_until});
    }
    return prepared;
  };
  co_return co_await call(std::move(work));
}

}  // namespace tovu::storage::db
