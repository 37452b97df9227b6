// Mails whose AI classification is outstanding, and the storing of one
// mail's classification for the summary attempt that asked for it.
//
// A mail awaits classification while its live decision is "processing" or
// "uncertain" and its ledger row has no finished analysis ("done" with an
// analysis). The mail identity of an event joins events, live_mail_decisions
// and mail_ledger. The storage calls `Database::classification_pending` and
// `Database::apply_classification` are declared in database.h.
#ifndef TOVU_STORAGE_DB_AI_RECOVERY_H_
#define TOVU_STORAGE_DB_AI_RECOVERY_H_

#include <string>
#include <string_view>

#include "base/error.h"
#include "domain/mail_policy/analysis.h"
#include "domain/model/jobs/event_record.h"

namespace tovu::domain::model::jobs {
struct Job;
}  // namespace tovu::domain::model::jobs

namespace tovu::storage::db {
class Connection;
}  // namespace tovu::storage::db

namespace tovu::storage::db::ai_recovery {

inline constexpr std::string_view kClassificationStale = "整理任务已更新，旧分类已停止";
inline constexpr std::string_view kSourceStopped = "邮件来源已停用，旧分类已停止";
inline constexpr std::string_view kNoMailIdentity = "邮件缺少原文身份";
inline constexpr std::string_view kMailBusy = "邮件正在由其他整理任务处理，请稍后重试";
inline constexpr std::string_view kFilteredReason = "邮件已分类过滤，原文保留在邮箱记录中";

// One mail's classification, for the summary attempt that started it.
struct Classification {
  domain::mail_policy::Analysis analysis;
  std::string job_id;
  std::string attempt_id;                    // the job's attempt when it started
  domain::model::jobs::EventRecord event;    // the mail event of the job
};

// Whether a job of kind "briefing" or "event" still holds a mail whose
// classification is outstanding (other kinds never do).
Result<bool> unclassified(Connection& connection, const domain::model::jobs::Job& job);
// Whether any mail's classification is outstanding at all: without one no
// job is `unclassified`, so a pass over many jobs asks this once first.
Result<bool> any_unclassified(Connection& connection);

// Whether the source is enabled with summaries on; a missing source fails
// with kNoRows.
Result<bool> source_summarizes(Connection& connection, std::string_view source_id);

// Whether the mail's ledger row holds a finished analysis; a missing row
// fails with kNoRows.
Result<bool> analysis_done(Connection& connection, std::string_view mail_identity);

}  // namespace tovu::storage::db::ai_recovery

#endif  // TOVU_STORAGE_DB_AI_RECOVERY_H_
