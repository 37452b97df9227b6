// Random tokens and the one-way hash under which they are stored.
//
// A token is "tovu_" followed by the 32-digit simple forms of two random
// version-4 UUIDs (69 characters). Its hash is the SHA-256 of its bytes as
// 64 lower-case hex digits, without key, salt or prefix; the same digest
// serves as a plain SHA-256 hex for derived keys (scope keys, reading keys).
#ifndef TOVU_STORAGE_DB_TOKENS_H_
#define TOVU_STORAGE_DB_TOKENS_H_

#include <string>
#include <string_view>

#include "base/error.h"

namespace tovu::storage::db {

Result<std::string> new_token();
std::string token_hash(std::string_view text);

}  // namespace tovu::storage::db

#endif  // TOVU_STORAGE_DB_TOKENS_H_
