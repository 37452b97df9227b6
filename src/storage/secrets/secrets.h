// Provider secrets: read and write a named credential through the
// process-wide environment store, and say where its value comes from.
//
// A value counts only when it has a character after trimming white space;
// a counted value is handed out whole, untrimmed. The launch environment
// wins over the managed `.env` file. Origins: "process_env" (the launch
// environment sets the variable, even blank), "env_file" (the file has a
// counted value), "legacy_pending" (no layer has it and the legacy
// migration still waits for the name), "missing", and "unavailable" before
// the store is installed. Secrets never appear in a message or a log line.
// See names.h for the names and minimax.h for MiniMax origins.
#ifndef TOVU_STORAGE_SECRETS_SECRETS_H_
#define TOVU_STORAGE_SECRETS_SECRETS_H_

#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace tovu::storage::secrets {

inline constexpr std::string_view kProcessEnv = "process_env";
inline constexpr std::string_view kEnvFile = "env_file";
inline constexpr std::string_view kLegacyPending = "legacy_pending";
inline constexpr std::string_view kMissing = "missing";
inline constexpr std::string_view kUnavailable = "unavailable";

// The counted value of the credential, or none. Fails for an invalid name
// ("Invalid secret name"), a name without variable ("未知凭据类型"), no
// store ("环境配置尚未初始化") and a name the legacy migration still waits
// for ("旧凭据尚未迁移；请显式迁移一次或在界面填写新值").
Result<std::optional<std::string>> get_secret(std::string_view name);

// Writes the whole value into `.env` and marks the name as migrated. A
// value that does not count changes nothing and succeeds. The store's
// messages reach the caller unchanged.
Result<void> set_secret(std::string_view name, std::string_view value);

// One of the five origin words; never fails.
std::string_view get_secret_origin(std::string_view name);

// The counted value of a variable (launch environment first), or none; no
// store: none.
std::optional<std::string> environment_secret(std::string_view variable);

}  // namespace tovu::storage::secrets

#endif  // TOVU_STORAGE_SECRETS_SECRETS_H_
