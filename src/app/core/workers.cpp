#include "app/core/workers.h"

#include <mutex>

#include "TovuNative/session.h"

#include "app/automation/automation.h"
#include "app/core/core.h"
#include "app/core/playback/player.h"
#include "app/live_sms/live_sms.h"
#include "app/scheduler/calendar/tick.h"
#include "app/scheduler/delivery/task.h"
#include "app/scheduler/mail/worker.h"
#include "app/scheduler/notifications/worker.h"
#include "app/scheduler/presence/worker.h"
#include "app/scheduler/retention.h"
#include "app/scheduler/summary/worker.h"
#include "app/scheduler/translation/worker.h"

namespace tovu::app::core {

namespace {

struct CallbackSlot {
  std::mutex mutex;
  bool set = false;
  std::weak_ptr<Core> core;
};

CallbackSlot& callback_slot() {
  static CallbackSlot* slot = new CallbackSlot();  // lives to the end: callbacks may come late
  return *slot;
}

std::shared_ptr<Core> callback_core() {
  auto& slot = callback_slot();
  std::lock_guard lock(slot.mutex);
  return slot.core.lock();
}

}  // namespace

std::vector<::tovu::runtime::TaskHandle> spawn_workers(std::shared_ptr<Core> core) {
  std::vector<::tovu::runtime::TaskHandle> handles;
  // One line per worker, in start order; each task keeps its own reference.
  // The workers of the other subsystems join this list as they come.
  // Each runs among the core's background tasks, which the core's stop ends.
  handles.push_back(scheduler::presence::start_task(core));
  handles.push_back(scheduler::calendar::start_task(core));
  handles.push_back(scheduler::delivery::start_task(core));
  handles.push_back(scheduler::summary::start_task(core));
  handles.push_back(scheduler::translation::start_task(core));
  handles.push_back(scheduler::notifications::start_task(core));
  handles.push_back(scheduler::start_retention_task(core));
  handles.push_back(live_sms::start_task(core));
  handles.push_back(automation::start_task(core));
  handles.push_back(scheduler::mail::start_task(core));
  return handles;
}

boost::asio::awaitable<void> lock_screen_task(std::shared_ptr<Core> core) {
  {
    auto state = core->runtime().lock_anyway();
    state->presence.locked = true;
    runtime::invalidate(*state, "locked", "电脑已锁屏或休眠");
    state->history.lock();
    state->last_camera_check.reset();
  }
  if (const auto& interrupt = core->settings_hooks().interrupt_playback) {
    (void)interrupt(kLockedInterruption);
  } else {
    (void)co_await playback::interrupt_playback(*core, std::string(kLockedInterruption));
  }
  (void)co_await core->db().set_backlog_pending();
  core->runtime_changed();
}

void install_native_callbacks(const std::shared_ptr<Core>& core) {
  auto& slot = callback_slot();
  std::lock_guard lock(slot.mutex);
  if (slot.set) return;
  slot.set = true;
  slot.core = core;
  tovu_set_block_callback(&on_screen_locked);
  tovu_set_activity_callback(&on_input_activity);
}

void on_screen_locked() {
  auto core = callback_core();
  if (!core) return;
  core->audio().stop_now();
  app::tasks::BackgroundTasks tasks = core->tasks();  // copies share the core's set
  (void)tasks.spawn(lock_screen_task(core), "lock-screen");
}

void on_input_activity() {
  if (auto core = callback_core()) core->activity().notify();
}

}  // namespace tovu::app::core
