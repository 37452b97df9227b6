// Making sure the service of a data directory runs and answers before a
// client goes on: a running service is found by its answer to
// "service.status"; otherwise, when nothing else owns the directory's
// storage, the service is started (through its supervisor when the
// installation binding says so, else as a child with a private process log)
// and awaited until it answers, at most 90 s.
#ifndef TOVU_CONTROL_LIFECYCLE_H_
#define TOVU_CONTROL_LIFECYCLE_H_

#include <boost/asio/awaitable.hpp>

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

}  // namespace tovu::control::lifecycle

#endif  // TOVU_CONTROL_LIFECYCLE_H_
