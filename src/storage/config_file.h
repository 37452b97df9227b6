// The configuration file set of the data directory (config.toml,
// security.json, revision.key), as far as the storage engine uses it.
//
// The storage call frame reads the configuration-index latch
// `index_diverged` before every storage call once the set is attached to the
// database handle: the latch is set when an undo of the configuration files
// or of the environment file failed, and from then on every storage call
// (and every save of the set) is refused until the service starts again. It
// only ever goes from clear to set, is read without a lock and can be set
// from any thread.
//
// This is the start of the module: opening the set, its documents, its
// saves, checkpoint and restore come with the configuration files
// themselves.
#ifndef TOVU_STORAGE_CONFIG_FILE_H_
#define TOVU_STORAGE_CONFIG_FILE_H_

#include <atomic>
#include <memory>
#include <string>
#include <string_view>

#include "base/error.h"

namespace tovu::domain::model::settings {
struct Settings;
}  // namespace tovu::domain::model::settings

namespace tovu::storage::env_file {
class EnvStore;
}  // namespace tovu::storage::env_file

namespace tovu::storage::config_file {

// The frame's answer while the latch is set.
inline constexpr std::string_view kIndexDiverged =
    "配置与运行索引不一致，已停止使用旧索引；请重启后检查";

class ConfigFiles {
 public:
  ConfigFiles() = default;
  // Completed by the configstore work (ConfigFiles::open reads revision.key
  // and config.toml): a set with its revision key, the process's
  // environment store and its settings document.
  ConfigFiles(std::string revision_key, std::shared_ptr<env_file::EnvStore> env,
              std::shared_ptr<const domain::model::settings::Settings> settings);
  ConfigFiles(const ConfigFiles&) = delete;
  ConfigFiles& operator=(const ConfigFiles&) = delete;

  bool index_diverged() const { return index_diverged_.load(std::memory_order_acquire); }
  void set_index_diverged() { index_diverged_.store(true, std::memory_order_release); }

  // The text of revision.key; it never changes while the set is open.
  const std::string& revision_key() const { return revision_key_; }
  // The environment store of the process.
  const std::shared_ptr<env_file::EnvStore>& env() const { return env_; }
  // A copy of the settings document (completed by the configstore work).
  Result<domain::model::settings::Settings> settings() const;

 private:
  std::string revision_key_;
  std::shared_ptr<env_file::EnvStore> env_;
  std::shared_ptr<const domain::model::settings::Settings> settings_;
  std::atomic<bool> index_diverged_{false};
};

// The set is shared by the database handle, its queued requests and the
// core; it lives until the last of them lets it go.
using SharedConfigFiles = std::shared_ptr<ConfigFiles>;

}  // namespace tovu::storage::config_file

#endif  // TOVU_STORAGE_CONFIG_FILE_H_
