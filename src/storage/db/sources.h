// The source store: the `sources` table (id, token_hash unique or null, the
// source's text form as data), its reads, the save used while no
// configuration file set is attached, and the display hint of a token.
//
// Database::sources, Database::source and Database::source_by_token are
// its reads (database.h); the save with a configuration file set attached
// is the configuration store's (configuration.h).
#ifndef TOVU_STORAGE_DB_SOURCES_H_
#define TOVU_STORAGE_DB_SOURCES_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "domain/model/jobs/source.h"

namespace tovu::storage::db {
class Connection;
}  // namespace tovu::storage::db

namespace tovu::storage::db::sources {

// Tokens shorter than this get no hint: their last characters would give
// away too much of them.
inline constexpr std::size_t kHintMinimum = 16;

// The last four characters of the token (the whole token when shorter), or
// none for a token of fewer than kHintMinimum characters. Shared by every
// place that shows a secret's hint.
std::optional<std::string> token_hint(std::string_view token);

// The stored source of the id, or none ("SELECT data FROM sources WHERE
// id=?1"; a row that does not decode answers the reader's message).
Result<std::optional<domain::model::jobs::Source>> stored(Connection& connection,
                                                          std::string_view id);

// The save without a configuration file set, in one transaction: the
// revision step, the row (a stored hash stays when none is given), the
// notification policy, the operation link ("result"), and for a disabled
// source its briefings and pending automation dispatches.
Result<domain::model::jobs::Source> save_database_only(
    Connection& connection, domain::model::jobs::Source source,
    const std::optional<std::string>& token_hash, std::optional<std::uint64_t> expected,
    const std::optional<std::string>& operation_id);

// What a change of a source that is not enabled does to its neighbours:
// briefings sent back for rework, accepted automation dispatches cancelled.
Result<void> after_disabled(Connection& connection, const domain::model::jobs::Source& source);

}  // namespace tovu::storage::db::sources

#endif  // TOVU_STORAGE_DB_SOURCES_H_
