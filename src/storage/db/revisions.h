// Configuration revisions: an unsigned counter per configuration kind
// ("source", "automation_rule", "credential") and item id, 0 when never
// written (configuration_revisions), and the fingerprints the stores compare
// to notice a change (configuration_fingerprints).
#ifndef TOVU_STORAGE_DB_REVISIONS_H_
#define TOVU_STORAGE_DB_REVISIONS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace tovu::domain::model::jobs {
struct Source;
}  // namespace tovu::domain::model::jobs

namespace tovu::storage::db {
class Connection;
}  // namespace tovu::storage::db

namespace tovu::storage::db::revisions {

// Schema step: creates both tables when missing and gives every source and
// every automation rule without a revision row one, holding the revision of
// its stored record (0 without one). Existing rows never change.
Result<void> migrate(Connection& connection);

// The functions below run inside the caller's transaction. Completed by the
// configstore work.

inline constexpr std::string_view kConflict =
    "CONFIGURATION_CONFLICT: Configuration changed; reload before saving";
inline constexpr std::uint64_t kMaxRevision = 9223372036854775807ull;

// The revision of the item, 0 without a row.
Result<std::uint64_t> current(Connection& connection, std::string_view kind, std::string_view id);
// Stores current + 1 and answers it; "Configuration revision exhausted" at
// the largest revision.
Result<std::uint64_t> bump(Connection& connection, std::string_view kind, std::string_view id,
                           std::uint64_t current);
// Advances the item's revision when `fingerprint` is not the stored one
// (the first stamp always does) and stores it; the revision afterwards.
Result<std::uint64_t> fingerprint(Connection& connection, std::string_view kind, std::string_view id,
                                  std::string_view fingerprint);
// Checks `expected` against the source's revision and advances it when the
// source differs from its stored row (without `revision`) or, with a token
// hash given (empty: no token), when the token changes; sets the source's
// `revision` to the revision afterwards. Whether it advanced.
Result<bool> source(Connection& connection, domain::model::jobs::Source& source,
                    const std::optional<std::string>& token_hash, std::optional<std::uint64_t> expected);

}  // namespace tovu::storage::db::revisions

#endif  // TOVU_STORAGE_DB_REVISIONS_H_
