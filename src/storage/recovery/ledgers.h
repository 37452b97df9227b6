// Recovery ledgers: the rows that record what the service already took in,
// claimed, played or ran (source receipts and tombstones, mail and SMS
// claims, briefing members, playback runs, control operations, automation
// dispatches, review deliveries, collection cursors). `ledgers` digests
// each row of the twelve ledger tables that exist, by its identity column;
// `conserved` requires every row of an earlier reading, unchanged, in a
// later one (rows may be added) and answers how many it compared.
//
// `status` is the offline recovery status: under the data directory's
// instance lock and the legacy hold, the receipt once the start gate
// accepts the directory.
#ifndef TOVU_STORAGE_RECOVERY_LEDGERS_H_
#define TOVU_STORAGE_RECOVERY_LEDGERS_H_

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "base/error.h"
#include "storage/recovery/receipt.h"

namespace tovu::storage::db {
class Connection;
}  // namespace tovu::storage::db

namespace tovu::storage::recovery {

inline constexpr std::string_view kConservationFailed =
    "Recovery ledger conservation failed; execution remains stopped";

// Ledger name -> row identity -> row digest (64 lowercase hex characters).
using RecoveryLedgers = std::map<std::string, std::map<std::string, std::string>>;

Result<RecoveryLedgers> ledgers(db::Connection& connection);
// The number of rows of `before`, when `after` holds each of them unchanged.
Result<std::uint64_t> conserved(const RecoveryLedgers& before, const RecoveryLedgers& after);

Result<Receipt> status(const std::filesystem::path& data_dir);

}  // namespace tovu::storage::recovery

#endif  // TOVU_STORAGE_RECOVERY_LEDGERS_H_
