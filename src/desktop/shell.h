// The GUI process: its runtime identity, its entry and the service data
// directory it connects to. The window itself is desktop/gtk/window.h.
#ifndef TOVU_DESKTOP_SHELL_H_
#define TOVU_DESKTOP_SHELL_H_

#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json/value.h"

namespace tovu::desktop {

// The application identifier of the GUI.
inline constexpr std::string_view kIdentifier = "com.vantorq.tovu.release.client";

// The runtime identity of the role "client" with `identifier` and
// `frontend_embedded` (whether the asset "index.html" is embedded).
json::Value identity();

// The process entry: prints the identity when any argument equals
// "--runtime-role", else runs the GUI with `run`. Answers the exit status.
int entry(std::span<const std::string> args, int (*run)());

// TOVU_SERVICE_DATA_DIR as given, else the home directory's ".tovu"; it
// must begin with "/" ("Service connection path must be absolute"). The
// directory need not exist.
Result<std::filesystem::path> service_data_dir(const std::function<const char*(const char*)>& getenv);

}  // namespace tovu::desktop

#endif  // TOVU_DESKTOP_SHELL_H_
