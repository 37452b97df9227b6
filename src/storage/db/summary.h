// The summary bookkeeping of the job store: which summary attempt runs for a
// job, what a failed attempt leads to, expiry of stopped jobs, the inputs a
// summary is written from, the re-read of one mail from its server
// (mail_summary_inputs, one row per job and event, gone with either), and
// the summary part of the start-up recovery.
//
// Failure rule: a summary refused for naming a verification code settles
// the job as skipped (settle_code_refusal); a timeout, connection,
// rate-limit, unavailable or invalid response failure is retried while at most 2 attempts were started, after
// 30,000 ms (120,000 ms after the second attempt, or the service's
// retry-after of up to 300 s when longer); otherwise, and for
// authentication, configuration and rejected failures, the job fails. An
// attempt is held 89,999 ms; the next start request after that records it
// as a timeout. Attempt and re-read ids are tokens: each later call checks
// its own against the job before it writes, so stale work changes nothing.
// The storage calls are declared in database.h.
#ifndef TOVU_STORAGE_DB_SUMMARY_H_
#define TOVU_STORAGE_DB_SUMMARY_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "domain/model/jobs/event_record.h"
#include "domain/model/jobs/job.h"
#include "domain/summary_retry.h"

namespace tovu::storage::db {
class Connection;
}  // namespace tovu::storage::db

namespace tovu::storage::db::summary {

// How long a started attempt or re-read is held, in milliseconds.
inline constexpr std::int64_t kAttemptHeldMs = 89'999;

// Values of Job::wait_reason written here.
namespace wait_reason {
inline constexpr std::string_view in_progress = "summary_in_progress";
inline constexpr std::string_view retry_scheduled = "summary_retry_scheduled";
inline constexpr std::string_view retry_exhausted = "summary_retry_exhausted";
inline constexpr std::string_view needs_attention = "summary_needs_attention";
inline constexpr std::string_view mail_refresh = "mail_refresh_in_progress";
inline constexpr std::string_view queued_after_reload = "summary_queued_after_reload";
// Settled: its summary named a verification code, or its mail is a code
// mail, so it is never spoken.
inline constexpr std::string_view holds_code = "summary_holds_code";
}  // namespace wait_reason

inline constexpr std::string_view kNoReloadNeeded =
    "此记录无需重新整理；已播报或处理的消息不会重新入队";
inline constexpr std::string_view kReloadRunning = "正在重新读取原文，请稍候";
inline constexpr std::string_view kSummaryRunning = "AI 正在整理，请等待本次请求结束";
inline constexpr std::string_view kNotInJob = "消息不属于此播报记录";
inline constexpr std::string_view kNoServerLocation = "旧邮件缺少服务器定位信息，请在邮箱中查看";
inline constexpr std::string_view kScopeChanged = "邮箱账号或文件夹已改变，请重新检查范围";
inline constexpr std::string_view kRereadUnusable = "重读的邮件身份或正文不可用，未发起 AI 整理";
inline constexpr std::string_view kRereadFailed = "原文重读失败，未发起新的 AI 请求";
inline constexpr std::string_view kRereadStale = "记录状态已改变，未重新安排整理";

// A started summary attempt, handed back with its failure.
struct SummaryClaim {
  std::string job_id;
  std::vector<std::string> event_ids;  // the job's events when the attempt started
  std::string attempt_id;
  std::uint32_t attempt = 0;  // the job's `attempts` with this one

  bool operator==(const SummaryClaim&) const = default;
};

// A started re-read of one mail of a job.
struct MailReloadTicket {
  std::string job_id;
  std::string event_id;
  std::string reload_id;
  std::vector<std::string> event_ids;  // the job's events at the start
  std::string mail_identity;           // the mail's ledger key
  std::string text;                    // the job's text at the start

  bool operator==(const MailReloadTicket&) const = default;
};

// What a summary of the job reads: its visible events by time, and whether a
// re-read message stood in for a stored mail.
struct MailInputs {
  std::vector<domain::model::jobs::EventRecord> events;
  bool reread_used = false;
};

// Schema step: creates mail_summary_inputs when missing, and the partial
// index of the jobs the start-up recovery may settle.
Result<void> migrate(Connection& connection);

// The failure rule, applied to the job in place at `now`.
void record_failure(domain::model::jobs::Job& job,
                    const domain::summary_retry::SummaryFailure& failure, std::int64_t now);

// Whether the failure is the refusal of a summary that named a
// verification code of the job's messages.
bool is_code_refusal(const domain::summary_retry::SummaryFailure& failure);

// A job whose summary was refused for naming a verification code, settled
// for good at `now` (the failure rule never retries it): "skipped" with the
// wait reason holds_code, no text, no error, and the codes (those the
// refused texts named, `named_codes`, and those its messages label) kept
// back with its events and masked in its title and presentations.
Result<void> settle_code_refusal(Connection& connection, domain::model::jobs::Job& job,
                                 const std::vector<std::string>& named_codes, std::int64_t now);

// Whether the job keeps its messages' texts to itself for holding a
// verification code: settled so (wait reason holds_code), or refused for it
// by an earlier version and not yet settled. Its original text is in no
// list, and every text of its messages is shown with those codes masked.
bool holds_code(const domain::model::jobs::Job& job);

// An interrupted or failed job whose expiry has come (and that is neither
// handled nor deleted) becomes "expired" without a wait reason; true when
// it changed. `updated_at` is the caller's.
bool expire_stopped(domain::model::jobs::Job& job, std::int64_t now);

// Whether the summary attempt `attempt_id` still holds the job: the job
// waits in "pending_summary", is neither handled nor deleted, and its
// running attempt is that one.
bool attempt_holds(const domain::model::jobs::Job& job, std::string_view attempt_id);

// The summary part of the start-up recovery (interrupted_work.h): among the
// jobs in "pending_summary" or "failed", a re-read of a mail left running
// fails as "mail_read", a summary attempt left running fails as a timeout,
// an older version's failure left in "pending_summary" becomes a
// "legacy_failure", and a summary an older version refused for naming a
// code is settled (settle_code_refusal, the code-like words of its title
// with a digit taken for the codes it named). Each job's writes commit by
// themselves; the first failure ends it. It reads the jobs of one window of
// rows (rowid after `after`, up to and with `through`).
struct JobRows {
  std::int64_t after = 0;
  std::int64_t through = 0;
};
Result<void> recover_summary_jobs(Connection& connection, JobRows rows);

// Whether more than `held` milliseconds passed from `since` to `now` (a
// `since` after `now` never has).
bool elapsed_beyond(std::int64_t since, std::int64_t now, std::int64_t held);

}  // namespace tovu::storage::db::summary

#endif  // TOVU_STORAGE_DB_SUMMARY_H_
