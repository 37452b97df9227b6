/*
 * Connects the native session's main-thread callbacks to work on the task runtime. start queues a
 * main-thread job that fills a process-wide weak slot, installs the callbacks and then raises the
 * ready flag, which ready waits for. A native action finds its host through that slot, and quit
 * spawns the quit task on the runtime that start stored. The core and event pointers are shared
 * between threads, so callers copy them under core_mutex_ and use the copies after releasing it.
 */
#include "app/host/session_host.h"

#include "app/events.h"

#include <unistd.h>

#include <utility>

#include "TovuNative/session.h"
#include "app/host/caption_action.h"
#include "app/core/core.h"
#include "app/host/native_actions.h"
#include "app/host/screen_lock.h"
#include "app/shortcuts/shortcuts.h"
#include "base/log.h"
#include "platform/native/session_state.h"
#include "platform/tray/tray.h"

namespace tovu::app::host {
namespace {

// The process-wide host slot: a weak reference, filled by the first
// registration and kept until the process ends.
struct HostSlot {
  std::mutex mutex;
  bool filled = false;
  std::weak_ptr<SessionHost> host;
};

HostSlot& host_slot() {
  // Never deleted, so an action that arrives during static destruction still finds a live mutex.
  static HostSlot* slot = new HostSlot();
  return *slot;
}

void fill_slot(const std::shared_ptr<SessionHost>& host) {
  HostSlot& slot = host_slot();
  std::lock_guard lock(slot.mutex);
  // The flag is kept apart from the pointer because an expired pointer looks like an empty one: a
  // second host never takes the slot, even after the first is gone.
  if (slot.filled) return;
  slot.filled = true;
  slot.host = host;
}

std::shared_ptr<SessionHost> slot_host() {
  HostSlot& slot = host_slot();
  std::lock_guard lock(slot.mutex);
  // Gives null once the host is destroyed, and on_action then drops the code; otherwise the result
  // keeps the host alive through the call.
  return slot.host.lock();
}

void on_action(std::int32_t code) {
  if (auto host = slot_host()) host->on_session_action(code);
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
  // Ownership crosses the void* context as a raw pointer and is taken back by the unique_ptr in
  // the job. shared_from_this needs a host already owned by a shared_ptr.
  auto* job = new Registration{this, shared_from_this()};
  tovu_session_dispatch(
      [](void* context) {
        std::unique_ptr<Registration> registration(static_cast<Registration*>(context));
        // Filled before the action callback is installed, so the first action already finds the
        // host.
        fill_slot(registration->keep);
        tovu_session_set_actions(&on_action);
        install_caption_callback(registration->keep);
        // Stored before the notify: a waiter woken first would read false and sleep again.
        registration->host->session_ready_.store(true, std::memory_order_release);
        registration->host->ready_signal_.notify();
      },
      job);
}

boost::asio::awaitable<void> SessionHost::ready() const {
  // The version is read before the flag: a registration that lands between
  // the two then has moved it past `seen`, and the wait returns at once.
  for (;;) {
    const std::uint64_t seen = ready_signal_.version();
    if (session_ready()) co_return;
    co_await ready_signal_.wait_changed(seen);
  }
}

bool SessionHost::session_locked() const {
  const json::Value snapshot = session_probe_ ? session_probe_() : platform::native::snapshot();
  return !screen_unlocked(snapshot);
}

json::Value SessionHost::status() const {
  json::Value status = json::Value::object();
  status["installed"] = spec_.installed;
  status["native_shell_enabled"] = native_shell_enabled_;
  status["parent_pid"] = static_cast<std::int64_t>(::getppid());
  status["pid"] = static_cast<std::int64_t>(::getpid());
  status["session_ready"] = session_ready();
  status["shortcuts_ready"] = shortcuts_ready();
  status["tray_ready"] = tray_ready();
  return status;
}

void SessionHost::on_session_action(int code) {
  // Reopening the application (code 1) opens the GUI; every other code is
  // a termination request.
  dispatch_native_action(code == 1 ? kShow : kQuitTermination);
}

void SessionHost::quit(int code) {
  // The exchange lets a single call through, so two termination requests spawn one quit task.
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
        // The job captures nothing, so it runs even if the host is gone by then.
        clear_caption_callback();
        tovu_session_set_actions(nullptr);
        // The shortcut manager first, then the status item.
        shortcuts::stop();
        platform::tray::release();
      },
      nullptr);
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
  // Called outside the lock, since core_mutex_ is not recursive and a call back into the host
  // would deadlock. Before attach_events the change is dropped.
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
