// Credential leases: code that is about to use a secret of the managed file
// counts itself as a user of its variable, so that the clean-up of owned
// mail credentials leaves the variable alone until the use is over.
//
// A lease never blocks a change of the file. Take one with
// `EnvStore::lease`; dropping it ends the use. `EnvStore::hold_leases`
// holds the whole table: no lease begins or ends while the hold lives.
#ifndef TOVU_STORAGE_ENV_FILE_LEASE_H_
#define TOVU_STORAGE_ENV_FILE_LEASE_H_

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "base/sync/guarded.h"

namespace tovu::storage::env_file {

// Variable name -> number of current users; names without users are absent.
using LeaseCounts = std::map<std::string, std::size_t, std::less<>>;
using LeaseRegistry = sync::Guarded<LeaseCounts>;

class CredentialLease {
 public:
  CredentialLease(std::string name, std::shared_ptr<LeaseRegistry> leases)
      : name_(std::move(name)), leases_(std::move(leases)) {}
  CredentialLease(CredentialLease&&) noexcept = default;
  CredentialLease& operator=(CredentialLease&& other) noexcept;
  CredentialLease(const CredentialLease&) = delete;
  CredentialLease& operator=(const CredentialLease&) = delete;
  // Counts one user less; a broken registry or a missing entry: nothing.
  ~CredentialLease() { release(); }

  const std::string& name() const { return name_; }

 private:
  void release() noexcept;

  std::string name_;
  std::shared_ptr<LeaseRegistry> leases_;
};

// The lease table held for the life of this object (one thread, no
// suspension point in between); `leased` answers under that hold.
class LeaseHold {
 public:
  explicit LeaseHold(LeaseRegistry::Guard guard) : guard_(std::move(guard)) {}
  LeaseHold(LeaseHold&&) noexcept = default;

  bool leased(std::string_view name) const;

 private:
  LeaseRegistry::Guard guard_;
};

}  // namespace tovu::storage::env_file

#endif  // TOVU_STORAGE_ENV_FILE_LEASE_H_
