// The description of an active settings override, as the status snapshot
// lists them: which settings field a TOVU_ variable fixes and where the
// variable comes from.
#ifndef TOVU_STORAGE_ENV_FILE_OVERRIDE_ENTRY_H_
#define TOVU_STORAGE_ENV_FILE_OVERRIDE_ENTRY_H_

#include <span>
#include <optional>
#include <string_view>

#include "base/json/value.h"

namespace tovu::storage::env_file {

// {"field": the path joined with ".", "origin": the variable's origin or
// null, "variable": the name} when the process-wide store is installed and
// its value of the variable has a character after trimming white space;
// none otherwise.
std::optional<json::Value> override_entry(std::string_view variable, std::span<const std::string_view> field);

}  // namespace tovu::storage::env_file

#endif  // TOVU_STORAGE_ENV_FILE_OVERRIDE_ENTRY_H_
