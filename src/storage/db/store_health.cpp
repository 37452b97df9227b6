/*
 * Maps the errno of a failed file operation to a store fault, gives each fault its status wording,
 * and lets the outcome of a file write set or clear the StoreHealth mark.
 */
#include "storage/db/store_health.h"

#include <cerrno>
#include <utility>

namespace tovu::storage::db::store_health {

StoreFault fault_of_errno(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
      return StoreFault::no_space;
    case EROFS:
      return StoreFault::read_only;
    default:
      return StoreFault::io_error;
  }
}

Error file_fault(Error failure) {
  const int error = failure.os_error;
  // A fault already set wins over errno. The errno is tested first because fault_of_errno turns
  // any other value, even 0, into io_error.
  if (failure.store_fault == StoreFault::none && (error == ENOSPC || error == EDQUOT || error == EROFS)) {
    failure.store_fault = fault_of_errno(error);
  }
  return failure;
}

std::string_view reason(StoreFault fault) {
  switch (fault) {
    case StoreFault::none:
      return "";
    case StoreFault::no_space:
      return "no space left";
    case StoreFault::read_only:
      return "read-only";
    case StoreFault::io_error:
      return "I/O error";
    case StoreFault::damaged:
      return "damaged";
    case StoreFault::cannot_open:
      return "cannot open";
  }
  return "";
}

}  // namespace tovu::storage::db::store_health

namespace tovu::storage::db {

Result<void> StoreHealth::record_file_write(Result<void> written) {
  if (written) {
    clear();
    return written;
  }
  Error failure = store_health::file_fault(std::move(written.error()));
  // A failure without a fault leaves an earlier mark standing; only a success clears it.
  if (failure.store_fault != StoreFault::none) mark(failure.store_fault);
  return fail(std::move(failure));
}

}  // namespace tovu::storage::db
