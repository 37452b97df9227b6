// Configuration revisions: an unsigned counter per configuration kind
// ("source", "automation_rule", "credential") and item id, 0 when never
// written (configuration_revisions), and the fingerprints the stores compare
// to notice a change outside the database (configuration_fingerprints).
//
// A change names the revision it was based on; one that names another
// revision is refused with kConfigurationConflict. A revision advances by
// exactly one, inside the transaction of the change it stands for, when the
// item really changed: its stored form differs (compared as JSON values
// without their `revision` member), its token hash changed, it was deleted,
// or a fingerprint it depends on changed. Its largest value is
// 9223372036854775807; advancing from there fails with kRevisionExhausted.
// Rows are never deleted: an item created again continues from its old
// revision.
//
// Every function here runs inside its caller's transaction on the
// database thread and never begins, commits or rolls back one.
#ifndef TOVU_STORAGE_DB_REVISIONS_H_
#define TOVU_STORAGE_DB_REVISIONS_H_

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/error.h"

namespace tovu::domain::model::jobs {
struct AutomationRule;
struct Source;
}  // namespace tovu::domain::model::jobs

namespace tovu::storage::db {
class Connection;
}  // namespace tovu::storage::db

namespace tovu::storage::db::revisions {

inline constexpr std::string_view kConfigurationConflict =
    "CONFIGURATION_CONFLICT: Configuration changed; reload before saving";
inline constexpr std::string_view kRevisionExhausted = "Configuration revision exhausted";
inline constexpr std::string_view kInvalidConfiguration = "Invalid configuration";
inline constexpr std::uint64_t kMaxRevision = 9223372036854775807ULL;

// Schema step: creates both tables when missing and gives every source and
// every automation rule without a revision row one, holding the revision of
// its stored record (0 without one). Existing rows never change.
Result<void> migrate(Connection& connection);

// The item's revision (0 without a row).
Result<std::uint64_t> current(Connection& connection, std::string_view kind, std::string_view id);
// Stores `current` + 1 and answers it.
Result<std::uint64_t> bump(Connection& connection, std::string_view kind, std::string_view id,
                           std::uint64_t current);
// The current revision, refused when `expected` is given and differs.
Result<std::uint64_t> check(Connection& connection, std::string_view kind, std::string_view id,
                            std::optional<std::uint64_t> expected);
// check, then advances the revision of a deleted item.
Result<void> deleted(Connection& connection, std::string_view kind, std::string_view id,
                     std::optional<std::uint64_t> expected);

// Sets the source's `revision` to its revision after the check: advanced
// (and true) when the source is new, its stored form differs or, when
// `token_hash` is given (empty: no token), the stored hash differs;
// otherwise the current one (and false).
Result<bool> source(Connection& connection, domain::model::jobs::Source& source,
                    const std::optional<std::string_view>& token_hash,
                    std::optional<std::uint64_t> expected);
// The same for an automation rule, without a token.
Result<bool> rule(Connection& connection, domain::model::jobs::AutomationRule& rule,
                  std::optional<std::uint64_t> expected);

// Stamps the item with the fingerprint of what it depends on: a new or
// different fingerprint advances the revision (the first stamp always
// does). Answers the revision after the stamp.
Result<std::uint64_t> fingerprint(Connection& connection, std::string_view kind,
                                  std::string_view id, std::string_view fingerprint);
// The revision `fingerprint` would answer, read without writing.
Result<std::uint64_t> fingerprint_unstored(Connection& connection, std::string_view kind,
                                           std::string_view id, std::string_view fingerprint);

}  // namespace tovu::storage::db::revisions

#endif  // TOVU_STORAGE_DB_REVISIONS_H_
