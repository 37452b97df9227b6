#include "storage/db/sources.h"

#include "base/text/utf8.h"

namespace tovu::storage::db::sources {

// Completed by the configstore work.
std::optional<std::string> token_hint(std::string_view token) {
  if (text::scalar_count(token) < kMinHintedToken) return std::nullopt;
  return std::string(token.substr(text::byte_offset_of_scalar(token, text::scalar_count(token) - 4)));
}

}  // namespace tovu::storage::db::sources
