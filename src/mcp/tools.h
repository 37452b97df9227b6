// The six tools of the MCP server. `call_tool` runs one `tools/call`: the
// permission gate, the tool's arguments, the request key of a writing tool,
// exactly one control request and the shaping of its answer. Every outcome
// is a JSON-RPC success; failures the agent should read are error results.
#ifndef TOVU_MCP_TOOLS_H_
#define TOVU_MCP_TOOLS_H_

#include <boost/asio/awaitable.hpp>

#include <filesystem>
#include <string>

#include "base/json/value.h"
#include "domain/agent/enums.h"

namespace tovu::mcp {

inline constexpr std::string_view kToolUnavailable =
    "Tool unavailable. Check TOVU permissions and screen lock. With a history password, MCP only supports "
    "tovu_speak.";

// The answer object for the request `id`.
boost::asio::awaitable<json::Value> call_tool(json::Value id, json::Value params, std::string name,
                                              domain::agent::Client client, json::Value permissions,
                                              std::filesystem::path data_dir);

// What tovu_presence_status tells of a workspace.get answer: presence,
// playback, mute, caption mode and the queued count, no message content.
json::Value presence_summary(const json::Value& workspace);

// A reminder of get_reminders as the agent sees it: id, text, ready_at and
// status only.
json::Value project_reminder(const json::Value& item);

}  // namespace tovu::mcp

#endif  // TOVU_MCP_TOOLS_H_
