// The job store: jobs as the user may see them, the read-modify-write of
// one job, the jobs that wait for a summary or for delivery, the visible
// events behind a job, the reminder page, and the statements that other
// stores' calls run (the delivery wake-up, a source's active jobs, one
// event's data). The intake of new items is the same module's other half
// (intake.h). The Database calls are in database.h, section jobs_store.cpp.
//
// A job is read as a job row or, failing that, as the placeholder of an
// external batch, projected through the mail visibility (a hidden job
// answers kHiddenByMailType), and given its playback history and, for a
// completed job whose run completed, the delivery time it lacks; none of
// that is written back.
#ifndef TOVU_STORAGE_DB_JOBS_STORE_H_
#define TOVU_STORAGE_DB_JOBS_STORE_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "domain/model/jobs/job.h"
#include "domain/reminders/plan.h"

namespace tovu::storage::db {
class Connection;
}  // namespace tovu::storage::db

namespace tovu::storage::db::jobs_store {

inline constexpr std::string_view kHiddenByMailType = "此记录已按邮件类型隐藏，原始邮件仍保留";
inline constexpr std::string_view kPlaybackChanged = "播放任务已改变";
inline constexpr std::string_view kHistoricalMailTitle = "需要核对的历史邮件";
inline constexpr std::string_view kHistoricalMailBody =
    "部分原始成员已按邮件类型隐藏，请查看原文核对其余事项。";

// A change of one stored job for Database::update_job; a failure refuses
// the change and nothing is written.
using JobEdit = std::function<Result<void>(domain::model::jobs::Job&)>;

// The delivery worker's playback start: a paused or synthesizing job that
// is not handled becomes "playing" without a wait reason; any other job
// refuses with kPlaybackChanged.
Result<void> start_playback(domain::model::jobs::Job& job);

// The wait reason of a job the caption paused.
inline constexpr std::string_view kPausedByHand = "手动暂停";

// The caption's edit for Database::update_job (the caller passes it with the
// job id): a job that is being synthesized or played, and is neither deleted
// nor handled, is paused with kPausedByHand; any other job is left as it is
// (update_job still stamps its updated_at). Never refuses.
Result<void> pause_for_caption(domain::model::jobs::Job& job);

// One page of reminders: reminder jobs and active plans share the offset.
struct ReminderPage {
  std::vector<domain::model::jobs::Job> items;      // by ready_at, then id
  std::int64_t total = 0;                           // matching reminder jobs
  std::vector<domain::reminders::Plan> plans;       // by next_at, then id
  std::int64_t plan_total = 0;                      // matching active plans
  std::optional<std::uint64_t> next;                // offset of the next page
};

// The notification job a mail was announced with and its snapshot.
struct MailNotification {
  std::string job_id;
  std::string snapshot;
};

// The ledger key's notification, or no value when it has none.
Result<std::optional<MailNotification>> query_mail_ledger_notification(Connection& connection,
                                                                       std::string_view key);

// The job as the user may see it (the body of Database::job).
Result<domain::model::jobs::Job> visible_job(Connection& connection, std::string_view id);

// The earliest ready time of a queued job that is neither deleted nor
// handled; none without one (the delivery wake-up).
Result<std::optional<std::int64_t>> next_ready_at(Connection& connection);
// The earliest next time of a reminder plan that is neither paused nor
// cancelled and whose source exists and is enabled (the plans the reminder
// step takes); none without one (the delivery wake-up).
Result<std::optional<std::int64_t>> next_reminder_at(Connection& connection);
// The source's jobs that are not final (the source removal cancels them).
Result<std::vector<domain::model::jobs::Job>> active_jobs_of_source(Connection& connection,
                                                                   std::string_view source_id);
// The `data` text of one event; none without a row or with NULL data.
Result<std::optional<std::string>> event_data(Connection& connection, std::string_view event_id);

}  // namespace tovu::storage::db::jobs_store

#endif  // TOVU_STORAGE_DB_JOBS_STORE_H_
