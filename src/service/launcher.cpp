/*
 * Finds the installation's data directory from the running executable, loads its binding, waits
 * until the service is running, and only then opens the GUI from the binding's launch spec.
 */
#include "base/runtime/runtime.h"
#include "control/lifecycle.h"
#include "platform/deployment/deployment.h"
#include "platform/launch/launch.h"
#include "platform/native/session_state.h"
#include "service/service.h"

namespace tovu::service {
namespace {

inline constexpr std::string_view kCannotInitializeLauncher = "Cannot initialize application launcher";

}  // namespace

Result<void> run_launcher() {
  auto data_dir = platform::deployment::bind_current_executable();
  if (!data_dir) return fail(data_dir.error());
  auto binding = platform::deployment::load(*data_dir);
  if (!binding) return fail(binding.error());
  auto runtime = runtime::Runtime::create({.worker_threads = 1});
  if (!runtime) return fail(std::string(kCannotInitializeLauncher));
  // Starts out as a failure, so an exception swallowed below still returns this message instead of
  // going on to open the GUI.
  Result<json::Value> running = fail(std::string(kCannotInitializeLauncher));
  try {
    running = runtime::block_on(**runtime, control::lifecycle::ensure_running({.data_dir = *data_dir}));
  } catch (...) {
  }
  if (!running) return fail(running.error());
  return platform::launch::open_gui(binding->spec(), platform::native::gui_opener());
}

}  // namespace tovu::service
