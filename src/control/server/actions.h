// The gate in front of the action dispatcher: history checks, the preview
// lock, the request key that makes a keyed write one idempotent control
// operation, the resources it targets, cancellation before and while it
// runs, the configuration revision, and the reply with the operation.
#ifndef TOVU_CONTROL_SERVER_ACTIONS_H_
#define TOVU_CONTROL_SERVER_ACTIONS_H_

#include <boost/asio/awaitable.hpp>

#include <memory>
#include <string>

#include "control/server/requests.h"

namespace tovu::control::server::actions {

// `method` is the action ("start_camera_preview" for "preview.start",
// which `preview_start` marks).
boost::asio::awaitable<requests::Outcome> handle(std::shared_ptr<ServerState> state, const Request& request,
                                                 const std::string& method, bool preview_start);

}  // namespace tovu::control::server::actions

#endif  // TOVU_CONTROL_SERVER_ACTIONS_H_
