// The GUI's one client of the background service: the shared "gui"
// connection every command uses, the window state it reports by heartbeat,
// the change-event loop that tells the page to reload, and the request path
// that keys writes and supplies revisions.
//
//   auto client = app::gui_client::GuiClient::create(runtime, data_dir, {.connect = connector});
//   client->start(shell);                          // heartbeats and change events
//   auto snapshot = co_await client->request("get_snapshot", json::Value::object());
//
// The shell (window, page events, exit request) is reached only through
// `Shell`, so the client runs without a display. Failures are single texts
// the page shows as they are.
#ifndef TOVU_APP_GUI_CLIENT_GUI_CLIENT_H_
#define TOVU_APP_GUI_CLIENT_GUI_CLIENT_H_

#include <boost/asio/awaitable.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "app/gui_client/connection.h"
#include "base/error.h"
#include "base/json/value.h"
#include "base/runtime/async_lock.h"
#include "base/runtime/change_signal.h"
#include "base/runtime/runtime.h"

namespace tovu::app::gui_client {

struct WindowState {
  bool visible = false;
  bool focused = false;
  bool minimized = false;
  bool operator==(const WindowState&) const = default;
  bool shown() const { return visible && !minimized; }
};

// The window shell as the client and the quit path see it. Calls come from
// any runtime worker; the shell carries them to its main thread.
class Shell {
 public:
  virtual ~Shell() = default;
  // Sends a page event to every listener of the page.
  virtual void emit(std::string_view event, json::Value payload) = 0;
  // The main window's state (failed queries: not visible, not focused,
  // minimized), or nothing when there is no window.
  virtual std::optional<WindowState> window_state() = 0;
  virtual void show_and_focus() = 0;
  // Asks the application to exit with `code` (the exit path may hold it).
  virtual void request_exit(int code) = 0;
};

inline constexpr std::string_view kSubscriptionUnavailable =
    "Service subscription unavailable; start the background service explicitly";

struct Options {
  Connector connect;
  std::chrono::steady_clock::duration heartbeat_interval = std::chrono::seconds(5);
  std::chrono::steady_clock::duration reconnect_pause = std::chrono::seconds(1);
  std::chrono::steady_clock::duration subscription_wait = std::chrono::seconds(3);
};

class GuiClient : public std::enable_shared_from_this<GuiClient> {
 public:
  static std::shared_ptr<GuiClient> create(runtime::Runtime& runtime, std::filesystem::path data_dir,
                                           Options options);
  GuiClient(runtime::Runtime& runtime, std::filesystem::path data_dir, Options options);
  ~GuiClient();

  // Starts the heartbeat loop and the change-event loop; `stop` ends them.
  void start(std::shared_ptr<Shell> shell);
  void stop();

  // Records the window; with a shell, tells the page when the shown state
  // changed. True when any of the three values changed.
  bool observe_window(WindowState state, Shell* shell);
  bool window_shown() const;

  // The open "gui" connection, made (authenticated and with its first
  // heartbeat) when there is none; concurrent callers share one attempt.
  boost::asio::awaitable<Result<std::shared_ptr<Connection>>> connected_client();
  // Sends the hidden-window heartbeat owed since the window was last hidden.
  boost::asio::awaitable<Result<void>> flush_hidden_heartbeat(Connection& connection);
  boost::asio::awaitable<Result<void>> heartbeat();
  // Whether the service answers ("settings.get" on the gui connection).
  boost::asio::awaitable<Result<void>> ensure_service();

  // One service call of a command: the answer's value or one text.
  boost::asio::awaitable<Result<json::Value>> request(std::string method, json::Value params,
                                                      std::optional<std::uint64_t> expected_revision = std::nullopt);

  const std::filesystem::path& data_dir() const { return data_dir_; }
  // Set when the next exit request is let through.
  std::atomic<bool>& exit_allowed() { return exit_allowed_; }
  bool subscribed() const { return subscribed_.load(std::memory_order_acquire); }
  std::optional<std::uint64_t> cached_settings_revision() const;
  bool has_preview() const;

 private:
  struct PreviewSession {
    std::string session_id;
    std::string capability;
    std::shared_ptr<Connection> owner;
    std::shared_ptr<Connection> connection;
  };

  boost::asio::awaitable<void> heartbeat_loop(std::shared_ptr<Shell> shell);
  boost::asio::awaitable<void> event_loop(std::shared_ptr<Shell> shell);
  boost::asio::awaitable<Result<void>> follow_events(Shell& shell);
  boost::asio::awaitable<Result<json::Value>> send_heartbeat(Connection& connection, WindowState state);
  boost::asio::awaitable<bool> wait_for_subscription();
  boost::asio::awaitable<Result<json::Value>> start_preview(const std::shared_ptr<Connection>& gui,
                                                            json::Value answer);
  boost::asio::awaitable<Result<json::Value>> preview_frame(const std::shared_ptr<Connection>& gui,
                                                            const json::Value& params);
  boost::asio::awaitable<void> stop_preview_quietly(const std::shared_ptr<Connection>& gui,
                                                    std::string session_id);
  WindowState window() const;
  void clear_preview();
  void set_settings_revision(std::optional<std::uint64_t> revision);

  runtime::Runtime& runtime_;
  const std::filesystem::path data_dir_;
  const Options options_;

  runtime::AsyncMutex connection_lock_;
  std::shared_ptr<Connection> connection_;  // guarded by connection_lock_

  mutable std::mutex preview_mutex_;
  std::optional<PreviewSession> preview_;

  mutable std::mutex revision_mutex_;
  std::optional<std::uint64_t> settings_revision_;

  mutable std::mutex keys_mutex_;
  std::map<std::string, std::string, std::less<>> request_keys_;  // fingerprint -> request key

  mutable std::mutex window_mutex_;
  WindowState window_;

  runtime::AsyncMutex heartbeat_lock_;
  runtime::ChangeSignal subscription_ready_;
  std::atomic<bool> exit_allowed_{false};
  std::atomic<bool> hidden_pending_{false};
  std::atomic<bool> subscribed_{false};

  std::mutex tasks_mutex_;
  std::vector<runtime::TaskHandle> tasks_;
};

}  // namespace tovu::app::gui_client

#endif  // TOVU_APP_GUI_CLIENT_GUI_CLIENT_H_
