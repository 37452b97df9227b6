// Mail review runs as a whole: whether a run ever began its analysis, the
// completion of a run from results its members already hold, its scope
// key, and the history list of runs, one per review scope. The storage
// calls (run_started, complete_reused_run, review_status, recent_reviews,
// review_list) are members of Database (database.h).
#ifndef TOVU_STORAGE_DB_REVIEW_HISTORY_H_
#define TOVU_STORAGE_DB_REVIEW_HISTORY_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "domain/mail_review/review_run.h"
#include "storage/db/mail_review.h"
#include "storage/db/review_delivery.h"

namespace tovu::storage::db {
class Connection;
}  // namespace tovu::storage::db

namespace tovu::storage::db::review_history {

// complete_reused_run's refusals.
inline constexpr std::string_view kStillRunning = "分析仍在运行";
inline constexpr std::string_view kNotAllAnalysed = "仍有邮件未分析，请先开始 AI 分析";

// The most runs the history list holds.
inline constexpr std::size_t kRecentReviews = 50;

// True at the first trace of analysis work: a started row, an attempt, an
// active or interrupted state, a member the run owns or claims, a summary
// job, or an ended state with a model or counts.
Result<bool> started(Connection& connection, const domain::mail_review::ReviewRun& run);

// One entry of the history list as the storage calls of one run answer it
// (review_progress, review_delivery_job, review_status, header_only_count,
// reuse_review_results), with the member counts read in one pass.
struct ListedReview {
  domain::mail_review::ReviewRun run;  // as stored
  mail_review::ReviewCounts counts;
  std::optional<review_delivery::DeliveryJob> job;
  std::string scope;
  std::uint64_t header_only = 0;
  bool can_summarize = false;
};
Result<std::vector<ListedReview>> listed(Connection& connection);

}  // namespace tovu::storage::db::review_history

#endif  // TOVU_STORAGE_DB_REVIEW_HISTORY_H_
