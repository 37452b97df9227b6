/*
 * Holds back an exit until the service has stopped. The client's `exit_allowed` flag links the
 * steps: quit_task sets it after a confirmed stop and asks the shell to exit again, and that
 * second request passes.
 */
#include "desktop/quit.h"

#include <string>

#include "base/log.h"

namespace tovu::desktop {

bool on_exit_request(const std::shared_ptr<Quit>& quit) {
  if (quit->client->exit_allowed().load(std::memory_order_acquire)) return true;
  // The exchange lets only one of several requests start the task.
  if (!quit->quit_in_progress.exchange(true, std::memory_order_acq_rel)) {
    quit->runtime.spawn(quit_task(quit), "quit");
  }
  return false;
}

boost::asio::awaitable<void> quit_task(std::shared_ptr<Quit> quit) {
  auto stopped = co_await control::lifecycle::stop(quit->client->data_dir(), quit->stop_options);
  if (stopped) {
    // Set before request_exit, or the new request would be held back too.
    quit->client->exit_allowed().store(true, std::memory_order_release);
    quit->shell->request_exit(0);
    co_return;
  }
  // Cleared so that a later exit request can try again.
  quit->quit_in_progress.store(false, std::memory_order_release);
  quit->dock->window_open.store(true, std::memory_order_release);
  apply_dock_visibility(quit->dock, quit->runtime);
  quit->shell->show_and_focus();
  quit->shell->emit("tovu:quit-failed", json::Value(stopped.error().message));
}

bool on_final_exit(Quit& quit) {
  if (quit.client->exit_allowed().load(std::memory_order_acquire)) return true;
  auto stopped = runtime::block_on(quit.runtime,
                                   control::lifecycle::stop(quit.client->data_dir(), quit.termination_options));
  if (stopped) return true;
  log::error("tovu_desktop_lib::desktop: " + std::string(kTerminationStopFailed));
  return false;
}

}  // namespace tovu::desktop
