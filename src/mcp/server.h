// `tovu mcp`: a Model Context Protocol server for coding-agent clients,
// JSON-RPC 2.0 over standard input and output, one compact line per
// message. It answers `initialize`, `ping`, `tools/list` and `tools/call`
// and holds nothing but the kind of its client; everything else lives in
// the running service, reached with one fresh authenticated control
// connection per request. It never starts the service: without one it
// lists only tovu_speak and answers every call with an error result.
//
//   auto served = mcp::run(data_dir);  // until standard input ends
#ifndef TOVU_MCP_SERVER_H_
#define TOVU_MCP_SERVER_H_

#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "base/error.h"
#include "base/json/value.h"
#include "domain/agent/enums.h"

namespace tovu::mcp {

// Serves lines of `input` until its end (success). A line that is not
// JSON, or not even UTF-8, is answered with the parse error -32700 and the
// loop goes on. A read failure fails with "MCP stdin read failed: …", a
// failed answer with "MCP stdout write failed: …".
Result<void> run(const std::filesystem::path& data_dir, int input = 0, int output = 1);

// The client an `initialize` message names in params.clientInfo.name:
// codex, claude or cursor when the name holds that word (ASCII case
// ignored, in this order), else the generic mcp client.
domain::agent::Client client_of(const json::Value& message);

// Whether answering `message` needs the service's permission answer.
bool needs_permissions(const json::Value& message);

// The answer object of one message, or nothing for a notification (no
// `id`) or anything that is not an object.
boost::asio::awaitable<std::optional<json::Value>> handle_message(json::Value message,
                                                                 std::filesystem::path data_dir,
                                                                 domain::agent::Client client,
                                                                 json::Value permissions);

json::Value ok_response(json::Value id, json::Value result);
json::Value error_response(json::Value id, std::int32_t code, std::string message);

// One control request on a connection of its own: the answer's result, or
// the control client's failure text.
boost::asio::awaitable<Result<json::Value>> service_request(std::filesystem::path data_dir, std::string method,
                                                            json::Value params,
                                                            std::optional<std::string> request_key);

// The answer of agent.permissions, or the failure the server reads as null.
boost::asio::awaitable<Result<json::Value>> fetch_permissions(std::filesystem::path data_dir);

}  // namespace tovu::mcp

#endif  // TOVU_MCP_SERVER_H_
