// The event intake: an item a source hands over becomes stored work. One
// call checks the source, answers a repeated request with its earlier
// result, validates the text, applies the source's rules (urgent keywords,
// VIP and muted senders, include and exclude keywords), and then hands the
// item to a debounce batch of its webhook source, folds it into an earlier
// job of the same conversation, or makes a new job; it writes the event,
// the job, the receipt of the request key and the links to the control
// operation together.
//
// `ingest_in` is the body: it runs inside a write transaction its caller
// owns and never commits or rolls back; any failure it answers must roll
// the whole transaction back, so a refused item leaves no trace.
// `Database::ingest` (database.h, section intake.cpp) runs it as one
// storage call in a transaction of its own, under the control operation of
// the calling request. (Other parts of the system call the body
// Database::ingest_in.)
#ifndef TOVU_STORAGE_DB_INTAKE_H_
#define TOVU_STORAGE_DB_INTAKE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "domain/model/jobs/incoming.h"
#include "domain/model/jobs/job.h"
#include "domain/model/jobs/source.h"

namespace tovu::storage::db {
class Connection;
}  // namespace tovu::storage::db

namespace tovu::storage::db::jobs_store {

inline constexpr std::string_view kSourceDeleted = "来源已删除";
inline constexpr std::string_view kSourceDisabled = "来源已停用";
inline constexpr std::string_view kMailConfigChanged = "邮箱配置已改变，忽略旧连接结果";
inline constexpr std::string_view kIdempotencyConflict =
    "IDEMPOTENCY_CONFLICT: 相同幂等键对应不同内容";
inline constexpr std::string_view kInvalidText = "VALIDATION: 文本须为 1 至 10000 字符";
inline constexpr std::string_view kMutedSender = "已按来源静音发送方规则过滤，原文保留";
inline constexpr std::string_view kFilteredByKeywords = "已按来源关键词规则过滤，原文保留";
inline constexpr std::string_view kNoSummary = "未启用 AI 整理；消息已保留，不自动播报原文";

// The job an intake answers, and whether this call stored the item (a new
// job, an earlier job that took it in, or a debounce batch).
struct IngestResult {
  domain::model::jobs::Job job;
  bool created = false;
};

// One item for the intake.
struct Ingest {
  domain::model::jobs::Incoming item;
  domain::model::jobs::Source source;  // the caller's copy; the stored one is used
  std::string kind;                    // "event", "speak", "reminder", ...
  std::optional<std::string> request_key;
  std::uint64_t merge_window_seconds = 0;
  // The item is the whole effect of the calling request: when it is stored,
  // the request's running control operation is recorded "succeeded" in the
  // same transaction (one commit instead of two, none in front of the
  // delivery pass that the stored job wakes).
  bool completes_operation = false;
};

Result<IngestResult> ingest_in(Connection& connection, const Ingest& request,
                               const std::optional<std::string>& operation_id);

}  // namespace tovu::storage::db::jobs_store

#endif  // TOVU_STORAGE_DB_INTAKE_H_
