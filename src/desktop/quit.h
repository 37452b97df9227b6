// Quitting the GUI quits the application: the service is asked to stop and
// the GUI leaves only once the data directory's instance lock is free. A
// failed quit brings the window back and tells the page ("tovu:quit-failed").
//
//   std::shared_ptr<desktop::Quit> quit(new desktop::Quit{runtime, client, shell, dock});
//   if (!desktop::on_exit_request(quit)) ... held back; the quit task runs
//   desktop::on_final_exit(*quit);   // the loop is ending
#ifndef TOVU_DESKTOP_QUIT_H_
#define TOVU_DESKTOP_QUIT_H_

#include <boost/asio/awaitable.hpp>

#include <atomic>
#include <memory>

#include "app/gui_client/gui_client.h"
#include "base/runtime/runtime.h"
#include "control/lifecycle.h"
#include "desktop/dock.h"

namespace tovu::desktop {

inline constexpr std::string_view kTerminationStopFailed = "Service stop could not be confirmed during OS termination";

struct Quit {
  runtime::Runtime& runtime;
  std::shared_ptr<app::gui_client::GuiClient> client;
  std::shared_ptr<app::gui_client::Shell> shell;
  std::shared_ptr<DockState> dock;
  std::atomic<bool> quit_in_progress{false};
  // The interactive quit waits for the stop answer up to 960 s; when the
  // system ends the GUI, 5 s, so that the whole wait stays near 15 s.
  control::lifecycle::StopOptions stop_options{};
  control::lifecycle::StopOptions termination_options{.answer_limit = std::chrono::seconds(5)};
};

// An exit request: true when it may go ahead. Otherwise it is held back and,
// unless one runs already, the quit task starts.
bool on_exit_request(const std::shared_ptr<Quit>& quit);

// The quit task: stop, then exit (allowed) or the failure path.
boost::asio::awaitable<void> quit_task(std::shared_ptr<Quit> quit);

// The event loop is ending. Without an allowed exit (the system is ending
// the GUI) the stop is confirmed, blocking, within the termination bounds;
// a failure is logged. False when it failed.
bool on_final_exit(Quit& quit);

}  // namespace tovu::desktop

#endif  // TOVU_DESKTOP_QUIT_H_
