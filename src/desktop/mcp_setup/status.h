// The integration report every successful `manage_mcp` call answers: the
// command a client runs to reach the tool's MCP server, the hook options,
// where Codex keeps its configuration and each client's MCP registration
// status (Local::status).
//
//   auto report = mcp_setup::report(local);   // {"args", "claude", "codex", "codex_config", ...}
//
// The report is a json::Value, so its members come in key order.
#ifndef TOVU_DESKTOP_MCP_SETUP_STATUS_H_
#define TOVU_DESKTOP_MCP_SETUP_STATUS_H_

#include <filesystem>

#include "base/error.h"
#include "base/json/value.h"
#include "desktop/mcp_setup/local.h"

namespace tovu::desktop::mcp_setup {

// The client's MCP configuration file.
std::filesystem::path config_file(const Local& local, Client client);

// Fails only when a path of the report is not UTF-8
// ("path contains invalid UTF-8 characters").
Result<json::Value> report(const Local& local);

}  // namespace tovu::desktop::mcp_setup

#endif  // TOVU_DESKTOP_MCP_SETUP_STATUS_H_
