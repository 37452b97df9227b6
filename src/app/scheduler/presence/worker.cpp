#include "app/scheduler/presence/worker.h"

#include <boost/asio/experimental/awaitable_operators.hpp>

#include <cmath>
#include <optional>
#include <vector>

#include "TovuNative/snapshot.h"
#include "app/core/absence.h"
#include "app/core/core.h"
#include "app/host/session_host.h"
#include "app/scheduler/presence/rules.h"
#include "base/runtime/timer.h"
#include "base/text/unicode.h"
#include "domain/model/clock.h"
#include "integrations/services/classification/mail.h"
#include "platform/camera/preview.h"
#include "platform/native/permissions.h"
#include "platform/native/session_state.h"
#include "platform/speech/audio_player.h"
#include "platform/face/identity.h"

namespace tovu::app::scheduler::presence {

namespace {

using Steady = std::chrono::steady_clock;

constexpr double kUnknownIdle = 99999.0;
constexpr std::string_view kLocked = "电脑已锁屏或休眠";
constexpr std::string_view kRecentInput = "最近有键鼠活动";
constexpr std::string_view kChecking = "键鼠已空闲，正在检查是否仍在场";
constexpr std::string_view kIdleAway = "键鼠已空闲，等待你回来";

Sources with_defaults(const std::shared_ptr<core::Core>& core, Sources sources) {
  if (!sources.permissions) sources.permissions = [] { return platform::native::permissions(); };
  if (!sources.snapshot) {
    sources.snapshot = [weak = std::weak_ptr<core::Core>(core)] {
      auto held = weak.lock();
      return held ? held->native().snapshot() : json::Value::object();
    };
  }
  if (!sources.profile_status) {
    sources.profile_status = [] { return platform::face::identity_profile_status(); };
  }
  if (!sources.builtin_speaker) sources.builtin_speaker = [](const char* name) {
    return tovu_output_device_builtin_state(name);
  };
  if (!sources.device_connected) sources.device_connected = [](const std::string& name) {
    return platform::speech::output_device_connected(name);
  };
  if (!sources.forbid_sms_code_alerts) sources.forbid_sms_code_alerts = [] {
    platform::native::set_sms_code_alerts_allowed(false);
  };
  if (!sources.stop_camera) sources.stop_camera = [] { platform::camera::stop_preview(std::string()); };
  if (!sources.steady_now) sources.steady_now = [] { return Steady::now(); };
  if (!sources.wall_now) sources.wall_now = [] { return domain::model::now_ms(); };
  return sources;
}

bool is_true(const json::Value& snapshot, std::string_view key) {
  const json::Value* value = snapshot.find(key);
  return value && value->is_bool() && *value->as_bool();
}

std::string text_or_unsupported(const json::Value& snapshot, std::string_view key) {
  const json::Value* value = snapshot.find(key);
  return value && value->is_string() ? *value->as_string() : std::string("unsupported");
}

bool blank(std::string_view text) { return text::trim(text).empty(); }

// The change-tracked fields, compared before and after a pass.
struct Tracked {
  std::string state, reason, basis, camera_permission, focus_status, microphone_status;
  std::optional<std::string> identity_storage_error;
  bool locked, accessibility, input_monitoring, preview_active, camera_busy, output_muted, builtin_speaker,
      speaker_unknown, device_available, focus_active, microphone_busy, enrolled, focused, work_waiting, wanted;
  std::uint64_t identity_samples;

