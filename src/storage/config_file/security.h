// The protection data of the configuration files, the content of
// security.json: the history password hash and the token hash of each
// source.
//
// Read from a parsed JSON value "as a whole with defaults": unknown keys are
// skipped, an absent `history_password_hash` is none (null too) and an
// absent `source_token_hashes` is empty (null is refused; every value must
// be a string); an array is read by position. A key given twice in the file
// has already kept its last value in the parse. The file layer itself
// requires both keys to be present before it reads the record, and turns a
// failure into its own message.
//
// Written as security.json holds it: pretty JSON, two-space indentation,
// `history_password_hash` (null without a password) then
// `source_token_hashes` with its keys in ascending byte order, no final
// line feed.
#ifndef TOVU_STORAGE_CONFIG_FILE_SECURITY_H_
#define TOVU_STORAGE_CONFIG_FILE_SECURITY_H_

#include <map>
#include <optional>
#include <string>

#include "base/error.h"
#include "base/json/value.h"

namespace tovu::storage::config_file {

struct Security {
  std::optional<std::string> history_password_hash;
  std::map<std::string, std::string> source_token_hashes;  // source id to token hash

  static Result<Security> from_json_value(const json::Value& value);
  std::string to_json_text() const;

  bool operator==(const Security&) const = default;
};

}  // namespace tovu::storage::config_file

#endif  // TOVU_STORAGE_CONFIG_FILE_SECURITY_H_
