// What the core start takes from the environment: the credential origins
// of .env, the origin pin before an override moves the summary URL, and the
// built-in sources ("local-ui", "env-client", "mail-env", "codex-hook").
#ifndef TOVU_APP_CORE_ENVIRONMENT_SOURCES_H_
#define TOVU_APP_CORE_ENVIRONMENT_SOURCES_H_

#include <boost/asio/awaitable.hpp>

#include <string_view>

#include "base/error.h"
#include "domain/model/settings/settings.h"

namespace tovu::storage::env_file {
class EnvStore;
}  // namespace tovu::storage::env_file
namespace tovu::app::core {
class Core;
}  // namespace tovu::app::core

namespace tovu::app::core {

inline constexpr std::string_view kLocalApiTokenTooShort = "TOVU_LOCAL_API_TOKEN 至少需要 32 个字符";
inline constexpr std::string_view kCodexTokenInvalid = "Codex hook token is invalid";

// Carries the key origins of .env into the settings; true when any changed.
bool sync_env_file_origins(domain::model::settings::Settings& settings, const storage::env_file::EnvStore& env);
// Keeps the summary keys bound to the stored URL's origin when
// TOVU_SUMMARY_BASE_URL is about to replace it.
void pin_legacy_origins_before_env_override(domain::model::settings::Settings& settings);

// "local-ui", "env-client" and "mail-env" from the variables of `env`; a
// TOVU_LOCAL_API_TOKEN under 32 bytes ends the start.
boost::asio::awaitable<Result<void>> write_builtin_sources(Core& core, const storage::env_file::EnvStore& env);
// "codex-hook" from a valid TOVU_CODEX_HOOK_TOKEN; an invalid one is logged.
boost::asio::awaitable<Result<void>> write_codex_hook_source(Core& core, const storage::env_file::EnvStore& env);

}  // namespace tovu::app::core

#endif  // TOVU_APP_CORE_ENVIRONMENT_SOURCES_H_