  static Tracked of(const core::runtime::Runtime& r) {
    const auto& p = r.presence;
    return Tracked{p.state,
                   p.reason,
                   r.presence_basis,
                   p.camera_permission,
                   p.focus_status,
                   p.microphone_status,
                   p.identity_storage_error,
                   p.locked,
                   p.accessibility,
                   p.input_monitoring,
                   r.camera_preview_active,
                   p.camera_busy,
                   p.output_muted,
                   p.output_builtin_speaker,
                   p.output_speaker_unknown,
                   p.output_device_available,
                   p.focus_active,
                   p.microphone_busy,
                   p.enrolled,
                   r.gui_focused,
                   r.camera_work_waiting,
                   r.camera_wanted,
                   p.identity_samples};
  }
  bool operator==(const Tracked&) const = default;
};

struct Readings {
  json::Value permissions;
  json::Value snapshot;
  Result<std::uint64_t> profile = 0;
};

bool summary_ready(core::Core& core, const domain::model::settings::Settings& settings) {
  auto key = core.read_managed_secret("summary");
  const bool present = key && key->has_value();
  return integrations::services::classification::review_missing(settings.summary, present).empty();
}

bool speech_ready(core::Core& core, const domain::model::settings::Settings& settings) {
  const auto& speech = settings.speech;
  if (speech.provider == "system" || settings.caption_mode == "only") return true;
  if (speech.provider == "openai") {
    if (blank(speech.openai.model) || blank(speech.openai.profile_for(settings.output_language).voice_id)) {
      return false;
    }
  } else if (blank(speech.model) || blank(speech.voice_id)) {
    return false;
  }
  auto key = core.read_speech_secret(settings, speech.active_credential());
  return key && key->has_value();
}

void write_speaker(core::runtime::Runtime& state, const domain::model::settings::Settings& settings,
                   const Sources& sources) {
  auto& presence = state.presence;
  const bool is_default = settings.output_device == "default";
  std::int32_t answer = -1;
  if (settings.output_device.find('\0') == std::string::npos) {
    answer = sources.builtin_speaker(settings.output_device.c_str());
  }
  presence.output_builtin_speaker = answer == 1;
  presence.output_speaker_unknown = answer != 1 && answer != 0 && is_default;
}

}  // namespace

boost::asio::awaitable<PassOutcome> pass(std::shared_ptr<core::Core> core, const Sources& given, PassState& carried) {
  const Sources sources = with_defaults(core, given);
  const domain::model::settings::Settings settings = *core->settings().lock_anyway();
  const double threshold = static_cast<double>(settings.idle_seconds);

  // The read owns its sources: a cancelled pass does not wait for it.
  auto read = [permissions = sources.permissions, snapshot = sources.snapshot,
               profile = sources.profile_status] {
    Readings readings;
    readings.permissions = permissions();
    readings.snapshot = snapshot();
    readings.profile = profile();
    return readings;
  };
  Readings readings = co_await core->runtime_handle().spawn_blocking(std::move(read));
  const json::Value& snapshot = readings.snapshot;
  const json::Value* locked_value = snapshot.find("locked");
  const bool locked = !(locked_value && locked_value->is_bool()) || *locked_value->as_bool();
  double idle = std::numeric_limits<double>::infinity();
  if (const json::Value* reading = snapshot.find("idle_seconds"); reading && reading->is_number()) {
    const double seconds = *reading->as_f64();
    if (std::isfinite(seconds) && seconds >= 0) idle = seconds;
  }
  const Steady::time_point now = sources.steady_now();
  if (!carried.previous_at) carried.previous_at = now;

  // The candidates of the last pass stand while nobody wrote the store.
  std::shared_ptr<const std::vector<domain::model::jobs::Job>> candidates;
  if (settings.camera_assist_enabled) {
    co_await carried.reads.begin(core->db());
    auto read = shared_answer(core->db().presence_candidate_jobs());
    auto listed = co_await carried.reads.get(pass_key("candidates"), std::move(read));
    co_await carried.reads.end(core->db());
    if (listed) candidates = std::move(*listed);
  }
  const bool focused = core->host() && core->host()->main_window_focused();
  const bool summary = summary_ready(*core, settings);
  const bool speech = speech_ready(*core, settings);
  const std::int64_t wall = sources.wall_now();

  PassOutcome outcome;
  bool went_locked = false;
  bool stop_camera = false;
  {
    auto state = core->runtime().lock_anyway();
    // A stopping core keeps the state its stop wrote.
    if (state->stopping) co_return outcome;
    auto& presence = state->presence;
    const Tracked before = Tracked::of(*state);
    const std::string old_state = presence.state;
    const bool old_locked = presence.locked;

    const double elapsed = std::chrono::duration<double>(now - *carried.previous_at).count();
    if (!locked && idle + 0.1 < carried.previous_idle + elapsed) {
      ++state->activity_epoch;
      state->camera_verified_at.reset();
      state->last_camera_check.reset();
    }
    presence.locked = locked;
    presence.idle_seconds = std::isfinite(idle) ? idle : kUnknownIdle;

    const json::Value& report = readings.permissions;
    const json::Value* camera = report.find("camera");
    presence.camera_permission = camera && camera->is_string() ? *camera->as_string() : std::string("unknown");
    presence.accessibility = is_true(report, "accessibility");
    presence.input_monitoring = is_true(report, "input_monitoring");

    state->camera_preview_active = state->camera_preview_open || state->camera_preview_starting ||
                                   is_true(snapshot, "camera_preview_active");
    presence.camera_busy = is_true(snapshot, "camera_busy");
    presence.output_muted = is_true(snapshot, "output_muted");
    presence.focus_active = is_true(snapshot, "focus_active");
    presence.microphone_busy = is_true(snapshot, "microphone_busy");
    presence.focus_status = text_or_unsupported(snapshot, "focus_status");
    presence.microphone_status = text_or_unsupported(snapshot, "microphone_status");
    write_speaker(*state, settings, sources);
    presence.output_device_available =
        !(settings.require_headphones && settings.output_device != "default") ||
        sources.device_connected(settings.output_device);

    if (readings.profile) {
      presence.enrolled = *readings.profile > 0;
      presence.identity_samples = *readings.profile;
      presence.identity_storage_error.reset();
    } else {
      presence.identity_storage_error = readings.profile.error().message;
    }

    state->gui_focused = focused;
    bool eligible = false;
    static const std::vector<domain::model::jobs::Job> kNone;
    for (const auto& job : candidates ? *candidates : kNone) {
      if (camera_work_eligible(settings, *state, job, wall, summary, speech)) {
        eligible = true;
        break;
      }
    }
    state->camera_work_waiting = eligible;
    stop_camera = arm(settings, *state, locked, idle, eligible);
    outcome.probe_due = camera_probe_due(settings, *state, now);

    if (locked) {
      if (!(old_locked && old_state == "locked")) {
        core::runtime::invalidate(*state, "locked", kLocked);
        state->history.lock();
        state->camera_verified_at.reset();
      }
      state->presence_basis = "system_lock";
    } else if (idle < threshold) {
      presence.state = "present";
      presence.reason = std::string(kRecentInput);
      state->presence_basis = "input";
    } else if (settings.camera_assist_enabled && state->camera_verified_at && state->last_camera_check &&
               state->last_camera_check->second &&
               std::chrono::duration<double>(now - *state->camera_verified_at).count() < threshold) {
      presence.state = "present";
      presence.reason = std::string(core::kCameraConfirmed);
      state->presence_basis = "camera";
    } else if ((outcome.probe_due || state->camera_running) && old_state == "present") {
      presence.reason = std::string(kChecking);
    } else {
      if (old_state != "away") {
        core::runtime::invalidate(*state, "away", kIdleAway);
        state->history.lock();
      }
      state->presence_basis = "idle";
    }

    outcome.returned = old_state != "present" && presence.state == "present";
    outcome.left = old_state == "present" && presence.state != "present";
    if (outcome.returned) core::record_return(*state, wall);
    if (locked) sources.forbid_sms_code_alerts();
    went_locked = locked && !old_locked;
    outcome.changed = !(Tracked::of(*state) == before);
  }
  carried.previous_idle = idle;
  carried.previous_at = now;

  if (stop_camera) sources.stop_camera();
  if (outcome.left || went_locked) (void)co_await core::stop_for_absence(*core);
  if (outcome.returned) {
    json::Object payload;
    payload["at"] = wall;
    co_await core->record_automation_intent(std::nullopt, json::Value(std::move(payload)),
                                            std::string(kReturnedEvent));
  }
  if (outcome.probe_due) {
    auto check = [](std::shared_ptr<core::Core> held) -> boost::asio::awaitable<void> {
      (void)co_await held->presence_action("verify", true);
    };
    app::tasks::BackgroundTasks tasks = core->tasks();
    (void)tasks.spawn(check(core), "presence-check");
  }
  if (outcome.changed || outcome.left || outcome.returned) core->runtime_changed();
  co_return outcome;
}

boost::asio::awaitable<void> task(std::shared_ptr<core::Core> core, Sources sources) {
  using namespace boost::asio::experimental::awaitable_operators;
  sources = with_defaults(core, std::move(sources));
  PassState carried;
  carried.previous_at = sources.steady_now();
  for (;;) {
    const std::uint64_t settings_seen = core->credentials_revoked().version();
    const std::uint64_t activity_seen = core->activity().version();
    (void)co_await pass(core, sources, carried);
    auto settings_wake = core->credentials_revoked().wait_changed(settings_seen);
    auto activity_wake = core->activity().wait_changed(activity_seen);
    auto either = std::move(settings_wake) || std::move(activity_wake);
    (void)co_await ::tovu::runtime::with_timeout(std::move(either), sources.pause);
  }
}

::tovu::runtime::TaskHandle start_task(std::shared_ptr<core::Core> core, Sources sources) {
  auto tasks = core->tasks();
  return tasks.spawn(task(std::move(core), std::move(sources)), "presence");
}

}  // namespace tovu::app::scheduler::presence
