// A database of its own per test of the operations store, with operations,
// resources and cancellation requests seeded by SQL and read back.
#ifndef TOVU_TESTS_STORAGE_DB_OPERATIONS_OPERATIONS_FIXTURE_H_
#define TOVU_TESTS_STORAGE_DB_OPERATIONS_OPERATIONS_FIXTURE_H_

#include <cstdint>
#include <optional>
#include <string>

#include "storage/db/operations.h"
#include "storage/db/store_fixture.h"

namespace tovu::testing {

// "true" or "false", or the failure's message.
inline std::string answer(const Result<bool>& result) {
  return result ? (*result ? "true" : "false") : result.error().message;
}
// "some" or "none", or the failure's message.
template <class T>
inline std::string answer(const Result<std::optional<T>>& result) {
  return result ? (*result ? "some" : "none") : result.error().message;
}

class OperationsTest : public StoreTest {
 protected:
  // An operation row; the request key is the id.
  void add_operation(const std::string& id, const std::string& state,
                     std::int64_t created_at = 100, const std::string& principal = "owner") {
    sql("INSERT INTO control_operations VALUES(" + quoted(id) + "," + quoted(principal) + "," +
        quoted(id) + ",'m','f'," + quoted(state) + "," + std::to_string(created_at) + "," +
        std::to_string(created_at) + ")");
  }
  std::string state_of(const std::string& id) {
    return value("SELECT state FROM control_operations WHERE id=" + quoted(id));
  }
  std::string updated_of(const std::string& id) {
    return value("SELECT updated_at FROM control_operations WHERE id=" + quoted(id));
  }
  std::string cancellations(const std::string& id) {
    return value("SELECT COUNT(*)||' '||COALESCE(MAX(requested_at),'-') FROM "
                 "operation_cancellations WHERE operation_id=" +
                 quoted(id));
  }
};

}  // namespace tovu::testing

#endif  // TOVU_TESTS_STORAGE_DB_OPERATIONS_OPERATIONS_FIXTURE_H_
