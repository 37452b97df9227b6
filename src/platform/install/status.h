// What `service installation-status` reports: the binding of a data
// directory (app, build_id, installation_id, phase, supervised, workers),
// as read while an installation is changing it and only while it still
// validates once it is ready.
#ifndef TOVU_PLATFORM_INSTALL_STATUS_H_
#define TOVU_PLATFORM_INSTALL_STATUS_H_

#include <filesystem>
#include <string_view>

#include "base/error.h"
#include "base/json/value.h"
#include "platform/deployment/deployment.h"

namespace tovu::platform::install {

inline constexpr std::string_view kNoBinding = "No installed Service binding";

Result<json::Value> installation_status(const std::filesystem::path& data_dir,
                                        const deployment::GateOptions& options = {});

}  // namespace tovu::platform::install

#endif  // TOVU_PLATFORM_INSTALL_STATUS_H_
