// Mail review runs as a whole: whether a run ever began its analysis, the
// completion of a run from results its members already hold, its scope
// key, and the history list of runs, one per review scope. The storage
// calls (run_started, complete_reused_run, review_status, recent_reviews)
// are members of Database (database.h).
#ifndef TOVU_STORAGE_DB_REVIEW_HISTORY_H_
#define TOVU_STORAGE_DB_REVIEW_HISTORY_H_

#include <cstddef>
#include <string_view>

#include "base/error.h"
#include "domain/mail_review/review_run.h"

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

}  // namespace tovu::storage::db::review_history

#endif  // TOVU_STORAGE_DB_REVIEW_HISTORY_H_
