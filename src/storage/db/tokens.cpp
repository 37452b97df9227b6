/*
 * A token takes two successful UUID draws, a failed one returning its error instead; hashing is
 * deterministic, so equal texts can be matched by hash.
 */
#include "storage/db/tokens.h"

#include "base/digest.h"
#include "base/uuid.h"

namespace tovu::storage::db {

Result<std::string> new_token() {
  auto first = uuid::generate_v4();
  if (!first) return fail(std::move(first.error()));
  auto second = uuid::generate_v4();
  if (!second) return fail(std::move(second.error()));
  return "tovu_" + uuid::simple(*first) + uuid::simple(*second);
}

std::string token_hash(std::string_view text) { return digest::sha256_hex(text); }

}  // namespace tovu::storage::db
