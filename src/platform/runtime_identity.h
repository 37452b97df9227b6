// Which product, build and contract an executable belongs to, and the role
// it plays. Each of the three programs prints this for `--runtime-role`
// without starting any of its work; the installer and the other programs
// use it to learn which contract a binary implements.
#ifndef TOVU_PLATFORM_RUNTIME_IDENTITY_H_
#define TOVU_PLATFORM_RUNTIME_IDENTITY_H_

#include <cstdint>
#include <string_view>

#include "base/json/value.h"

namespace tovu::platform {

// Constants of this build; a service package is accepted only when both
// contract numbers equal these.
inline constexpr std::string_view kBuildId = "mac-V67kcU";
inline constexpr std::string_view kPackageVersion = "0.1.0-beta.4";
inline constexpr std::uint64_t kContract = 1;
inline constexpr std::uint64_t kInstallationContract = 1;

// The identity object for `role` ("service", "client" or "cli"): the eight
// members build_id, contract, desktop, installation_contract,
// package_version, product, role and standalone. Being a JSON object, it
// prints its keys in byte order.
json::Value runtime_identity(std::string_view role);

}  // namespace tovu::platform

#endif  // TOVU_PLATFORM_RUNTIME_IDENTITY_H_
