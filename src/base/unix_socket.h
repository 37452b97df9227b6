// Connections to a Unix stream socket by path: a blocking one, for the small
// programs and checks that need no runtime (the supervisor's client, probes
// of the control socket), and one that never waits, for callers that tell
// a listener whose queue is full from one that is not there.
#ifndef TOVU_BASE_UNIX_SOCKET_H_
#define TOVU_BASE_UNIX_SOCKET_H_

#include <expected>
#include <filesystem>

namespace tovu::unix_socket {

// A connected, close-on-exec descriptor (the caller closes it), or -1 when
// the path is too long for a socket address or nothing listens there.
int connect(const std::filesystem::path& path);

// One attempt that does not wait: a connected, close-on-exec, non-blocking
// descriptor (the caller closes it), or the attempt's errno: EAGAIN when
// the listener's queue of connections not yet accepted is full,
// ECONNREFUSED or ENOENT when nothing listens there, ENAMETOOLONG for a
// path too long for a socket address.
std::expected<int, int> try_connect(const std::filesystem::path& path);

}  // namespace tovu::unix_socket

#endif  // TOVU_BASE_UNIX_SOCKET_H_
