// The shared handle of the configuration file set, for the headers that
// only pass it on (the database handle and the storage call frame), and the
// frame's answer while its configuration-index latch is set. The set itself
// is storage/config_file.h.
#ifndef TOVU_STORAGE_CONFIG_FILE_HANDLE_H_
#define TOVU_STORAGE_CONFIG_FILE_HANDLE_H_

#include <memory>
#include <string_view>

namespace tovu::storage::config_file {

class ConfigFiles;

// The set is shared by the database handle, its queued requests and the
// core; it lives until the last of them lets it go.
using SharedConfigFiles = std::shared_ptr<ConfigFiles>;

// What every storage call answers once the latch is set.
inline constexpr std::string_view kIndexDiverged =
    "配置与运行索引不一致，已停止使用旧索引；请重启后检查";

}  // namespace tovu::storage::config_file

#endif  // TOVU_STORAGE_CONFIG_FILE_HANDLE_H_
