// Configuration revisions: an unsigned counter per configuration kind
// ("source", "automation_rule", "credential") and item id, 0 when never
// written (configuration_revisions), and the fingerprints the stores compare
// to notice a change (configuration_fingerprints).
#ifndef TOVU_STORAGE_DB_REVISIONS_H_
#define TOVU_STORAGE_DB_REVISIONS_H_

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/error.h"

namespace tovu::domain::model::jobs {
struct AutomationRule;
}  // namespace tovu::domain::model::jobs

namespace tovu::storage::db {
class Connection;
}  // namespace tovu::storage::db

namespace tovu::storage::db::revisions {

// Schema step: creates both tables when missing and gives every source and
// every automation rule without a revision row one, holding the revision of
// its stored record (0 without one). Existing rows never change.
Result<void> migrate(Connection& connection);

inline constexpr std::string_view kConflict =
    "CONFIGURATION_CONFLICT: Configuration changed; reload before saving";
inline constexpr std::string_view kExhausted = "Configuration revision exhausted";
inline constexpr std::string_view kInvalidConfiguration = "Invalid configuration";

// The item's revision, 0 without a row.
Result<std::uint64_t> current(Connection& connection, std::string_view kind, std::string_view id);
// Stores current + 1 and answers it; kExhausted from 9223372036854775807 on.
Result<std::uint64_t> bump(Connection& connection, std::string_view kind, std::string_view id,
                           std::uint64_t current);
// Refuses a stale expected revision with kConflict; sets the rule's
// revision to the current one, or to the next one when the rule differs
// from the stored rule (compared without "revision"; a new rule differs),
// and answers whether it advanced.
Result<bool> rule(Connection& connection, domain::model::jobs::AutomationRule& rule,
                  std::optional<std::uint64_t> expected);

}  // namespace tovu::storage::db::revisions

#endif  // TOVU_STORAGE_DB_REVISIONS_H_
