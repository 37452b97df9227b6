// The source store's helpers that other stores share.
//
// This is the start of the module: the source reads and saves come with
// the source configuration store (completed by the configstore work).
#ifndef TOVU_STORAGE_DB_SOURCES_H_
#define TOVU_STORAGE_DB_SOURCES_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tovu::storage::db::sources {

// A shorter token is never shown, not even in part.
inline constexpr std::size_t kMinHintedToken = 16;

// The display hint of a token: its last four characters, in order; none
// for a token of fewer than 16 characters, which a hint would give away
// whole or nearly so.
std::optional<std::string> token_hint(std::string_view token);

}  // namespace tovu::storage::db::sources

#endif  // TOVU_STORAGE_DB_SOURCES_H_
