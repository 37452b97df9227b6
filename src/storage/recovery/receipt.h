// The installation receipt, control/installation.json: the record of the
// preparation of a data directory for an installed package (or of a
// migration into it), which the service requires at every start.
//
// decode reads the file's bytes strictly (a closed record: another key, a
// repeated key, a missing required key or a wrong type fails with
// kInvalidReceipt; the five optional keys may be absent or null). encode
// writes the indented text (two spaces, keys in declaration order, absent
// optional keys left out, no final newline).
#ifndef TOVU_STORAGE_RECOVERY_RECEIPT_H_
#define TOVU_STORAGE_RECOVERY_RECEIPT_H_

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json/value.h"

namespace tovu::domain::record {
template <class R>
class Table;
}  // namespace tovu::domain::record

namespace tovu::storage::recovery {

inline constexpr std::string_view kReceiptPath = "control/installation.json";
inline constexpr std::size_t kReceiptLimit = 16384;

inline constexpr std::string_view kInvalidReceipt = "Invalid installation receipt";
inline constexpr std::string_view kCannotEncodeReceipt = "Cannot encode installation receipt";
// The start gate over the receipt, in its order: no receipt; a receipt that
// is not complete(); a database whose identity is not the receipt's.
inline constexpr std::string_view kPreparationRequired = "Installation preparation required";
inline constexpr std::string_view kPreparationIncomplete =
    "Recovery required: installation preparation is incomplete";
inline constexpr std::string_view kDatabaseIdentityChanged =
    "Recovery required: installation database identity changed";

inline constexpr std::string_view kPhasePreparing = "preparing";
inline constexpr std::string_view kPhaseReady = "ready";

struct Receipt {
  std::uint32_t schema = 1;
  std::string phase;        // kPhasePreparing, then kPhaseReady
  std::string database_id;  // empty while preparing
  std::filesystem::path backup;
  std::int64_t prepared_at = 0;  // ms since the Unix epoch
  std::uint32_t contract = 1;
  std::optional<std::filesystem::path> legacy_data_dir;
  // Carried over unchanged from the receipt a preparation replaces; nothing
  // reads their values.
  std::optional<std::filesystem::path> legacy_executable;
  std::optional<std::string> legacy_executable_sha256;
  std::optional<std::string> legacy_source_sha256;
  std::optional<std::filesystem::path> legacy_credentials_dir;

  static Result<Receipt> decode(std::string_view bytes);
  // Fails with kCannotEncodeReceipt when a path or text is not valid UTF-8.
  Result<std::string> encode() const;
  Result<json::Value> to_json_value() const;

  // Schema 1, contract 1 and phase exactly "ready".
  bool complete() const;

  bool operator==(const Receipt&) const = default;
};

// The record's table: its reader gives the detailed messages that decode
// does not show.
const domain::record::Table<Receipt>& receipt_table();

}  // namespace tovu::storage::recovery

#endif  // TOVU_STORAGE_RECOVERY_RECEIPT_H_
