// The core's volatile state that no file or table holds: presence and
// playback, the check-and-speak run, grants, the camera check, the local
// API and capture state, the stopping and mute marks, the revision counter,
// the return briefing under way,
// the history lock and the GUI focus. Held under the core's runtime lock
// (see core.h for the lock order); nothing of it is persisted.
#ifndef TOVU_APP_CORE_RUNTIME_STATE_H_
#define TOVU_APP_CORE_RUNTIME_STATE_H_

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "app/history.h"
#include "base/json/value.h"
#include "domain/model/presence.h"
#include "domain/model/settings/settings.h"
#include "base/error.h"

namespace tovu::storage::db::briefings {
class ReturnBriefingBuild;
}  // namespace tovu::storage::db::briefings

namespace tovu::app::core::runtime {

struct Runtime {
  domain::model::presence::Presence presence;
  bool muted = false;
  bool stopping = false;
  std::uint64_t revision = 0;
  history::HistoryLock history;  // read and changed only under the runtime lock
  bool gui_focused = false;      // some GUI window has the focus

  // The check-and-speak run.
  struct Refresh {
    std::optional<std::int64_t> completed_at;  // ms
    std::string id;
    std::optional<std::chrono::steady_clock::time_point> started_at;
    std::set<std::string> errors;
    std::map<std::string, std::string> results;
    std::set<std::string> pending;
    bool running = false;
  };
  Refresh refresh;

  // Presence and playback.
  domain::model::presence::Playback playback;
  std::optional<std::int64_t> away_since;  // ms
  std::optional<std::pair<std::optional<std::int64_t>, std::int64_t>> last_return;
  std::optional<std::int64_t> long_return_at;  // ms
  std::string presence_basis = "unknown";
  std::optional<std::int64_t> present_since;  // ms, the last return to "present"

  // Delivery control.
  std::optional<std::string> manual_grant;
  std::set<std::string> granted_jobs;
  bool grant_pending = false;
  // The return briefing being built, carried from pass to pass so that a
  // large backlog leaves the items that need not wait for it their turn.
  std::shared_ptr<storage::db::briefings::ReturnBriefingBuild> return_briefing;
  // The delivery wake's version once the pass that carried the build on
  // woke the next one: a later version tells of another wake since.
  std::uint64_t return_briefing_wake = 0;
  std::optional<std::string> delivering_job;
  std::optional<std::string> caption_job;
  std::optional<bool> refresh_announce;
  // (speech account fingerprint, message)
  std::optional<std::pair<std::string, std::string>> tts_billing_blocked;
  std::optional<std::string> shortcut_error;
  std::optional<json::Value> caption_time_picker;
  bool paused = false;
  std::optional<std::string> paused_caption_job;  // the caption shown when the user paused

  // Spoken delivery.
  bool deliverable = false;  // the last delivery pass found delivery possible
  // (speech key, part index) of the spoken part that plays.
  std::optional<std::pair<std::string, std::uint64_t>> current_part;
  std::optional<std::int64_t> welcome_token;   // a welcome-back greeting is due

  // Camera check.
  std::uint64_t camera_generation = 0;
  std::shared_ptr<std::atomic<bool>> camera_cancel;
  bool camera_running = false;
  bool camera_automatic = false;
  bool camera_wanted = false;
  bool camera_work_waiting = false;
  bool camera_preview_starting = false;
  bool camera_preview_open = false;
  // (when, the presence verification's flag)
  std::optional<std::pair<std::chrono::steady_clock::time_point, bool>> last_camera_check;
  std::optional<std::chrono::steady_clock::time_point> camera_verified_at;
  std::uint64_t activity_epoch = 0;
  // Some camera preview runs (the service's own or another app's, as the
  // presence worker last saw it): no automatic check then.
  bool camera_preview_active = false;

  // Local API, capture and host state.
  std::optional<std::pair<std::string, std::uint16_t>> api_bound;
  std::optional<std::string> api_error;
  bool api_running = false;
  json::Value sms = default_sms();
  json::Value notification_access = default_notification_access();
  std::map<std::string, std::string> host_errors;
  std::map<std::string, std::string> mail;

  static json::Value default_sms();
  static json::Value default_notification_access();
};

// Operations on a runtime the caller holds the lock of.

// Presence is no longer trusted: the state and reason, a new revision, no
// identity and no grants; "locked" and "away" start the time away.
void invalidate(Runtime& runtime, std::string_view state, std::string_view reason);

inline constexpr std::string_view kCameraBusy = "摄像头正在核验，请稍后";
inline constexpr std::string_view kCameraNotWanted = "自动摄像头检查当前无需运行";

// Starts a camera check: its generation and the flag that keeps it going.
Result<std::pair<std::uint64_t, std::shared_ptr<std::atomic<bool>>>> begin_camera(Runtime& runtime,
                                                                                  bool automatic);
// Cancels a running automatic check (never one the user asked for).
bool cancel_automatic_camera(Runtime& runtime);
// Runtime mute, configured mute or a timed mute still running.
bool effectively_muted(const Runtime& runtime, const domain::model::settings::Settings& settings);
void clear_manual_grant_for(Runtime& runtime, std::string_view job_id);
// The GUI's camera preview has stopped (by the client, on screen lock, or
// because its lease ended): automatic camera checks may run again.
void camera_preview_stopped(Runtime& runtime);

}  // namespace tovu::app::core::runtime

#endif  // TOVU_APP_CORE_RUNTIME_STATE_H_
