// The managed variables of the environment: checking the override values,
// capturing what the launching process supplied, and removing an override
// from the managed `.env` file.
//
// validate_environment checks, in this order, TOVU_MINIMAX_SPEED (a finite
// number from 0.5 to 2), TOVU_MINIMAX_PITCH (an integer from -12 to 12) and
// TOVU_API_PORT (an integer from 1 to 65535), each read from its exact text
// and skipped when unset or blank; the first failure names the variable,
// never its value:
//   "环境变量 {} 的类型或范围无效；值未显示"
// Then TOVU_API_ENABLED, when present, must be exactly "0", "1", "true" or
// "false":
//   "TOVU_API_ENABLED 必须为 true/false 或 1/0"
// Without a process-wide store it succeeds.
//
// capture_process_overrides keeps the managed variables of the process
// environment (the ten overrides, the provider keys and their MiniMax
// origins, the calendar address and every TOVU_MAIL_<letters, digits or
// _>_PASSWORD) whose name and value are UTF-8 and whose value is not blank,
// is at most 32,768 bytes and has no control character; a name given twice
// keeps its last value. The service entry opens the store with it, and the
// control client hands it to a service it launches.
//
// clear_file_override removes one of the ten override variables from `.env`
// and answers the store's undo record, or:
//   "不支持移除此覆盖项" for any other name;
//   "环境配置尚未初始化" before the store is installed;
//   "此项由启动进程提供，不能通过修改 .env 覆盖" when the launching process
//   supplied the variable;
// or the store's own message.
#ifndef TOVU_STORAGE_CONFIG_ENVIRONMENT_H_
#define TOVU_STORAGE_CONFIG_ENVIRONMENT_H_

#include <cstddef>
#include <string_view>

#include "base/error.h"
#include "storage/config/overrides.h"
#include "storage/env_file/changes.h"
#include "storage/env_file/document.h"

namespace tovu::storage::config {

inline constexpr std::size_t kMaxCapturedValueBytes = 32768;

Result<void> check_environment(const Lookup& lookup);
Result<void> validate_environment();

// Whether the launching process may supply `name` to the service.
bool is_managed_process_variable(std::string_view name);
// From a NULL-ended list of "NAME=value" entries, as `environ` holds them.
env_file::Variables capture_overrides(const char* const* environment);
env_file::Variables capture_process_overrides();

Result<env_file::EnvUndo> clear_file_override(env_file::EnvStore& store, std::string_view name);
Result<env_file::EnvUndo> clear_file_override(std::string_view name);

}  // namespace tovu::storage::config

#endif  // TOVU_STORAGE_CONFIG_ENVIRONMENT_H_
