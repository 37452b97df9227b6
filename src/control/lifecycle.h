// Making sure the service of a data directory runs and answers before a
// client goes on: a running service is found by its answer to
// "service.status"; otherwise, when nothing else owns the directory's
// storage, the service is started (through its supervisor when the
// installation binding says so, else as a child with a private process log)
// and awaited until it answers, at most 90 s.
//
// `stop` is the reverse: it asks the service to stop and confirms the stop
// by taking the directory's instance lock itself (the service holds it for
// as long as it owns the storage).
#ifndef TOVU_CONTROL_LIFECYCLE_H_
#define TOVU_CONTROL_LIFECYCLE_H_

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "base/error.h"
#include "base/json/value.h"
#include "base/process/process.h"

namespace tovu::platform::launch {
struct LaunchSpec;
}  // namespace tovu::platform::launch

namespace tovu::control::lifecycle {

struct Options {
  std::filesystem::path data_dir;
  std::optional<std::filesystem::path> resources;
  std::optional<std::filesystem::path> service_binary;
  std::optional<std::filesystem::path> gui_app;
  bool no_workers = false;
  bool platform_ui = false;
  bool capture_overrides = false;
};

// {"already_running": true, "service": status}, {"pid", "service",
// "started": true} or {"service", "started": true, "supervised": true}.
boost::asio::awaitable<Result<json::Value>> ensure_running(Options options);

// The started child, or "Cannot start configured Service executable: "
// and the system's description.
Result<process::Child> start_configured_service(Result<process::Child> started);

// Equal records: the same flag and the same paths, component by component.
bool same_spec(const platform::launch::LaunchSpec& a, const platform::launch::LaunchSpec& b);

struct StopOptions {
  // How long the answer to "service.stop" is awaited.
  std::chrono::steady_clock::duration answer_limit = std::chrono::seconds(960);
  // How long the lock is polled after the stop request, and how often.
  std::chrono::steady_clock::duration confirm_limit = std::chrono::seconds(10);
  std::chrono::steady_clock::duration poll = std::chrono::milliseconds(100);
};

// {"state": "stopped"} once the lock could be taken after a stop request,
// {"state": "stopped", "already_stopped": true} when no service answered and
// nothing owns the directory (a directory that does not exist stays so);
// else one of the three operator texts. The lock is held only for the
// instant of each check.
boost::asio::awaitable<Result<json::Value>> stop(std::filesystem::path data_dir, StopOptions options = {});

}  // namespace tovu::control::lifecycle

#endif  // TOVU_CONTROL_LIFECYCLE_H_
