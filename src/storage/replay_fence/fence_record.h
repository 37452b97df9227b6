// The replay fence file, control/replay-fence.json: the last durable
// revision of one database that the fence acknowledged.
//
// decode reads the file's bytes strictly: exactly schema, database_id and
// revision, each required (another or a repeated key, null or a wrong type
// fails; the positional form must give all three). Every failure is
// kInvalidFence. encode writes the compact text, without whitespace or a
// final newline.
#ifndef TOVU_STORAGE_REPLAY_FENCE_FENCE_RECORD_H_
#define TOVU_STORAGE_REPLAY_FENCE_FENCE_RECORD_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.h"

namespace tovu::domain::record {
template <class R>
class Table;
}  // namespace tovu::domain::record

namespace tovu::storage::replay_fence {

inline constexpr std::string_view kFencePath = "control/replay-fence.json";
inline constexpr std::size_t kFenceLimit = 4096;

inline constexpr std::string_view kInvalidFence = "Recovery required: invalid replay fence";
inline constexpr std::string_view kCannotEncodeFence = "Replay checkpoint encoding failed";

struct FenceRecord {
  std::uint32_t schema = 1;
  std::string database_id;  // the meta value service_database_id
  std::uint64_t revision = 0;

  static Result<FenceRecord> decode(std::string_view bytes);
  // Fails with kCannotEncodeFence when database_id is not valid UTF-8.
  Result<std::string> encode() const;

  bool operator==(const FenceRecord&) const = default;
};

// The record's table: its reader gives the detailed messages that decode
// does not show.
const domain::record::Table<FenceRecord>& fence_record_table();

}  // namespace tovu::storage::replay_fence

#endif  // TOVU_STORAGE_REPLAY_FENCE_FENCE_RECORD_H_
