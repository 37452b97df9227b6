#include "storage/config_file.h"

#include "domain/model/settings/settings.h"
#include "storage/env_file/store.h"

namespace tovu::storage::config_file {

// Completed by the configstore work.
ConfigFiles::ConfigFiles(std::string revision_key, std::shared_ptr<env_file::EnvStore> env,
                         std::shared_ptr<const domain::model::settings::Settings> settings)
    : revision_key_(std::move(revision_key)), env_(std::move(env)), settings_(std::move(settings)) {}

// Completed by the configstore work.
Result<domain::model::settings::Settings> ConfigFiles::settings() const {
  if (!settings_) return domain::model::settings::Settings{};
  return *settings_;
}

}  // namespace tovu::storage::config_file
