// The native actions: every gesture of the desktop shell (a menu entry, a
// click on the status item, a global shortcut, the session's reopen
// request) is one action code, carried out by one task on the task runtime.
// A failure is not shown in a dialog: it is logged (its category only),
// recorded as the runtime's host error "action" and announced as a runtime
// change.
//
//   core->tasks().spawn(host::run_native_action(host, core, host::kCheck), "native-action");
#ifndef TOVU_APP_HOST_NATIVE_ACTIONS_H_
#define TOVU_APP_HOST_NATIVE_ACTIONS_H_

#include <boost/asio/awaitable.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "base/error.h"
#include "base/time/zone.h"

namespace tovu::app::core {
class Core;
}  // namespace tovu::app::core

namespace tovu::app::host {

class SessionHost;

inline constexpr int kShow = 0;
inline constexpr int kCheck = 1;
inline constexpr int kTogglePause = 2;
inline constexpr int kSkip = 3;
inline constexpr int kReplayLast = 4;
inline constexpr int kToggleMute = 5;
inline constexpr int kMute30Minutes = 6;
inline constexpr int kMuteOneHour = 7;
inline constexpr int kMuteToday = 8;
inline constexpr int kQuit = 9;
// (kQuitTermination, 10, is in session_host.h.)

// The action of each global shortcut, by the shortcut's index
// (check_and_speak, toggle_mute, toggle_pause, skip_current, replay_last).
inline constexpr std::array<int, 5> kShortcutActions = {kCheck, kToggleMute, kTogglePause, kSkip, kReplayLast};

inline constexpr std::string_view kGuiLaunchFailed = "GUI launch task failed";
inline constexpr std::string_view kSessionInactive = "User session is inactive";
inline constexpr std::string_view kUnlockHistory = "请先解锁历史消息";
inline constexpr std::string_view kAlreadyPlaying = "已有内容正在播放，请先暂停或结束";
inline constexpr std::string_view kNothingToReplay = "暂无可重听的播报记录";
inline constexpr std::string_view kActionFailed = "Native action could not complete; inspect its configuration";

// The outcome of one action (codes 0 to 8; others do nothing).
boost::asio::awaitable<Result<void>> native_action(SessionHost& host, core::Core& core, int code);
// Carries out one action and reports its failure.
boost::asio::awaitable<void> run_native_action(std::shared_ptr<SessionHost> host, std::shared_ptr<core::Core> core,
                                               int code);

// The end of "mute until the end of today": the coming local midnight
// (the earlier instant when it repeats), or now plus 8 hours when the
// clocks skip it or it is not later than now.
std::int64_t mute_today_end(std::int64_t now_ms, const timefmt::Zone& zone);
// The machine's zone: TZ when it names one, else /etc/localtime's, else UTC.
timefmt::Zone local_zone();

}  // namespace tovu::app::host

#endif  // TOVU_APP_HOST_NATIVE_ACTIONS_H_
