#include "storage/legacy_credentials/wanted.h"

#include "storage/legacy_credentials/state.h"

namespace tovu::storage::legacy_credentials {

namespace source_kind = domain::model::jobs::source_kind;

std::set<std::string> wanted_items(const std::vector<Source>& sources) {
  std::set<std::string> wanted{std::string(kMiniMaxItem), std::string(kSummaryItem), std::string(kIdentityItem)};
  for (const Source& source : sources) {
    if (source.kind == source_kind::mail) wanted.insert(mail_item(source.id));
  }
  return wanted;
}

std::optional<std::string> configured_target(const Source& source) {
  const json::Value* variable = source.config.find("secret_env");
  if (variable == nullptr || variable->as_string() == nullptr || variable->as_string()->empty()) {
    return std::nullopt;
  }
  return *variable->as_string();
}

}  // namespace tovu::storage::legacy_credentials
