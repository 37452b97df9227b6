// The camera check of the owner and how its answer becomes presence. The
// runtime lock is taken for the start of the run and for its result, never
// across the face work: the camera generation, the run's flag, the
// revision and the activity count tell afterwards whether anything moved
// meanwhile, and a result is applied only when nothing did.
#include <chrono>
#include <cmath>
#include <limits>

#include "app/core/absence.h"
#include "app/core/core.h"
#include "app/core/playback/player.h"
#include "app/history.h"
#include "domain/model/clock.h"

namespace tovu::app::core {

namespace {

using Steady = std::chrono::steady_clock;

constexpr std::string_view kUnlockComputer = "请先解锁电脑";
constexpr std::string_view kCameraUnavailable = "摄像头暂不可用，等待键鼠活动";

bool says_unlocked(const json::Value& snapshot) {
  const json::Value* locked = snapshot.find("locked");
  return locked && locked->is_bool() && !*locked->as_bool();
}

// A finite, non-negative reading, or none.
std::optional<double> idle_reading(const json::Value& snapshot) {
  const json::Value* idle = snapshot.find("idle_seconds");
  if (!idle || !idle->is_number()) return std::nullopt;
  const double seconds = *idle->as_f64();
  if (!std::isfinite(seconds) || seconds < 0) return std::nullopt;
  return seconds;
}

}  // namespace

boost::asio::awaitable<Result<json::Value>> Core::presence_action(std::string action, bool automatic) {
  const bool enrolment = action == "enroll" || action == "enroll_add";
  if (enrolment) {
    if (auto unlocked = history::require_unlocked(*this); !unlocked) co_return fail(std::move(unlocked.error()));
  }
  const Steady::time_point started = Steady::now();
  const json::Value first = native().snapshot();
  if (!says_unlocked(first)) co_return fail(std::string(kUnlockComputer));
  const std::optional<double> first_idle = idle_reading(first);

  std::uint64_t generation = 0;
  std::shared_ptr<std::atomic<bool>> flag;
  std::uint64_t revision = 0;
  std::uint64_t activity = 0;
  {
    auto state = runtime_.lock_anyway();
    if (state->presence.locked) co_return fail(std::string(kUnlockComputer));
    auto begun = runtime::begin_camera(*state, automatic);
    if (!begun) co_return fail(std::move(begun.error()));
    generation = begun->first;
    flag = std::move(begun->second);
    revision = state->revision;
    activity = state->activity_epoch;
  }
  changed();

  const domain::model::settings::Settings settings = *settings_.lock_anyway();
  VerificationUnit unit = verification_unit_;
  if (!unit) {
    unit = [resources = resources_dir_, camera = settings.camera_device_id](
               const std::string& name, const std::shared_ptr<std::atomic<bool>>& keep_going) {
      return platform::face::verification_unit(name, resources, camera, keep_going);
    };
  }
  auto work = [unit = std::move(unit), action, flag]() -> Result<platform::face::Outcome> {
    try {
      return unit(action, flag);
    } catch (...) {
      return fail("Face verification ended without an answer");
    }
  };
  Result<platform::face::Outcome> result = co_await runtime_handle_->spawn_blocking(std::move(work));

  const json::Value second = native().snapshot();
  const std::optional<double> second_idle = idle_reading(second);
  const double elapsed = std::chrono::duration<double>(Steady::now() - started).count();
  const bool input_during =
      !first_idle || !second_idle || *second_idle + 0.1 < *first_idle + elapsed;

  bool applicable = false;
  bool left = false;
  bool returned = false;
  std::optional<std::int64_t> absence_start;
  const std::int64_t now_ms = domain::model::now_ms();
  {
    auto state = runtime_.lock_anyway();
    const bool current = state->camera_generation == generation && flag->load(std::memory_order_acquire) &&
                         state->camera_cancel == flag;
    if (current) {
      state->camera_running = false;
      state->camera_automatic = false;
      state->camera_cancel.reset();
    }
    applicable = current && (!automatic || state->camera_wanted) && state->revision == revision &&
                 state->activity_epoch == activity && !state->presence.locked && says_unlocked(second) &&
                 !input_during;
    const bool confirmed = result && result->confirmed();
    if (result && (applicable || (confirmed && enrolment))) {
      state->presence.enrolled = result->enrolled;
      state->presence.identity_samples = result->profile_count;
      state->presence.last_verification_ms = result->elapsed_ms;
    }
    if (applicable) {
      const Steady::time_point now = Steady::now();
      state->last_camera_check = std::pair{now, confirmed};
      state->camera_verified_at = now;
      state->presence.identity_valid = confirmed;
      state->presence.identity_expires_at.reset();
      if (confirmed) {
        state->presence.last_verified_at = now_ms;
        returned = state->presence.state != "present";
        state->presence.state = "present";
        state->presence_basis = "camera";
        state->presence.reason = std::string(kCameraConfirmed);
        if (returned) {
          absence_start = state->away_since;
          record_return(*state, now_ms);
        }
      } else if (state->presence.idle_seconds >= static_cast<double>(settings.idle_seconds)) {
        left = state->presence.state != "away";
        std::string reason(kCameraUnavailable);
        if (result && result->detail) reason = *result->detail;
        runtime::invalidate(*state, "away", reason);
        state->history.lock();
      }
    }
  }

  if (left) {
    if (auto stopped = co_await stop_for_absence(*this); !stopped) {
      // The presence change stays: clients must still hear of it.
      changed();
      co_return fail(std::move(stopped.error()));
    }
  }
  changed();
  if (returned) {
    json::Object payload;
    payload["at"] = now_ms;
    payload["away_since"] = absence_start ? json::Value(*absence_start) : json::Value(nullptr);
    co_await record_automation_intent(std::nullopt, json::Value(std::move(payload)), "presence.returned");
  }
  if (!result) co_return fail(std::move(result.error()));
  json::Value answer = platform::face::to_value(*result);
  answer["applied"] = applicable;
  co_return answer;
}

void record_return(runtime::Runtime& state, std::int64_t now_ms) {
  state.last_return = std::pair{state.away_since, now_ms};
  if (state.away_since && now_ms - *state.away_since > kLongAbsenceMs) state.long_return_at = now_ms;
  state.away_since.reset();
  state.present_since = now_ms;
}

boost::asio::awaitable<Result<void>> stop_for_absence(Core& core) {
  core.audio().stop_now();
  Result<void> interrupted;
  if (const auto& interrupt = core.settings_hooks().interrupt_playback) {
    interrupted = interrupt(kAbsenceInterruption);
  } else {
    interrupted = co_await playback::interrupt_playback(core, std::string(kAbsenceInterruption));
  }
  if (!interrupted) co_return interrupted;
  co_return co_await core.db().set_backlog_pending();
}

}  // namespace tovu::app::core
