/*
 * Carries out the shell's action codes as coroutines on the core. run_native_action awaits
 * native_action, whose switch picks the work, and a failed Result travels back up the same way to
 * be logged and recorded in one place. Helpers that read the runtime do so in a short locked scope
 * and let go before they await; toggle_mute also holds the configuration lock for its whole run.
 * The zone functions at the end find the midnight at which a mute for today stops.
 */
#include "app/host/native_actions.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include "TovuNative/session.h"
#include "app/core/core.h"
#include "app/core/playback/job_action.h"
#include "app/core/playback/player.h"
#include "app/core/refresh.h"
#include "app/diagnostics.h"
#include "app/host/session_host.h"
#include "base/log.h"
#include "domain/model/clock.h"

namespace tovu::app::host {
namespace {

constexpr std::int64_t kEightHoursMs = 28'800'000;

bool session_blocked() { return tovu_user_session_blocked() != 0; }

boost::asio::awaitable<Result<void>> show(SessionHost& host, core::Core& core) {
  // Capturing the host by reference relies on the shared_ptr that run_native_action holds until
  // the action is done.
  auto open = [&host] { return host.open_gui(); };
  try {
    co_return co_await core.runtime_handle().spawn_blocking(std::move(open));
  } catch (const boost::system::system_error& error) {
    // Cancellation has to keep travelling up, so it is rethrown; other exceptions end in the
    // common failure below.
    if (error.code() == boost::asio::error::operation_aborted) throw;
  } catch (...) {
  }
  co_return fail(std::string(kGuiLaunchFailed));
}

boost::asio::awaitable<Result<void>> check(core::Core& core) {
  if (session_blocked()) co_return fail(std::string(kSessionInactive));
  const json::Value snapshot = core.native().snapshot();
  co_return co_await core::refresh::check_and_speak(core, snapshot);
}

boost::asio::awaitable<Result<void>> toggle_pause(core::Core& core) {
  bool paused = false;
  bool active = false;
  {
    auto state = core.runtime().lock_anyway();
    // Either sign counts as paused, and paused is tested before active: a paused job is resumed,
    // not paused again. With neither set the gesture succeeds and does nothing.
    paused = state->paused || state->playback.status == "paused";
    active = state->playback.job_id || state->caption_job || state->paused_caption_job;
  }
  if (paused) co_return co_await core::playback::player_action(core, "resume");
  if (active) co_return co_await core::playback::player_action(core, "pause");
  co_return Result<void>{};
}

boost::asio::awaitable<Result<void>> replay_last(core::Core& core) {
  if (session_blocked()) co_return fail(std::string(kSessionInactive));
  {
    auto state = core.runtime().lock_anyway();
    if (state->presence.locked || !state->history.is_unlocked_for_local_shortcut()) {
      co_return fail(std::string(kUnlockHistory));
    }
    if (state->playback.job_id) co_return fail(std::string(kAlreadyPlaying));
  }
  auto latest = co_await core.db().last_completed_job_id();
  if (!latest) co_return fail(latest.error());
  // The Result holds an optional: an error above means the lookup failed, while an empty optional
  // means there is no completed job.
  if (!*latest) co_return fail(std::string(kNothingToReplay));
  co_return co_await core::playback::job_action(core, std::move(**latest), "replay");
}

boost::asio::awaitable<Result<void>> toggle_mute(core::Core& core) {
  // Held until the coroutine ends, so no other holder of this lock can change the settings between
  // reading the mute and writing its opposite.
  auto held = co_await core.configuration_lock().lock();
  const auto muted_until = core.settings().lock_anyway()->muted_until;
  bool muted = false;
  {
    auto state = core.runtime().lock_anyway();
    // A timed mute counts as muted. With muted false and muted_until one minute ahead this is
    // true, so the toggle unmutes; a deadline already past is ignored.
    muted = state->muted || (muted_until && *muted_until > domain::model::now_ms());
  }
  core.request_mute(!muted);
  if (!muted) core.sync_mute_state();
  json::Object patch;
  patch.emplace("muted", !muted);
  // Null drops the deadline in both directions; otherwise a remaining timed mute would outlast an
  // unmute.
  patch.emplace("muted_until", json::Value());
  auto applied = co_await core.apply_settings(json::Value(std::move(patch)), std::nullopt);
  if (!applied) co_return fail(applied.error());
  co_return Result<void>{};
}

boost::asio::awaitable<Result<void>> mute_for(core::Core& core, std::int64_t minutes) {
  auto applied = co_await core.mute_for_minutes(minutes);
  if (!applied) co_return fail(applied.error());
  co_return Result<void>{};
}

boost::asio::awaitable<Result<void>> mute_today(core::Core& core) {
  const std::int64_t end = mute_today_end(domain::model::now_ms(), local_zone());
  core.audio().stop_now();
  json::Object patch;
  // The mute rests on the deadline alone, so it lapses by itself at that moment; a true flag here
  // would have no end.
  patch.emplace("muted", false);
  patch.emplace("muted_until", end);
  auto applied = co_await core.update_settings(json::Value(std::move(patch)));
  if (!applied) co_return fail(applied.error());
  co_return Result<void>{};
}

}  // namespace

boost::asio::awaitable<Result<void>> native_action(SessionHost& host, core::Core& core, int code) {
  switch (code) {
    case kShow:
      co_return co_await show(host, core);
    case kCheck:
      co_return co_await check(core);
    case kTogglePause:
      co_return co_await toggle_pause(core);
    case kSkip:
      co_return co_await core::playback::player_action(core, "skip");
    case kReplayLast:
      co_return co_await replay_last(core);
    case kToggleMute:
      co_return co_await toggle_mute(core);
    case kMute30Minutes:
      co_return co_await mute_for(core, 30);
    case kMuteOneHour:
      co_return co_await mute_for(core, 60);
    case kMuteToday:
      co_return co_await mute_today(core);
    default:
      co_return Result<void>{};
  }
}

boost::asio::awaitable<void> run_native_action(std::shared_ptr<SessionHost> host, std::shared_ptr<core::Core> core,
                                               int code) {
  auto outcome = co_await native_action(*host, *core, code);
  if (outcome) co_return;
  log::warn("NATIVE_ACTION_FAILED category=" + std::string(diagnostics::category(outcome.error().message)));
  // The temporary lock is released at the end of this statement, before the change is announced.
  core->runtime().lock_anyway()->host_errors["action"] = std::string(kActionFailed);
  core->runtime_changed();
}

// At 22:30 local time the result is normally 1.5 hours ahead, at the start of the next date. If a
// conversion fails, the fallback gives 06:30 instead, so the caller gets a later moment in either
// case.
std::int64_t mute_today_end(std::int64_t now_ms, const timefmt::Zone& zone) {
  const std::int64_t fallback = now_ms + kEightHoursMs;
  auto local = timefmt::to_local(zone, now_ms);
  if (!local) return fallback;
  auto tomorrow = timefmt::add_days(local->local.date, 1);
  if (!tomorrow) return fallback;
  auto instants = timefmt::from_local(zone, timefmt::CivilDateTime{.date = *tomorrow});
  if (!instants || instants->kind == timefmt::LocalTimeKind::nonexistent) return fallback;
  return instants->earlier > now_ms ? instants->earlier : fallback;
}

timefmt::Zone local_zone() {
  if (const char* tz = std::getenv("TZ"); tz != nullptr && *tz != '\0') {
    std::string_view name = tz;
    // POSIX allows a leading colon, so ":Europe/Berlin" is looked up as "Europe/Berlin". An
    // unknown name falls through to the symlink.
    if (name.front() == ':') name.remove_prefix(1);
    if (auto named = timefmt::zone(name)) return *named;
  }
  std::error_code error;
  const std::string target = std::filesystem::read_symlink("/etc/localtime", error).string();
  if (const auto at = target.find("zoneinfo/"); !error && at != std::string::npos) {
    // The marker is 9 characters long: in "/usr/share/zoneinfo/Asia/Tokyo" it starts at 11, so the
    // name begins at 20 and reads "Asia/Tokyo".
    if (auto linked = timefmt::zone(std::string_view(target).substr(at + 9))) return *linked;
  }
  return *timefmt::zone("UTC");
}

}  // namespace tovu::app::host
