// The native session host: the service's side of the desktop session. It
// registers the session action callback on the main thread (from then on a
// termination request, SIGTERM or SIGINT included, stops the service in
// order), reports its state for the health report, and runs the native
// teardown at the stop.
//
// With the native shell on, the session task (session_task.h) shows the
// status item and registers the global shortcuts; every gesture of them
// becomes a native action code (native_actions.h) run on the task runtime.
#ifndef TOVU_APP_HOST_SESSION_HOST_H_
#define TOVU_APP_HOST_SESSION_HOST_H_

#include <boost/asio/awaitable.hpp>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

#include "base/error.h"
#include "base/json/value.h"
#include "app/shutdown.h"
#include "base/runtime/change_signal.h"
#include "base/runtime/runtime.h"
#include "domain/model/settings/shortcuts.h"
#include "platform/launch/launch_spec.h"

namespace tovu::app::core {
class Core;
}  // namespace tovu::app::core
namespace tovu::app::events {
class Events;
}  // namespace tovu::app::events

namespace tovu::app::host {

// The action code of a termination request of the session.
inline constexpr int kQuitTermination = 10;

class SessionHost : public std::enable_shared_from_this<SessionHost> {
 public:
  SessionHost(platform::launch::LaunchSpec spec, app::ShutdownSender shutdown,
              bool native_shell_enabled);

  // Keeps a weak reference to the core for the callbacks.
  void attach_core(std::weak_ptr<core::Core> core);
  // The attached core while it lives; none before attach_core or after.
  std::shared_ptr<core::Core> attached_core();

  // Queues the main-thread registration (the process-wide host slot, the
  // session action callback) and marks the session ready after it.
  void start(runtime::Runtime& runtime);
  bool session_ready() const { return session_ready_.load(std::memory_order_acquire); }
  // Returns once the main-thread registration has run.
  boost::asio::awaitable<void> ready() const;

  // pid, parent_pid, native_shell_enabled, session_ready, tray_ready,
  // shortcuts_ready and installed.
  json::Value status() const;

  // Gives the host the control event stream it announces changes on.
  void attach_events(std::shared_ptr<app::events::Events> events);
  // The core changed: "workspace" (stored data, settings) or "runtime" is
  // published on the event stream.
  void changed();
  void runtime_changed();

  // Called on the main thread with the native session's action code: 1
  // (reopen) opens the GUI, every other code terminates.
  void on_session_action(int code);

  // Stops the core and raises the shutdown signal, on the task runtime.
  void quit(int code);

  // Queues the native teardown on the main thread (clears the callbacks).
  void shutdown_native_ui();

  const platform::launch::LaunchSpec& spec() const { return spec_; }

  // Whether the native snapshot reports the session locked: true unless
  // its "locked" is the boolean false.
  bool session_locked() const;
  // Replaces the native snapshot it reads (set before the host is shared;
  // for tests).
  void set_session_probe(std::function<json::Value()> probe) { session_probe_ = std::move(probe); }

  // ---- the desktop shell ----
  bool native_shell_enabled() const { return native_shell_enabled_; }
  bool tray_ready() const { return tray_ready_.load(std::memory_order_acquire); }
  bool shortcuts_ready() const { return shortcuts_ready_.load(std::memory_order_acquire); }
  void set_tray_ready(bool ready) { tray_ready_.store(ready, std::memory_order_release); }
  void set_shortcuts_ready(bool ready) { shortcuts_ready_.store(ready, std::memory_order_release); }

  // Runs `job` once on the main thread, after the jobs submitted before it;
  // never fails.
  Result<void> dispatch(std::move_only_function<void()> job);
  // A gesture's action code (0 to 10, see native_actions.h): codes below 9
  // start the native action in the core's background tasks, 9 and 10 the
  // quit task; nothing once the core is stopping or gone.
  void dispatch_native_action(int code);
  // Blocking; never on a runtime worker. The launcher's and the login
  // item's results unchanged.
  Result<void> open_gui();
  Result<void> set_autostart(bool enabled);
  // Validates the settings and registers their bindings on the main thread;
  // from another thread it waits up to 3 s for the main thread (blocking,
  // never on a runtime worker), and a late main thread then puts the
  // previous bindings back.
  Result<void> replace_shortcuts(const domain::model::settings::ShortcutSettings& settings);

  // Whether one of the service's own windows has the focus, from the GUI
  // leases (false until the service entry gives the host its leases).
  bool main_window_focused() const { return focus_probe_ ? focus_probe_() : false; }
  // Set before the host is shared (the service entry: the leases' focused).
  void set_focus_probe(std::function<bool()> probe) { focus_probe_ = std::move(probe); }

 private:
  const platform::launch::LaunchSpec spec_;
  const app::ShutdownSender shutdown_;
  const bool native_shell_enabled_;
  runtime::Runtime* runtime_ = nullptr;  // set by start
  std::mutex core_mutex_;
  std::weak_ptr<core::Core> core_;  // guarded by core_mutex_
  std::shared_ptr<app::events::Events> events_;  // guarded by core_mutex_
  std::atomic<bool> session_ready_{false};
  std::atomic<bool> quitting_{false};
  runtime::ChangeSignal ready_signal_;
  std::function<json::Value()> session_probe_;
  std::atomic<bool> tray_ready_{false};
  std::atomic<bool> shortcuts_ready_{false};
  std::function<bool()> focus_probe_;
};

inline constexpr std::string_view kShellDisabled = "Native desktop controls are disabled for this fixture";
inline constexpr std::string_view kShortcutTimeout = "Native shortcut update timed out; previous bindings retained";

}  // namespace tovu::app::host

#endif  // TOVU_APP_HOST_SESSION_HOST_H_
