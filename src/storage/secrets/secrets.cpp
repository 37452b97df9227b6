/*
 * Resolves a credential name to a variable and reads or writes it through the global environment
 * store. A name that no layer defines is also checked against the pending legacy credentials.
 * `get_secret` and `get_secret_origin` apply the same tests and should be changed together, so
 * that the reported origin fits what a read returns.
 */
#include "storage/secrets/secrets.h"

#include "base/text/unicode.h"
#include "storage/env_file/store.h"
#include "storage/legacy_credentials/pending.h"
#include "storage/secrets/names.h"

namespace tovu::storage::secrets {
namespace {

// Trimming serves only this test; callers return the value as it was.
bool counts(const std::optional<std::string>& value) { return value && !text::trim(*value).empty(); }

}  // namespace

Result<std::optional<std::string>> get_secret(std::string_view name) {
  if (!is_valid_name(name)) return fail("Invalid secret name");
  const std::optional<std::string> variable = environment_name(name);
  if (!variable) return fail("未知凭据类型");
  auto store = env_file::global();
  if (!store) return fail("环境配置尚未初始化");
  // A variable that a layer defines, even as blank, ends the search here: a blank one gives no
  // value and not the migration error.
  if ((*store)->origin(*variable)) {
    std::optional<std::string> value = (*store)->get(*variable);
    if (!counts(value)) return std::optional<std::string>();
    return value;
  }
  if (legacy_credentials::pending(name)) return fail("旧凭据尚未迁移；请显式迁移一次或在界面填写新值");
  return std::optional<std::string>();
}

Result<void> set_secret(std::string_view name, std::string_view value) {
  if (!is_valid_name(name)) return fail("Invalid secret name");
  // This comes before the variable lookup, so a blank value succeeds even for a name that has no
  // variable.
  if (text::trim(value).empty()) return {};
  const std::optional<std::string> variable = environment_name(name);
  if (!variable) return fail("未知凭据类型");
  auto store = env_file::global();
  if (!store) return fail("环境配置尚未初始化");
  if (auto written = (*store)->set_value(*variable, value, false); !written) return fail(std::move(written.error()));
  // Marked only after the write has succeeded; otherwise a failed write would end the migration
  // notice with no value stored.
  legacy_credentials::mark_migrated(name);
  return {};
}

std::string_view get_secret_origin(std::string_view name) {
  const std::optional<std::string> variable = environment_name(name);
  if (!variable) return kMissing;
  auto store = env_file::global();
  if (!store) return kUnavailable;
  const std::optional<std::string_view> origin = (*store)->origin(*variable);
  // Tested before the value, so a blank launch variable still reports the launch environment.
  if (origin == env_file::kProcessEnv) return kProcessEnv;
  if (counts((*store)->get(*variable))) return kEnvFile;
  if (!origin && legacy_credentials::pending(name)) return kLegacyPending;
  return kMissing;
}

std::optional<std::string> environment_secret(std::string_view variable) {
  auto store = env_file::global();
  if (!store) return std::nullopt;
  std::optional<std::string> value = (*store)->get(variable);
  if (!counts(value)) return std::nullopt;
  return value;
}

}  // namespace tovu::storage::secrets
