// Whether the service's store takes writes.
//
//   if (auto fault = db.store_fault(); fault != StoreFault::none)
//     report["storage_reason"] = store_health::reason(fault);
//
// The database thread marks the store with the fault of every storage call
// that failed for the store's own sake (a full disk, a read-only or failing
// file system, a damaged or unopenable file) and clears the mark when a
// later call commits a change; the handle's log sync marks its failures
// too. So the mark stands from the first write that failed until the next
// one that succeeds. The configuration files and the environment file
// beside the database keep one health of their own the same way, marked
// and cleared by the writes of any of them (config_file.h,
// env_file/store.h): a database that still commits into its log says
// nothing of whether a file can be written.
#ifndef TOVU_STORAGE_DB_STORE_HEALTH_H_
#define TOVU_STORAGE_DB_STORE_HEALTH_H_

#include <atomic>
#include <string_view>

#include "base/error.h"

namespace tovu::storage::db {

class StoreHealth {
 public:
  void mark(StoreFault fault) { fault_.store(fault, std::memory_order_relaxed); }
  void clear() { fault_.store(StoreFault::none, std::memory_order_relaxed); }
  // The last fault marked, none once a commit cleared it.
  StoreFault fault() const { return fault_.load(std::memory_order_relaxed); }
  // The outcome of a write of one of the store's own files: a success
  // clears the mark; a failure carries its fault (store_health::file_fault)
  // and marks it when it has one.
  Result<void> record_file_write(Result<void> written);

 private:
  std::atomic<StoreFault> fault_{StoreFault::none};
};

namespace store_health {

// The fault of a failed system call on the store's files: no space (ENOSPC,
// EDQUOT), read-only (EROFS), any other an I/O error.
StoreFault fault_of_errno(int error);

// A failed write of one of the store's own files (its configuration
// documents beside the database) carries the fault of its system call when
// that is no space or a read-only file system: as for the database itself,
// the store takes no writes then. Any other failure is left as it is.
Error file_fault(Error failure);

// The status's word for a fault: "no space left", "read-only", "I/O error",
// "damaged", "cannot open"; empty for none.
std::string_view reason(StoreFault fault);

}  // namespace store_health

}  // namespace tovu::storage::db

#endif  // TOVU_STORAGE_DB_STORE_HEALTH_H_
