// The state of the one-time migration of legacy credentials,
// legacy-credentials.json in the account data directory: how far the
// migration got per credential item and where each item goes.
//
// decode reads the file's bytes (an open record: other keys are skipped; a
// repeated key, null or a wrong type fails with kInvalidState; every key
// takes its default when absent; inside `items` and `targets` a repeated key
// keeps its last value). An absent file means State{}. encode writes the
// indented text (two spaces, all five keys in declaration order, the maps in
// ascending byte order of their keys, no final newline).
#ifndef TOVU_STORAGE_LEGACY_CREDENTIALS_STATE_H_
#define TOVU_STORAGE_LEGACY_CREDENTIALS_STATE_H_

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

#include "base/error.h"

namespace tovu::domain::record {
template <class R>
class Table;
}  // namespace tovu::domain::record

namespace tovu::storage::legacy_credentials {

inline constexpr std::string_view kStateFileName = "legacy-credentials.json";
inline constexpr std::size_t kStateLimit = 1024 * 1024;

inline constexpr std::string_view kInvalidState = "旧凭据迁移记录无效；未覆盖";
inline constexpr std::string_view kCannotEncodeState = "无法编码迁移记录";

// Item keys: the speech service key, the AI summary key, the owner's face
// identity profile (no target variable) and, per mail source, "mail:" + id.
inline constexpr std::string_view kMiniMaxItem = "minimax";
inline constexpr std::string_view kSummaryItem = "summary";
inline constexpr std::string_view kIdentityItem = "identity:owner";
inline constexpr std::string_view kMailItemPrefix = "mail:";
std::string mail_item(std::string_view source_id);

// Item states.
inline constexpr std::string_view kPending = "pending";
inline constexpr std::string_view kAttempting = "attempting";  // begun, not finished
inline constexpr std::string_view kMigrated = "migrated";
inline constexpr std::string_view kFailed = "failed";
inline constexpr std::string_view kMissing = "missing";           // no legacy value
inline constexpr std::string_view kFilePresent = "file_present";  // the target's value stays
inline constexpr std::string_view kSourceRemoved = "source_removed";

// Whether an item in that state still waits to be moved: pending, attempting
// or failed.
bool waits(std::string_view status);

struct State {
  bool attempted = false;                      // the automatic migration of the items has run
  std::map<std::string, std::string> items;    // item key -> item state
  std::map<std::string, std::string> targets;  // item key -> environment variable
  bool hook_attempted = false;                 // the hook token migration has started
  bool hook_error = false;                     // and ended with an error

  static Result<State> decode(std::string_view bytes);
  // Fails with kCannotEncodeState when a key or value is not valid UTF-8.
  Result<std::string> encode() const;

  bool operator==(const State&) const = default;
};

// The record's table: its reader gives the detailed messages that decode
// does not show.
const domain::record::Table<State>& state_table();

}  // namespace tovu::storage::legacy_credentials

#endif  // TOVU_STORAGE_LEGACY_CREDENTIALS_STATE_H_
