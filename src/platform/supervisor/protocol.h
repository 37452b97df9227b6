// The per-user supervisor that stands in for the system's launch agent
// manager, and how its client reaches it.
//
// One supervisor runs per user; its state lives in "tovu-supervisor" under
// XDG_RUNTIME_DIR (or under ~/.local/state when that is unset): the socket
// supervisor.sock and the lock supervisor.lock. A request is one line of
// JSON {"argv": [verb, ...]} (the client's command line); the answer one
// line {"output": text, "status": exit status}.
#ifndef TOVU_PLATFORM_SUPERVISOR_PROTOCOL_H_
#define TOVU_PLATFORM_SUPERVISOR_PROTOCOL_H_

#include <filesystem>
#include <string>
#include <vector>

#include "base/error.h"

namespace tovu::platform::supervisor {

// The exit statuses of the client, as the system's tool answers them.
inline constexpr int kStatusOk = 0;
inline constexpr int kStatusUsage = 64;
inline constexpr int kStatusIoError = 5;      // e.g. bootstrap of a loaded job
inline constexpr int kStatusNoService = 113;  // "Could not find service"

struct Reply {
  int status = kStatusOk;
  std::string output;
};

Result<std::filesystem::path> state_dir();
std::filesystem::path socket_path(const std::filesystem::path& dir);
std::filesystem::path lock_path(const std::filesystem::path& dir);

std::string encode_request(const std::vector<std::string>& argv);
Result<std::vector<std::string>> decode_request(std::string_view line);
std::string encode_reply(const Reply& reply);
Result<Reply> decode_reply(std::string_view line);

}  // namespace tovu::platform::supervisor

#endif  // TOVU_PLATFORM_SUPERVISOR_PROTOCOL_H_
