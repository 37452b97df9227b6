// The small rules every tool of the MCP server shares.
//
// `allowed` is the permission gate: tovu_speak always, the reminder tools
// with `reminders`, tovu_presence_status with `presence` and
// tovu_playback_control with `playback`, each the boolean true in the
// service's permission answer (null: nothing but tovu_speak).
// `write_request_key` gives a writing tool's request key: "mcp:TOOL:KEY"
// from the agent's `idempotency_key` (SHA-256 form beyond 80 bytes), or a
// fresh UUID in its place. `tool_text_result` and `service_tool_result`
// shape MCP tool results; `parse_due_ms` reads a reminder's due time.
#ifndef TOVU_MCP_RESULTS_H_
#define TOVU_MCP_RESULTS_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json/value.h"

namespace tovu::mcp {

inline constexpr std::string_view kBadIdempotencyKey =
    "idempotency_key must be 1-80 characters without control characters";

bool allowed(std::string_view name, const json::Value& permissions);

// The four tools that change something and carry a request key.
bool is_writing_tool(std::string_view name);

// Fails with kBadIdempotencyKey, or "Cannot create request key" when the
// system has no random bytes for a fresh key.
Result<std::string> write_request_key(std::string_view name, const json::Value& arguments);

// {"content":[{"type":"text","text": value as pretty JSON}],"isError": flag}.
json::Value tool_text_result(const json::Value& value, bool is_error);

// The tool result of a service answer: an error result, with `error` set,
// when the answer carries an `operation` that did not succeed.
json::Value service_tool_result(json::Value value);

// Milliseconds since the Unix epoch: a JSON integer from 1, or a text
// holding such an integer or an RFC 3339 date-time with an offset.
Result<std::int64_t> parse_due_ms(const json::Value& value);

}  // namespace tovu::mcp

#endif  // TOVU_MCP_RESULTS_H_
