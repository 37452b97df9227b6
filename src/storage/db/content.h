// The content steps of a job's AI pipeline (content_steps, one row per job,
// input key and step name) and the speech audio cache (speech_audio, one row
// per job and spoken part); both go with their job.
//
// A step is stored once per job, input key and name (a second store keeps
// the first data) and read back as the JSON value it was stored as. The
// steps of one job may hold at most kContentBudget bytes of JSON text, over
// every input key; a store that would pass it is refused and keeps what was
// stored. Clearing a step also clears every "merging:" step and
// "compressing:once" of its input key, whose results were derived from it.
// The storage calls (`Database::step`, `save_step`, `clear_steps`,
// `update_content`) are declared in database.h; none opens a transaction.
#ifndef TOVU_STORAGE_DB_CONTENT_H_
#define TOVU_STORAGE_DB_CONTENT_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json/value.h"

namespace tovu::storage::db {
class Connection;
}  // namespace tovu::storage::db

namespace tovu::storage::db::content {

inline constexpr std::int64_t kContentBudget = 4'194'304;
inline constexpr std::string_view kBudgetReached = "内容缓存达到资源预算，已保留已完成步骤";
inline constexpr std::string_view kStepsStopped = "整理任务已更新，旧步骤已停止";

// Schema step: creates content_steps and speech_audio when missing.
Result<void> migrate(Connection& connection);

// A stored step's `data` read back (a content or a reading step): nothing
// without a row, else its JSON value; a read or parse failure as its text.
Result<std::optional<json::Value>> parsed_step(Result<std::optional<std::string>> data);

}  // namespace tovu::storage::db::content

#endif  // TOVU_STORAGE_DB_CONTENT_H_
