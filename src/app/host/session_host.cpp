#include "app/host/session_host.h"

#include "app/events.h"

#include <utility>

#include "TovuNative/session.h"
#include "app/host/caption_action.h"
#include "app/core/core.h"
#include "base/log.h"

namespace tovu::app::host {
namespace {

// The process-wide host slot: a non-owning reference, read on the main
// thread only.
SessionHost* host_slot = nullptr;

void on_action(std::int32_t code) {
  if (host_slot != nullptr) host_slot->on_session_action(code);
}

struct Registration {
  SessionHost* host;
  std::shared_ptr<SessionHost> keep;  // the host outlives the queued job
};

}  // namespace

SessionHost::SessionHost(platform::launch::LaunchSpec spec, app::ShutdownSender shutdown,
                         bool native_shell_enabled)
    : spec_(std::move(spec)), shutdown_(std::move(shutdown)), native_shell_enabled_(native_shell_enabled) {}

void SessionHost::attach_core(std::weak_ptr<core::Core> core) {
  std::lock_guard lock(core_mutex_);
  core_ = std::move(core);
}

void SessionHost::start(runtime::Runtime& runtime) {
  runtime_ = &runtime;
  auto* job = new Registration{this, shared_from_this()};
  tovu_session_dispatch(
      [](void* context) {
        std::unique_ptr<Registration> registration(static_cast<Registration*>(context));
        host_slot = registration->host;
        tovu_session_set_actions(&on_action);
        install_caption_callback(registration->keep);
        registration->host->session_ready_.store(true, std::memory_order_release);
        registration->host->ready_signal_.notify();
      },
      job);
}

boost::asio::awaitable<void> SessionHost::ready() const {
  while (!session_ready()) co_await ready_signal_.wait_changed(ready_signal_.version());
}

bool SessionHost::session_locked() const {
  if (session_probe_) return session_probe_();
  return tovu_user_session_blocked() != 0;
}

json::Value SessionHost::status() const {
  json::Value status = json::Value::object();
  status["installed"] = spec_.installed;
  status["native_shell_enabled"] = native_shell_enabled_;
  status["session_ready"] = session_ready();
  status["shortcuts_ready"] = false;
  status["tray_ready"] = false;
  return status;
}

void SessionHost::on_session_action(int code) {
  // Reopening the application (code 1) would open the GUI; every other code
  // asks the service to quit.
  if (code == 1) return;
  quit(code >= 9 ? code : kQuitTermination);
}

void SessionHost::quit(int code) {
  if (quitting_.exchange(true) || runtime_ == nullptr) return;
  std::shared_ptr<core::Core> core;
  std::shared_ptr<app::events::Events> events;
  {
    std::lock_guard lock(core_mutex_);
    core = core_.lock();
    events = events_;
  }
  runtime_->spawn(app::events::quit_task(std::move(events), std::move(core), shutdown_, code), "quit");
}

void SessionHost::shutdown_native_ui() {
  tovu_session_dispatch(
      [](void*) {
        clear_caption_callback();
        tovu_session_set_actions(nullptr);
        host_slot = nullptr;
      },
      nullptr);
}

std::shared_ptr<core::Core> SessionHost::attached_core() {
  std::lock_guard lock(core_mutex_);
  return core_.lock();
}

void SessionHost::attach_events(std::shared_ptr<app::events::Events> events) {
  std::lock_guard lock(core_mutex_);
  events_ = std::move(events);
}

void SessionHost::changed() {
  std::shared_ptr<app::events::Events> events;
  {
    std::lock_guard lock(core_mutex_);
    events = events_;
  }
  if (events) events->invalidate("workspace");
}

void SessionHost::runtime_changed() {
  std::shared_ptr<app::events::Events> events;
  {
    std::lock_guard lock(core_mutex_);
    events = events_;
  }
  if (events) events->invalidate("runtime");
}

}  // namespace tovu::app::host
