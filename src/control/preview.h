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

// Stops the preview (an empty id: every camera activity) and clears the
// runtime's preview flags, so automatic camera checks may run again. Every
// stop of the control layer goes through here.
void stop(app::core::Core& core, const std::string& preview_session_id);
// A frame answer saying the preview is no longer active (the bridge ended
// it itself) clears the runtime's preview flags.
void note_frame(app::core::Core& core, const json::Value& frame);

boost::asio::awaitable<server::requests::Outcome> check_authority(server::ServerState& state,
                                                                 const uuid::Uuid& connection,
                                                                 const params::Frame& frame);

}  // namespace tovu::control::preview

#endif  // TOVU_CONTROL_PREVIEW_H_
