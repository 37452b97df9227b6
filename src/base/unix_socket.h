// A blocking connection to a Unix stream socket by path, for the small
// programs and checks that need no runtime (the supervisor's client,
// probes of the control socket).
#ifndef TOVU_BASE_UNIX_SOCKET_H_
#define TOVU_BASE_UNIX_SOCKET_H_

#include <filesystem>

namespace tovu::unix_socket {

// A connected, close-on-exec descriptor (the caller closes it), or -1 when
// the path is too long for a socket address or nothing listens there.
int connect(const std::filesystem::path& path);

}  // namespace tovu::unix_socket

#endif  // TOVU_BASE_UNIX_SOCKET_H_
