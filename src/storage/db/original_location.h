// Where a mail of the ledger lies on its server (Database::original_location).
#ifndef TOVU_STORAGE_DB_ORIGINAL_LOCATION_H_
#define TOVU_STORAGE_DB_ORIGINAL_LOCATION_H_

#include <cstdint>
#include <string>

namespace tovu::storage::db::mail_ledger {

struct LedgerLocation {
  std::string account;  // the account key the mail was stored under
  std::string mailbox;
  std::uint32_t uid_validity = 0;
  std::uint32_t uid = 0;

  bool operator==(const LedgerLocation&) const = default;
};

}  // namespace tovu::storage::db::mail_ledger

#endif  // TOVU_STORAGE_DB_ORIGINAL_LOCATION_H_
