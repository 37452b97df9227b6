/*
 * Ends credential leases and answers whether a variable is in use, both through the one shared
 * table of counts.
 */
#include "storage/env_file/lease.h"

#include <utility>

namespace tovu::storage::env_file {

CredentialLease& CredentialLease::operator=(CredentialLease&& other) noexcept {
  if (this != &other) {
    release();
    name_ = std::move(other.name_);
    leases_ = std::move(other.leases_);
  }
  return *this;
}

void CredentialLease::release() noexcept {
  // Emptying the member first makes a second release do nothing; the local pointer keeps the
  // registry alive until the guard below is gone.
  const std::shared_ptr<LeaseRegistry> leases = std::exchange(leases_, nullptr);
  if (!leases) return;
  auto counts = leases->lock_anyway();
  if (leases->is_poisoned()) return;
  const auto found = counts->find(name_);
  if (found == counts->end()) return;
  // Erasing at zero keeps names without users out of the table.
  if (--found->second == 0) counts->erase(found);
}

bool LeaseHold::leased(std::string_view name) const {
  const auto found = guard_->find(name);
  return found != guard_->end() && found->second > 0;
}

}  // namespace tovu::storage::env_file
