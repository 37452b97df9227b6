// Which variables a source may name for its secret, checked when a source
// is saved (not when config.toml is read, so existing files keep opening).
//
// A webhook's `token_env` and a mail source's `secret_env`, whatever their
// mode, must not name a provider credential's variable, the origin variable
// that goes with one, or one of the ten override variables: otherwise the
// source's token would be a provider key (its hash and last characters
// stored with the source) or a setting. Such a save fails with
// config_file::kVariableInvalid. TOVU_LOCAL_API_TOKEN, TOVU_CODEX_HOOK_TOKEN,
// TOVU_SOURCE_<ID>_TOKEN and the mail passwords stay allowed.
#ifndef TOVU_STORAGE_CONFIG_SOURCE_VARIABLES_H_
#define TOVU_STORAGE_CONFIG_SOURCE_VARIABLES_H_

#include <string_view>

#include "base/error.h"
#include "domain/model/jobs/source.h"

namespace tovu::storage::config {

bool is_reserved_variable(std::string_view variable);

Result<void> check_source_variables(const domain::model::jobs::Source& source);

// True when both sources name the same variable under the key their kind
// binds (`token_env` of a webhook, `secret_env` of a mail source), or
// neither binds one.
bool same_source_variable(const domain::model::jobs::Source& a,
                          const domain::model::jobs::Source& b);

}  // namespace tovu::storage::config

#endif  // TOVU_STORAGE_CONFIG_SOURCE_VARIABLES_H_
