#include "app/scheduler/presence/rules.h"

#include <cmath>

#include "base/text/unicode.h"

namespace tovu::app::scheduler::presence {

namespace {

bool permission_allows(const std::string& permission) {
  return permission == "granted" || permission == "authorized";
}

bool quiet(const Settings& settings, const Runtime& runtime) {
  return settings.muted || runtime.muted || runtime.paused;
}

bool summary_waiting(const domain::model::jobs::Job& job, std::int64_t now_ms, bool summary_ready) {
  if (!summary_ready) return false;
  if (job.summary_retry.attempt_id) return true;
  if (job.ready_at > now_ms) return false;
  if (!job.error) return true;
  return job.wait_reason == "summary_retry_scheduled" && job.summary_retry.attempts < 3;
}

}  // namespace

bool camera_work_eligible(const Settings& settings, const Runtime& runtime, const domain::model::jobs::Job& job,
                          std::int64_t now_ms, bool summary_ready, bool speech_ready) {
  if (quiet(settings, runtime)) return false;
  if (job.deleted || job.archived || job.handled) return false;
  if (job.status == "skipped" || job.status == "expired" || job.status == "completed" || job.status == "cancelled")
    return false;
  if (job.expires_at && *job.expires_at <= now_ms) return false;
  if (job.replay_of && runtime.manual_grant != job.id) return false;
  const bool language_free =
      (job.kind == "caption_test" || job.kind == "speak" || job.kind == "reminder") && job.output_language.empty();
  if (!language_free) {
    const bool spoken_as_set = job.output_language == settings.output_language &&
                               job.summary_mode != "original" && job.summary_mode != "fallback";
    if (!spoken_as_set) {
      return job.status == "pending_summary" && summary_waiting(job, now_ms, summary_ready);
    }
  }
  if (job.status == "queued") {
    return speech_ready && job.ready_at <= now_ms && !text::trim(job.text).empty();
  }
  if (job.status == "paused" || job.status == "playing" || job.status == "synthesizing") {
    return speech_ready && runtime.playback.job_id == job.id;
  }
  if (job.status == "pending_summary") return summary_waiting(job, now_ms, summary_ready);
  return false;
}

bool assist_wanted(const Settings& settings, const Runtime& runtime, bool locked, double idle, bool eligible_job) {
  const bool worth = runtime.gui_focused || (eligible_job && !quiet(settings, runtime));
  return worth && settings.presence_enabled && settings.camera_assist_enabled && runtime.presence.enrolled &&
         !locked && !runtime.camera_preview_active && std::isfinite(idle) &&
         idle >= static_cast<double>(settings.idle_seconds) && permission_allows(runtime.presence.camera_permission) &&
         !runtime.presence.identity_storage_error;
}

bool arm(const Settings& settings, Runtime& runtime, bool locked, double idle, bool eligible_job) {
  if (assist_wanted(settings, runtime, locked, idle, eligible_job)) {
    if (!runtime.camera_wanted) runtime.last_camera_check.reset();
    runtime.camera_wanted = true;
    return false;
  }
  runtime.camera_wanted = false;
  if (!core::runtime::cancel_automatic_camera(runtime)) return false;
  runtime.last_camera_check.reset();
  return true;
}

bool camera_probe_due(const Settings& settings, const Runtime& runtime, std::chrono::steady_clock::time_point now) {
  if (!(runtime.camera_wanted && settings.presence_enabled && settings.camera_assist_enabled)) return false;
  if (!runtime.presence.enrolled || runtime.presence.locked || runtime.camera_running ||
      runtime.camera_preview_active || runtime.presence.identity_storage_error) {
    return false;
  }
  if (!permission_allows(runtime.presence.camera_permission)) return false;
  if (!(runtime.presence.idle_seconds >= static_cast<double>(settings.idle_seconds))) return false;
  if (!runtime.last_camera_check) return true;
  const auto since = now - runtime.last_camera_check->first;
  const auto whole = since.count() < 0 ? 0 : std::chrono::duration_cast<std::chrono::seconds>(since).count();
  return static_cast<std::uint64_t>(whole) >= settings.idle_seconds;
}

}  // namespace tovu::app::scheduler::presence
