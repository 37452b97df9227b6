/*
 * Changes the shared Runtime record in steps that must not be split, so the caller holds the
 * runtime lock throughout. Losing trust in presence also raises the revision and drops the grants.
 * A camera check is known by its generation number and a shared flag, which begin_camera hands out
 * and cancel_automatic_camera withdraws. The mute test combines the runtime's own mark with the
 * settings in force.
 */
#include "app/core/runtime_state.h"

#include "domain/model/clock.h"

namespace tovu::app::core::runtime {

json::Value Runtime::default_sms() {
  json::Object sms;
  sms.emplace("available", false);
  sms.emplace("status", "unchecked");
  sms.emplace("message", "尚未检查短信读取权限。");
  return json::Value(std::move(sms));
}

json::Value Runtime::default_notification_access() {
  json::Object access;
  access.emplace("available", false);
  access.emplace("status", "unchecked");
  access.emplace("message", "尚未启用通知采集");
  access.emplace("apps", json::Array{});
  return json::Value(std::move(access));
}

void invalidate(Runtime& runtime, std::string_view state, std::string_view reason) {
  const bool gone = state == "locked" || state == "away";
  if (gone) runtime.long_return_at.reset();
  ++runtime.revision;
  // An away time already running is kept: "locked" followed by "away" counts from the lock, not
  // from the later state.
  if (gone && !runtime.away_since) runtime.away_since = domain::model::now_ms();
  runtime.presence.state = std::string(state);
  runtime.presence.identity_valid = false;
  runtime.presence.identity_expires_at.reset();
  runtime.presence.reason = std::string(reason);
  runtime.manual_grant.reset();
  runtime.grant_pending = false;
  runtime.granted_jobs.clear();
}

Result<std::pair<std::uint64_t, std::shared_ptr<std::atomic<bool>>>> begin_camera(Runtime& runtime,
                                                                                  bool automatic) {
  if (runtime.camera_running) return fail(std::string(kCameraBusy));
  if (automatic && (!runtime.camera_wanted || runtime.camera_preview_open ||
                    runtime.camera_preview_starting || runtime.camera_preview_active)) {
    return fail(std::string(kCameraNotWanted));
  }
  ++runtime.camera_generation;
  // Each check gets a flag of its own, true while it may go on, so clearing an earlier check's
  // flag cannot end this one.
  auto flag = std::make_shared<std::atomic<bool>>(true);
  runtime.camera_cancel = flag;
  runtime.camera_running = true;
  runtime.camera_automatic = automatic;
  return std::pair{runtime.camera_generation, std::move(flag)};
}

bool cancel_automatic_camera(Runtime& runtime) {
  if (!(runtime.camera_running && runtime.camera_automatic)) return false;
  if (auto flag = std::exchange(runtime.camera_cancel, nullptr)) {
    flag->store(false, std::memory_order_release);
  }
  // Raising the generation here as well leaves the cancelled check with an outdated number, even
  // before the next check begins.
  ++runtime.camera_generation;
  runtime.camera_running = false;
  runtime.camera_automatic = false;
  runtime.camera_verified_at.reset();
  return true;
}

bool effectively_muted(const Runtime& runtime, const domain::model::settings::Settings& settings) {
  if (runtime.muted || settings.muted) return true;
  // A timed mute needs no clearing when it ends: once the clock reaches muted_until this
  // comparison is false.
  return settings.muted_until && *settings.muted_until > domain::model::now_ms();
}

void clear_manual_grant_for(Runtime& runtime, std::string_view job_id) {
  if (runtime.manual_grant && *runtime.manual_grant == job_id) runtime.manual_grant.reset();
}

void camera_preview_stopped(Runtime& runtime) {
  runtime.camera_preview_open = false;
  runtime.camera_preview_starting = false;
}

}  // namespace tovu::app::core::runtime
