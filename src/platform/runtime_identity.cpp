#include "platform/runtime_identity.h"

namespace tovu::platform {

json::Value runtime_identity(std::string_view role) {
  json::Value identity = json::Value::object();
  identity["product"] = "TOVU";
  identity["role"] = role;
  identity["contract"] = kContract;
  identity["installation_contract"] = kInstallationContract;
  identity["package_version"] = kPackageVersion;
  identity["build_id"] = kBuildId;
  identity["standalone"] = true;
  identity["desktop"] = true;
  return identity;
}

}  // namespace tovu::platform
