// One camera preview frame for the connection that holds the preview's
// stream claim: the lease and the user session are checked before and after
// a capture of at most 2 s, and the frame is refused above 1,048,448 bytes.
// A failed frame request of the streaming connection ends the preview.
#ifndef TOVU_CONTROL_PREVIEW_H_
#define TOVU_CONTROL_PREVIEW_H_

#include <boost/asio/awaitable.hpp>

#include "base/uuid.h"
#include "control/params/server.h"
#include "control/server/requests.h"

namespace tovu::control::preview {

inline constexpr std::size_t kMaxFrameAnswer = 1'048'448;

boost::asio::awaitable<server::requests::Outcome> check_authority(server::ServerState& state,
                                                                 const uuid::Uuid& connection,
                                                                 const params::Frame& frame);

}  // namespace tovu::control::preview

#endif  // TOVU_CONTROL_PREVIEW_H_
