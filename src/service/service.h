// The service mode: start-up in a fixed order, the main thread handed to
// the native loop, and the orderly stop once that loop ends.
#ifndef TOVU_SERVICE_SERVICE_H_
#define TOVU_SERVICE_SERVICE_H_

#include <chrono>
#include <filesystem>
#include <optional>
#include <string_view>

#include "base/error.h"
#include "service/options.h"
#include "service/run_task.h"

namespace tovu::service {

inline constexpr std::string_view kAnotherExecutor = "Another executor owns this data directory";
inline constexpr std::string_view kExecutableUnavailable = "Service executable location unavailable";
inline constexpr std::string_view kProductionNeedsBinding =
    "Production cutover requires a prepared installed Service binding";
inline constexpr std::string_view kDiffersFromBinding =
    "Service arguments or executable differ from the installed binding";
inline constexpr std::string_view kStartThroughSupervisor = "Start the installed Service through its bound supervisor";
inline constexpr std::string_view kInvalidCredential = "Invalid local credential";
inline constexpr std::string_view kCannotRemoveStaleEndpoint = "Cannot remove stale control endpoint";
inline constexpr std::string_view kNonSocketControlPath = "Refusing to replace a non-socket control path";
inline constexpr std::string_view kCannotCreateRuntime = "Cannot create service runtime";
inline constexpr std::string_view kCannotBindEndpoint = "Cannot bind private control endpoint";

inline constexpr std::string_view kTokenPath = "control/owner.token";
inline constexpr std::string_view kSocketPath = "control/owner.sock";
inline constexpr std::size_t kTokenFileLimit = 512;

// The outside programs the service relies on; the defaults are the build's.
struct ServiceTools {
  std::filesystem::path supervisor = TOVU_LIBEXEC_DIR "/tovu-supervisor";
  std::optional<std::filesystem::path> verifier;  // the package verifier; none: its default
  // Serves each accepted control connection; none: hold_connection.
  ConnectionHandler handler;
};

// No arguments: make sure the installed service of the package that holds
// this executable runs, then open its GUI (launcher.cpp).
Result<void> run_launcher();

Result<void> run_service(const ServiceOptions& options, const ServiceTools& tools = {});

// Valid UTF-8, 32 to 256 bytes, no control character.
bool valid_owner_token(std::string_view token);

}  // namespace tovu::service

#endif  // TOVU_SERVICE_SERVICE_H_
