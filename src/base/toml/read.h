// TOML text read into a json::Value, from which records are then read.
//
// Tables become objects (keys in ascending byte order), arrays arrays,
// integers numbers (u64 kind when non-negative, else i64), floats f64 (not
// finite: null), booleans and strings themselves; dates, times and
// date-times become strings holding their TOML text form ("2026-11-14",
// "23:00:00", "2026-11-14T08:00:00+08:00", "...Z"). A syntax error fails with
// the TOML reader's description and " at line L column C".
#ifndef TOVU_BASE_TOML_READ_H_
#define TOVU_BASE_TOML_READ_H_

#include <string_view>

#include "base/error.h"
#include "base/json/value.h"

namespace tovu::toml {

Result<json::Value> parse(std::string_view text);

}  // namespace tovu::toml

#endif  // TOVU_BASE_TOML_READ_H_
