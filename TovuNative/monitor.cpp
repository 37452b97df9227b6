#include "TovuNative/monitor.h"

#include <algorithm>
#include <utility>

#include "TovuNative/desktop.h"
#include "TovuNative/main_queue.h"
#include "TovuNative/session.h"
#include "TovuNative/testing.h"

namespace tovu::native {

namespace {

SessionState& record() {
  static SessionState* instance = new SessionState();  // never destroyed
  return *instance;
}

// Main thread only.
tovu_block_fn block_callback = nullptr;
std::vector<tovu_activity_fn> activity_callbacks;
BlockHooks hooks;

void run_hook(const std::function<void()>& hook) {
  if (!hook) return;
  try {
    hook();
  } catch (...) {
  }
}

void notify_activity() {
  const std::vector<tovu_activity_fn> callbacks = activity_callbacks;
  for (tovu_activity_fn callback : callbacks) {
    if (callback != nullptr) callback();
  }
}

bool holds(const std::vector<std::string>& titles, std::string_view a, std::string_view b) {
  return std::find(titles.begin(), titles.end(), a) != titles.end() &&
         std::find(titles.begin(), titles.end(), b) != titles.end();
}

}  // namespace

std::mutex& state_lock() {
  static std::mutex* lock = new std::mutex();  // never destroyed
  return *lock;
}

SessionState& state_locked() { return record(); }

SessionState session_state() {
  std::lock_guard lock(state_lock());
  return record();
}

bool blocked_locked() {
  const SessionState& state = record();
  if (state.screen_locked || state.system_sleeping || state.screens_asleep) return true;
  return desktop().session_blocked_by_system();
}

void set_flag(bool SessionState::*flag, bool value, bool block) {
  {
    std::lock_guard lock(state_lock());
    record().*flag = value;
  }
  if (block) block_session_ui();
}

void clear_and_reread(bool SessionState::*flag) {
  std::lock_guard lock(state_lock());
  record().*flag = false;
  record().screen_locked = desktop().session_blocked_by_system();
}

void block_session_ui() {
  run_hook(hooks.close_code_panel);
  run_hook(hooks.hide_caption);
  run_hook(hooks.stop_camera);
  if (block_callback != nullptr) block_callback();
}

void set_block_hooks(BlockHooks replacement) { hooks = std::move(replacement); }

void report_client_active(bool active) {
  {
    std::lock_guard lock(state_lock());
    record().client_active = active;
  }
  notify_activity();
}

void report_menu_opened(const std::vector<std::string>& titles) {
  if (holds(titles, "打开 TOVU", "退出应用") || holds(titles, "Open TOVU", "Quit TOVU")) notify_activity();
}

void record_input(std::int64_t pid, bool synthetic) {
  std::lock_guard lock(state_lock());
  record().input_source_pid = pid;
  record().input_is_synthetic = synthetic;
}

namespace testing {

void reset_session() {
  {
    std::lock_guard lock(state_lock());
    record() = SessionState{};
  }
  block_callback = nullptr;
  activity_callbacks.clear();
  hooks = BlockHooks{};
}

}  // namespace testing

}  // namespace tovu::native

extern "C" {

void tovu_native_initialize(void) {
  try {
    using namespace tovu::native;
    {
      std::lock_guard lock(state_lock());
      if (record().monitoring_started) return;
      record().monitoring_started = true;
      record().screen_locked = desktop().session_blocked_by_system();
    }
    post_main([] {
      desktop().start_observers();
      desktop().refresh_input();
    });
  } catch (...) {
  }
}

void tovu_set_block_callback(tovu_block_fn callback) {
  try {
    tovu::native::post_main([callback] {
      using namespace tovu::native;
      block_callback = callback;
      bool blocked = false;
      {
        std::lock_guard lock(state_lock());
        const SessionState& state = record();
        blocked = state.screen_locked || state.system_sleeping || state.screens_asleep;
      }
      if (!blocked) blocked = desktop().session_blocked_by_system();
      if (blocked) block_session_ui();
    });
  } catch (...) {
  }
}

void tovu_set_activity_callback(tovu_activity_fn callback) {
  try {
    tovu::native::post_main([callback] { tovu::native::activity_callbacks.push_back(callback); });
  } catch (...) {
  }
}

int32_t tovu_user_session_blocked(void) {
  try {
    using namespace tovu::native;
    if (desktop().session_blocked_by_system()) return 1;
    std::lock_guard lock(state_lock());
    const SessionState& state = record();
    return state.screen_locked || state.system_sleeping || state.screens_asleep ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

}  // extern "C"
