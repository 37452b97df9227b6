// Webhook sources bound to a token variable: a source of kind "webhook"
// whose `config.token_env` names a variable takes its bearer token from it,
// and its row keeps that value's token hash (`sources.token_hash`) and its
// hint (`token_hint`, see sources::token_hint).
//
// While the variable exists, every source bound to it follows it: a value
// that is not blank sets hash and hint, a blank one clears both. When the
// variable is missing altogether, only the sources whose `config.token_mode`
// is "reference" are cleared; the others keep what they have. A source
// whose row changes goes through the source revision check
// (revisions::source), so its revision advances with its token.
#ifndef TOVU_STORAGE_DB_CREDENTIALS_BINDINGS_H_
#define TOVU_STORAGE_DB_CREDENTIALS_BINDINGS_H_

#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace tovu::storage::db {
class Connection;
}  // namespace tovu::storage::db

namespace tovu::storage::db::credentials {

// Rebinds the webhook sources of `variable` to `value` (none: the variable
// is missing), inside the caller's transaction.
Result<void> refresh_source_bindings(Connection& connection, std::string_view variable,
                                     const std::optional<std::string>& value);

}  // namespace tovu::storage::db::credentials

#endif  // TOVU_STORAGE_DB_CREDENTIALS_BINDINGS_H_
