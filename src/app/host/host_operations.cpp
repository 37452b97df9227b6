// The session host's operations for the desktop shell: main-thread
// dispatch, the gesture dispatcher, the blocking launcher and login-item
// calls, and the shortcut replacement with its 3-second rendezvous.
#include <chrono>
#include <utility>

#include "TovuNative/main_queue.h"
#include "TovuNative/session.h"
#include "app/core/core.h"
#include "app/events.h"
#include "app/host/native_actions.h"
#include "app/host/session_host.h"
#include "app/shortcuts/shortcuts.h"
#include "base/log.h"
#include "base/runtime/oneshot.h"
#include "platform/launch/launch.h"
#include "platform/native/session_state.h"
#include "platform/supervisor_managed.h"

namespace tovu::app::host {
namespace {

constexpr auto kShortcutWait = std::chrono::seconds(3);

using Job = std::move_only_function<void()>;

void run_dispatched_job(void* context) {
  std::unique_ptr<Job> job(static_cast<Job*>(context));
  if (*job) (*job)();
}

using ShortcutReply = runtime::OneShotSender<Result<void>>;

// On the main thread: the replacement, and when the waiting side has given
// up, the previous bindings put back, as it reported them retained.
void apply_shortcuts_on_main(ShortcutReply reply, const std::vector<shortcuts::Binding>& bindings) {
  auto previous = shortcuts::apply(bindings);
  Result<void> answer;
  if (!previous) answer = fail(previous.error());
  if (reply.send(std::move(answer)) || !previous) return;
  if (!shortcuts::apply(*previous)) log::error("SHORTCUT_COMPENSATION_FAILED; detail=redacted");
}

}  // namespace

std::shared_ptr<core::Core> SessionHost::attached_core() {
  std::lock_guard lock(core_mutex_);
  return core_.lock();
}

Result<void> SessionHost::dispatch(std::move_only_function<void()> job) {
  tovu_session_dispatch(&run_dispatched_job, new Job(std::move(job)));
  return {};
}

void SessionHost::dispatch_native_action(int code) {
  auto core = attached_core();
  if (!core || core->shutting_down()) return;
  if (code < kQuit) {
    app::tasks::BackgroundTasks tasks = core->tasks();  // copies share the core's set
    (void)tasks.spawn(run_native_action(shared_from_this(), std::move(core), code), "native-action");
    return;
  }
  quit(code);
}

Result<void> SessionHost::open_gui() { return platform::launch::open_gui(spec_, platform::native::gui_opener()); }

Result<void> SessionHost::set_autostart(bool enabled) {
  return platform::supervisor_managed::install_login_item(spec_, enabled);
}

Result<void> SessionHost::replace_shortcuts(const domain::model::settings::ShortcutSettings& settings) {
  if (!native_shell_enabled_) return fail(std::string(kShellDisabled));
  auto bindings = shortcuts::validate(settings);
  if (!bindings) return fail(bindings.error());
  if (native::on_main_thread()) {
    auto previous = shortcuts::apply(*bindings);
    if (!previous) return fail(previous.error());
    set_shortcuts_ready(true);
    return {};
  }
  auto [reply, answer] = runtime::make_oneshot<Result<void>>();
  (void)dispatch([reply = std::move(reply), bindings = std::move(*bindings)]() mutable {
    apply_shortcuts_on_main(std::move(reply), bindings);
  });
  auto outcome = answer.receive_blocking_for(kShortcutWait);
  if (!outcome) return fail(std::string(kShortcutTimeout));
  if (!*outcome) return fail(outcome->error());
  set_shortcuts_ready(true);
  return {};
}

}  // namespace tovu::app::host
