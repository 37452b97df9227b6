// The control operations store: one durable record per write request
// (control_operations, unique per principal and request key), the resources
// linked to it (operation_resources) and the cancellation requests
// (operation_cancellations).
//
// `link` records a resource under the operation of the current request,
// inside the caller's transaction; without an operation id it does nothing.
#ifndef TOVU_STORAGE_DB_OPERATIONS_H_
#define TOVU_STORAGE_DB_OPERATIONS_H_

#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace tovu::storage::db {
class Connection;
}  // namespace tovu::storage::db

namespace tovu::storage::db::operations {

inline constexpr std::string_view kInvalidResource = "Invalid operation resource identity";

// Schema step: creates the three tables and their indexes when missing.
Result<void> migrate(Connection& connection);

// Links (operation, kind, resource, relation) once. A resource id that is
// empty, longer than 256 bytes or holds a control character (below U+0020,
// U+007F to U+009F) is refused with kInvalidResource.
Result<void> link(Connection& connection, const std::optional<std::string>& operation_id,
                  std::string_view kind, std::string_view resource_id, std::string_view relation);

}  // namespace tovu::storage::db::operations

#endif  // TOVU_STORAGE_DB_OPERATIONS_H_
