// The GUI process: its runtime identity and, later, the window shell.
#ifndef TOVU_DESKTOP_SHELL_H_
#define TOVU_DESKTOP_SHELL_H_

#include <span>
#include <string>
#include <string_view>

#include "base/json/value.h"

namespace tovu::desktop {

// The application identifier of the GUI.
inline constexpr std::string_view kIdentifier = "com.vantorq.tovu.release.client";

// The runtime identity of the role "client" with `identifier` and
// `frontend_embedded` (whether the asset "index.html" is embedded).
json::Value identity();

// The process entry: prints the identity when any argument equals
// "--runtime-role", else runs the GUI. Answers the exit status.
int entry(std::span<const std::string> args);

}  // namespace tovu::desktop

#endif  // TOVU_DESKTOP_SHELL_H_
