// The items a migration run wants, and the target variables the configured
// sources give them.
//
// A run always wants minimax, summary and identity:owner, and "mail:" + id
// for every source of kind "mail" among the configured sources. A mail
// item's target is its source's `config.secret_env` when that is a
// non-empty text.
#ifndef TOVU_STORAGE_LEGACY_CREDENTIALS_WANTED_H_
#define TOVU_STORAGE_LEGACY_CREDENTIALS_WANTED_H_

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "domain/model/jobs/source.h"

namespace tovu::storage::legacy_credentials {

using domain::model::jobs::Source;

std::set<std::string> wanted_items(const std::vector<Source>& sources);

// The non-empty text of `config.secret_env`, or none.
std::optional<std::string> configured_target(const Source& source);

}  // namespace tovu::storage::legacy_credentials

#endif  // TOVU_STORAGE_LEGACY_CREDENTIALS_WANTED_H_
