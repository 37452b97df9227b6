// Check and speak now: one routine serves the control action and the
// native menu's Check. It starts a refresh of every enabled source, marks
// the unspoken backlog for the return briefing and wakes the workers; the
// source workers end the refresh through Core::finish_activity.
//
//   auto started = co_await refresh::check_and_speak(core, native_snapshot);
#ifndef TOVU_APP_CORE_REFRESH_H_
#define TOVU_APP_CORE_REFRESH_H_

#include <boost/asio/awaitable.hpp>

#include <string_view>

#include "base/error.h"
#include "base/json/value.h"

namespace tovu::app::core {
class Core;
}  // namespace tovu::app::core

namespace tovu::app::core::refresh {

inline constexpr std::string_view kUnlockComputer = "请先解锁电脑";
inline constexpr std::string_view kWebhookChecked = "已检查接收队列，等待应用推送";
inline constexpr std::string_view kNotificationsOff = "通知采集未开启";

// `session` is the native session snapshot: anything but an object whose
// "locked" is false refuses with kUnlockComputer. A refresh already
// running is left as it is.
boost::asio::awaitable<Result<void>> check_and_speak(Core& core, const json::Value& session);

}  // namespace tovu::app::core::refresh

#endif  // TOVU_APP_CORE_REFRESH_H_
