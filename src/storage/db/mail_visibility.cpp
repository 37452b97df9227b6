#include "storage/db/mail_visibility.h"

#include "storage/db/connection.h"

namespace tovu::storage::db::mail_visibility {

Result<void> migrate(Connection& connection) {
  if (auto table = connection.execute_batch(
          "CREATE TABLE IF NOT EXISTS mail_visibility(key TEXT PRIMARY KEY,kind TEXT NOT NULL);");
      !table) {
    return table;
  }
  return {};
}

Result<bool> promotion_key(Connection& connection, std::string_view key) {
  auto promotion = query_bool(
      connection, "SELECT EXISTS(SELECT 1 FROM mail_visibility WHERE key=?1 AND kind='promotion')",
      {key});
  if (!promotion) return fail(std::move(promotion.error()));
  return promotion->value_or(false);
}

}  // namespace tovu::storage::db::mail_visibility
