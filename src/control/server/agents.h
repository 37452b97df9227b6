// The coding-agent methods of the control server: "agent.receive" records
// an agent's event once and takes its announcement in as a job of the local
// UI source, "agent.permissions" tells the MCP server which tool families
// are allowed, "agent.dismiss" (which cancels the announcement) and
// "agent.focus" serve the GUI.
#ifndef TOVU_CONTROL_SERVER_AGENTS_H_
#define TOVU_CONTROL_SERVER_AGENTS_H_

#include <boost/asio/awaitable.hpp>

#include <memory>
#include <string_view>

#include "control/server/requests.h"

namespace tovu::control::server::agents {

boost::asio::awaitable<requests::Outcome> handle(std::shared_ptr<ServerState> state, std::string_view method,
                                                 const json::Value& params);

}  // namespace tovu::control::server::agents

#endif  // TOVU_CONTROL_SERVER_AGENTS_H_
