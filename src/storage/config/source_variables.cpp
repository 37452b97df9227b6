#include "storage/config/source_variables.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "storage/config/overrides.h"
#include "storage/config_file/document.h"
#include "storage/secrets/names.h"

namespace tovu::storage::config {

namespace {

// The variables that bind a provider key to a service origin.
// TODO(lead): point at the companion table of the credential bindings once
// storage::db::credentials has it.
constexpr std::array<std::string_view, 5> kOriginVariables = {
    "TOVU_MINIMAX_API_KEY_ORIGIN",    "TOVU_MINIMAX_CUSTOM_API_KEY_ORIGIN",
    "TOVU_SUMMARY_API_KEY_ORIGIN",    "TOVU_SUMMARY_FALLBACK_API_KEY_ORIGIN",
    "TOVU_OPENAI_TTS_API_KEY_ORIGIN",
};

}  // namespace

bool is_reserved_variable(std::string_view variable) {
  return secrets::is_provider_variable(variable) || is_override_variable(variable) ||
         std::ranges::find(kOriginVariables, variable) != kOriginVariables.end();
}

namespace {

// The variable a source binds as its token or password, if any.
std::optional<std::string_view> bound_variable(const domain::model::jobs::Source& source) {
  namespace kind = domain::model::jobs::source_kind;
  std::string_view key;
  if (source.kind == kind::webhook) {
    key = "token_env";
  } else if (source.kind == kind::mail) {
    key = "secret_env";
  } else {
    return std::nullopt;
  }
  const json::Value* variable = source.config.find(key);
  if (variable == nullptr || !variable->is_string()) return std::nullopt;
  return std::string_view(*variable->as_string());
}

}  // namespace

Result<void> check_source_variables(const domain::model::jobs::Source& source) {
  const auto variable = bound_variable(source);
  if (variable && is_reserved_variable(*variable)) return fail(std::string(config_file::kVariableInvalid));
  return {};
}

bool same_source_variable(const domain::model::jobs::Source& a,
                          const domain::model::jobs::Source& b) {
  return a.kind == b.kind && bound_variable(a) == bound_variable(b);
}

}  // namespace tovu::storage::config
