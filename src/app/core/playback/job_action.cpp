/*
 * Carries out one named action on one job: the job is loaded, checked, and handed to act, which
 * picks the branch by the action word. The bool that act answers decides whether after_action runs
 * to check a briefing being delivered and tell the watchers. Branches that silence a job go
 * through stop_current, which succeeds without touching the audio when the job is not current, so
 * they need not ask first. Caption reminder answers branch off before any job is loaded.
 */
#include "app/core/playback/job_action.h"

#include <optional>
#include <utility>

#include "app/core/core.h"
#include "app/core/playback/caption_time.h"
#include "app/core/playback/manual_play.h"
#include "app/core/playback/player.h"
#include "app/core/playback/reminders.h"
#include "domain/model/clock.h"
#include "domain/spoken/job_state.h"
#include "storage/db/job_actions.h"
#include "storage/db/record_action.h"

namespace tovu::app::core::playback {

namespace {

namespace asio = boost::asio;
namespace edits = storage::db::job_actions;
using domain::model::jobs::Job;

// The guard lives only for this statement, so the answer is a copied snapshot that another task
// may outdate at the next co_await.
std::optional<std::string> current_job(Core& core) { return core.runtime().lock_anyway()->playback.job_id; }

// After a successful action: a briefing being delivered that no longer
// holds is stopped; the watchers are told in every case.
asio::awaitable<Result<void>> after_action(Core& core) {
  if (auto current = current_job(core)) {
    auto delivered = co_await core.db().job(*current);
    if (!delivered) co_return fail(std::move(delivered.error()));
    if (delivered->kind == "briefing") {
      auto valid = co_await core.db().validate_briefing(*current);
      if (!valid) co_return fail(std::move(valid.error()));
      if (!*valid) {
        if (auto stopped = co_await stop_current(core, *current); !stopped) co_return stopped;
      }
    }
  }
  core.changed();
  co_return Result<void>{};
}

// Stops the job, then applies the edit.
asio::awaitable<Result<void>> stop_and_edit(Core& core, const std::string& id, storage::db::jobs_store::JobEdit edit) {
  // The stop comes first: if the player fails, the edit is not made and the stored job stays as it
  // was.
  if (auto stopped = co_await stop_current(core, id); !stopped) co_return stopped;
  co_return co_await core.db().update_job(id, std::move(edit));
}

// The action proper; true when the after-action step follows.
asio::awaitable<Result<bool>> act(Core& core, const Job& job, const std::string& action) {
  const auto& db = core.db();
  // Turns a plain outcome into act's answer: an error passes through, success becomes true and so
  // asks for the after-action step.
  auto done = [](Result<void> outcome) -> Result<bool> {
    if (!outcome) return std::unexpected(std::move(outcome.error()));
    return true;
  };
  if (action == "skip") {
    // Skipping a job that has already ended succeeds without a change, and false keeps the
    // watchers from being told.
    if (domain::spoken::is_final_state(job.status)) co_return false;
    co_return done(co_await stop_and_edit(core, job.id, edits::mark_status("skipped")));
  }
  if (action == "pause") co_return done(co_await player_action(core, "pause"));
  if (action == "retry") co_return done(co_await db.request_retry(job.id, domain::model::now_ms()));
  if (action == "snooze") {
    if (job.kind != "reminder" || job.handled || job.status == "cancelled") {
      co_return fail(std::string(edits::kOnlyOpenReminders));
    }
    // Counted from now, not from the reminder's earlier time: 600,000 ms is ten minutes ahead.
    co_return done(co_await reschedule_reminder(core, job.id, domain::model::now_ms() + kSnoozeMs));
  }
  if (action == "cancel") {
    if (job.kind == "reminder") co_return done(co_await stop_and_edit(core, job.id, edits::cancel_reminder()));
    // Other kinds are cancelled in the store first, and the player is stopped only when the store
    // answers true; a reminder is stopped before its edit.
    auto cancelled = co_await db.cancel_job(job.id);
    if (!cancelled) co_return fail(std::move(cancelled.error()));
    if (*cancelled) co_return done(co_await stop_current(core, job.id));
    co_return true;
  }
  if (action == "archive" || action == "restore" || action == "delete") {
    if (auto filed = co_await storage::db::jobs_store::record_action(db, job.id, action); !filed) {
      co_return fail(std::move(filed.error()));
    }
    if (action != "delete") co_return true;
    // A replay of the deleted job that is being delivered stops.
    auto current = current_job(core);
    if (!current) co_return true;
    // The job being delivered may be a replay with an id of its own, so its origin is compared
    // with the deleted job. The stop must still name the playing id, because stop_current compares
    // ids exactly.
    auto origin = co_await db.current_playback_job(*current);
    if (!origin) co_return fail(std::move(origin.error()));
    if (*origin == job.id) co_return done(co_await stop_current(core, *current));
    co_return true;
  }
  if (action == "handled") {
    // Marked as handled only once it is silent; a failed stop leaves the mark unset.
    if (auto stopped = co_await stop_current(core, job.id); !stopped) co_return fail(std::move(stopped.error()));
    co_return done(co_await db.set_handled(job.id, true));
  }
  if (action == "unhandled") co_return done(co_await db.set_handled(job.id, false));
  if (action == "play" || action == "replay") {
    auto played = co_await play(core, job, action);
    if (!played) co_return fail(std::move(played.error()));
    // False after a replay that made a new job, since play has then told the watchers itself.
    co_return *played == Followup::after_action;
  }
  if (action == "play_original") co_return done(co_await play_original(core, job));
  co_return fail(std::string(kUnknownJobAction));
}

}  // namespace

asio::awaitable<Result<void>> job_action(Core& core, std::string job_id, std::string action) {
  // Only the part after the prefix is passed on: "caption-time:ab:cancel" hands over "ab:cancel".
  if (action.size() >= kCaptionTimePrefix.size() && action.starts_with(kCaptionTimePrefix)) {
    co_return co_await schedule_caption_reminder(core, std::move(job_id), action.substr(kCaptionTimePrefix.size()));
  }
  auto job = co_await core.db().job(job_id);
  if (!job) co_return fail(std::move(job.error()));
  if (job->deleted) co_return fail(std::string(storage::db::jobs_store::kRecordDeleted));
  // Only the actions that would voice or retry the job are refused for a timeline member; it can
  // still be skipped, cancelled, archived or marked as handled.
  if (action == "play" || action == "retry" || action == "replay" || action == "play_original") {
    auto member = co_await core.db().has_timeline(job->id);
    if (!member) co_return fail(std::move(member.error()));
    if (*member) co_return fail(std::string(kInTimeline));
  }
  auto acted = co_await act(core, *job, action);
  if (!acted) co_return fail(std::move(acted.error()));
  if (!*acted) co_return Result<void>{};
  co_return co_await after_action(core);
}

}  // namespace tovu::app::core::playback
