#include "storage/db/operations.h"

#include "base/text/unicode.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"

namespace tovu::storage::db::operations {

Result<void> migrate(Connection& connection) {
  return connection.execute_batch(
      "CREATE TABLE IF NOT EXISTS control_operations(id TEXT PRIMARY KEY,principal TEXT NOT "
      "NULL,request_key TEXT NOT NULL,method TEXT NOT NULL,fingerprint TEXT NOT NULL,state TEXT NOT "
      "NULL,created_at INTEGER NOT NULL,updated_at INTEGER NOT NULL,UNIQUE(principal,request_key));"
      "CREATE INDEX IF NOT EXISTS control_operations_state ON control_operations(state);"
      "CREATE TABLE IF NOT EXISTS operation_resources(operation_id TEXT NOT NULL REFERENCES "
      "control_operations(id),kind TEXT NOT NULL,resource_id TEXT NOT NULL,relation TEXT NOT "
      "NULL,PRIMARY KEY(operation_id,kind,resource_id,relation));"
      "CREATE INDEX IF NOT EXISTS operation_resource_lookup ON operation_resources(kind,resource_id);"
      "CREATE TABLE IF NOT EXISTS operation_cancellations(operation_id TEXT PRIMARY KEY REFERENCES "
      "control_operations(id),requested_at INTEGER NOT NULL);");
}

Result<void> link(Connection& connection, const std::optional<std::string>& operation_id,
                  std::string_view kind, std::string_view resource_id, std::string_view relation) {
  if (!operation_id) return {};
  if (resource_id.empty() || resource_id.size() > 256 || text::has_control(resource_id)) {
    return fail(std::string(kInvalidResource));
  }
  return execute(connection, "INSERT OR IGNORE INTO operation_resources VALUES(?1,?2,?3,?4)",
                 {*operation_id, kind, resource_id, relation});
}

}  // namespace tovu::storage::db::operations

namespace tovu::storage::db {

boost::asio::awaitable<Result<void>> Database::link_operation(
    std::optional<std::string> operation_id, std::string kind, std::string resource_id,
    std::string relation) const {
  auto work = [operation_id = std::move(operation_id), kind = std::move(kind),
               resource_id = std::move(resource_id),
               relation = std::move(relation)](Connection& connection) {
    return operations::link(connection, operation_id, kind, resource_id, relation);
  };
  co_return co_await call(std::move(work));
}

}  // namespace tovu::storage::db
