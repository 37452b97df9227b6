/*
 * Converts a FenceRecord to and from its file text, with one shared field table driving both
 * directions, so a field added to the struct is neither read nor written until it is listed there.
 */
#include "storage/replay_fence/fence_record.h"

#include "base/text/utf8.h"
#include "domain/record/record.h"

namespace tovu::storage::replay_fence {

namespace record = domain::record;

const record::Table<FenceRecord>& fence_record_table() {
  static const record::Table<FenceRecord> table{
      "FenceRecord",
      record::Unknown::refuse,
      {record::required("schema", &FenceRecord::schema),
       record::required("database_id", &FenceRecord::database_id),
       record::required("revision", &FenceRecord::revision)}};
  return table;
}

Result<FenceRecord> FenceRecord::decode(std::string_view bytes) {
  auto fence = record::from_text(bytes, fence_record_table());
  if (!fence) return fail(std::string(kInvalidFence));
  return fence;
}

Result<std::string> FenceRecord::encode() const {
  std::string text = record::to_text(*this, fence_record_table());
  // Checked before the caller writes anything, so a failed encoding leaves the existing fence file
  // untouched.
  if (!text::is_valid_utf8(text)) return fail(std::string(kCannotEncodeFence));
  return text;
}

}  // namespace tovu::storage::replay_fence
