// The migration record file of a data directory (legacy-credentials.json)
// and where each migration item goes.
//
// The record is read whole (at most 1 MiB; a missing file is State{}) and
// written whole, pretty-printed, replacing whatever the file holds; callers
// that change it hold the migration lock. A record that does not decode is
// never written over: every change starts with a successful read.
#ifndef TOVU_STORAGE_LEGACY_CREDENTIALS_RECORD_FILE_H_
#define TOVU_STORAGE_LEGACY_CREDENTIALS_RECORD_FILE_H_

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "storage/legacy_credentials/state.h"

namespace tovu::storage::legacy_credentials {

// The face profile's destination, identity/owner.bin, read with this limit.
inline constexpr std::size_t kProfileLimit = 8192;
std::filesystem::path profile_path(const std::filesystem::path& data_dir);

Result<State> read_record(const std::filesystem::path& data_dir);
Result<void> write_record(const std::filesystem::path& data_dir, const State& record);

// The variable an item is written to: its recorded target, else the
// variable of its credential name (none for identity:owner and unknown
// names).
std::optional<std::string> destination_variable(const State& record, std::string_view item);

}  // namespace tovu::storage::legacy_credentials

#endif  // TOVU_STORAGE_LEGACY_CREDENTIALS_RECORD_FILE_H_
