// The native session host: the service's side of the desktop session. It
// registers the session action callback on the main thread (from then on a
// termination request, SIGTERM or SIGINT included, stops the service in
// order), reports its state for the health report, and runs the native
// teardown at the stop.
//
// The status item, shortcuts, captions and the session task come with the
// desktop integration; until then the host reports them as not ready.
#ifndef TOVU_APP_HOST_SESSION_HOST_H_
#define TOVU_APP_HOST_SESSION_HOST_H_

#include <boost/asio/awaitable.hpp>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "base/json/value.h"
#include "app/shutdown.h"
#include "base/runtime/change_signal.h"
#include "base/runtime/runtime.h"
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

  // Queues the main-thread registration (the process-wide host slot, the
  // session action callback) and marks the session ready after it.
  void start(runtime::Runtime& runtime);
  bool session_ready() const { return session_ready_.load(std::memory_order_acquire); }
  // Returns once the main-thread registration has run.
  boost::asio::awaitable<void> ready() const;

  // native_shell_enabled, session_ready, tray_ready, shortcuts_ready and
  // installed.
  json::Value status() const;

  // Gives the host the control event stream it announces changes on.
  void attach_events(std::shared_ptr<app::events::Events> events);
  // The core changed: "workspace" (stored data, settings) or "runtime" is
  // published on the event stream.
  void changed();
  void runtime_changed();

  // Called on the main thread with the native session's action code.
  void on_session_action(int code);

  // Stops the core and raises the shutdown signal, on the task runtime.
  void quit(int code);

  // Queues the native teardown on the main thread (clears the callbacks).
  void shutdown_native_ui();

  const platform::launch::LaunchSpec& spec() const { return spec_; }

  // Whether the desktop session is locked or otherwise not the user's
  // active one (the native session's report; not locked without one).
  bool session_locked() const;
  // Replaces the native report (set before the host is shared; for tests).
  void set_session_probe(std::function<bool()> probe) { session_probe_ = std::move(probe); }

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
  std::function<bool()> session_probe_;
  std::function<bool()> focus_probe_;
};

}  // namespace tovu::app::host

#endif  // TOVU_APP_HOST_SESSION_HOST_H_
