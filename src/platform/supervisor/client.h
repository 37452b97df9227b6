// The client side of the supervisor (the role of the system's launchctl):
// sends one command line to the user's supervisor, starting the supervisor
// first when none runs.
#ifndef TOVU_PLATFORM_SUPERVISOR_CLIENT_H_
#define TOVU_PLATFORM_SUPERVISOR_CLIENT_H_

#include <filesystem>
#include <string>
#include <vector>

#include "base/error.h"
#include "platform/supervisor/protocol.h"

namespace tovu::platform::supervisor {

inline constexpr const char* kSupervisorProgram = TOVU_LIBEXEC_DIR "/tovu-supervisor";

Result<Reply> request(const std::vector<std::string>& argv,
                      const std::filesystem::path& supervisor = kSupervisorProgram);

}  // namespace tovu::platform::supervisor

#endif  // TOVU_PLATFORM_SUPERVISOR_CLIENT_H_
