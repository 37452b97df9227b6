// One control connection, from the accepted stream to its end: owner-token
// authentication within 3 s, then one request after another, each admitted
// without waiting against its class's per-connection and service-wide
// limits and run as a task of its own under a 950 s deadline.
//
//   runtime.spawn(control::server::connection::run(std::move(stream), state,
//                                                  std::move(permit)));
//
// The result ("Authentication timeout", "Connection expired", a read error)
// is for the accept loop to discard; nothing of it reaches the peer.
#ifndef TOVU_CONTROL_SERVER_CONNECTION_H_
#define TOVU_CONTROL_SERVER_CONNECTION_H_

#include <boost/asio/awaitable.hpp>

#include <memory>
#include <optional>

#include "base/error.h"
#include "base/runtime/limit.h"
#include "control/protocol.h"
#include "control/server/state.h"

namespace tovu::control::server::connection {

boost::asio::awaitable<Result<void>> run(Stream stream, std::shared_ptr<ServerState> state,
                                         std::optional<runtime::Limit::Permit> permit);

// A connection past the service's connection limit: its first frame is
// read (3 s at most, so that no unread request resets the answer away),
// answered "too_many_connections" with that request's id (null when it
// is none), and the connection closes. `permit` bounds how many such
// refusals wait at once.
boost::asio::awaitable<void> refuse_busy(Stream stream, runtime::Limit::Permit permit);

// A connection past the limit when as many refusals already wait: it is
// answered "too_many_connections" with id null at once, without reading or
// waiting (a socket just accepted has room for the answer), and closed.
void refuse_busy_now(Stream& stream);

}  // namespace tovu::control::server::connection

#endif  // TOVU_CONTROL_SERVER_CONNECTION_H_
