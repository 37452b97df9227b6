// The session task of the desktop shell: it shows the status item and
// registers the global shortcuts on the main thread, then keeps the item
// current (once a second, and at every wake-up of the core's session
// signal) until the core stops. It never touches the item itself; it only
// queues main-thread work, in order, without waiting.
//
//   core->tasks().spawn(host::session_task(core, host), "session");   // native shell on
#ifndef TOVU_APP_HOST_SESSION_TASK_H_
#define TOVU_APP_HOST_SESSION_TASK_H_

#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/core/runtime_state.h"
#include "domain/model/settings/settings.h"
#include "platform/tray/tray.h"
#include "storage/db/queries/counts.h"

namespace tovu::app::core {
class Core;
}  // namespace tovu::app::core

namespace tovu::app::host {

class SessionHost;

inline constexpr std::string_view kTrayUnavailable = "Status icon unavailable";
inline constexpr std::string_view kShortcutsUnavailable = "Native shortcuts unavailable";

boost::asio::awaitable<void> session_task(std::shared_ptr<core::Core> core, std::shared_ptr<SessionHost> host);

// The displayed state for the settings and the runtime (read under its
// lock by the caller) at `now_ms`.
platform::tray::TrayState tray_state(const domain::model::settings::Settings& settings,
                                     const core::runtime::Runtime& runtime,
                                     const storage::db::queries::MessageCounts& counts, std::int64_t now_ms);

// Main thread: creates the status item and registers the shortcuts, then
// reports the failures to the core, when it still lives.
void start_native_ui(std::string language, domain::model::settings::ShortcutSettings shortcuts,
                     std::weak_ptr<SessionHost> weak, std::shared_ptr<SessionHost> host);
// Records the start's failures in the runtime state and announces a
// runtime change (also without failures).
boost::asio::awaitable<void> report_native_ui(std::optional<std::string> tray_error,
                                              std::optional<std::string> shortcut_error,
                                              std::shared_ptr<core::Core> core);
// Main thread: shows the state when the item exists.
void apply_tray_update(const platform::tray::TrayState& state, SessionHost& host);

}  // namespace tovu::app::host

#endif  // TOVU_APP_HOST_SESSION_TASK_H_
