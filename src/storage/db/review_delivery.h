// The delivery of mail review results: which summary job a run made
// (mail_review_delivery) or took over (mail_review_delivery_alias), which
// job speaks for a review scope across runs with its latest result and
// replay (mail_review_scope_delivery), which runs still wait for their
// result (mail_review_result_pending) and which replay job was made for
// which request (mail_review_replays); and the two texts of a review's
// result (`summary`).
#ifndef TOVU_STORAGE_DB_REVIEW_DELIVERY_H_
#define TOVU_STORAGE_DB_REVIEW_DELIVERY_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/error.h"
#include "domain/mail_policy/analysis.h"
#include "domain/mail_policy/mail_message.h"

namespace tovu::domain::mail_review {
struct ReviewRun;
}  // namespace tovu::domain::mail_review

namespace tovu::storage::db {
class Connection;
}  // namespace tovu::storage::db

namespace tovu::storage::db::review_delivery {

// Schema step: the five tables; the scope table's result_version,
// summary_text, detail_text and last_replay_job added when missing; output
// language "zh" for mail jobs without one; the scope rows of Chinese runs
// carried from their legacy key (without the language) to the current one.
// A stored run that does not read fails the step.
Result<void> migrate(Connection& connection);

// Schema step after `migrate`: each replay job recorded for a scope that is
// still a plain copy of the scope's job (neither deleted, no replay_of, the
// same text and original text) becomes a local spoken replay of it.
Result<void> migrate_replay_jobs(Connection& connection);

// One analysed member of a review as its result tells it.
struct SummaryMember {
  std::uint32_t uid = 0;
  domain::mail_policy::MailMessage message;
  domain::mail_policy::Analysis analysis;
};

struct SummaryTexts {
  std::string spoken;  // the text of the review's summary job
  std::string detail;  // its original text: every analysed mail, in Chinese
};

// The texts of a review's result over `members` (in the order given) with
// `failed` mails left unanalysed. Reads the run's source name, days and
// output language only. Both texts count the mails given as the ones
// reviewed; the spoken summary says how many of them are promotions and
// verification mails and leaves those out, speaks at most three of the
// other mails that are not "low" within a budget of 540 characters (1,200
// in English), each on a line of its own and ended as a sentence, and
// points to the review for the rest; the detail text has one line for each
// of the first 20 mails that are not "low", each of its sentences ended
// once (a summary or quote that ends its own sentence gets no second full
// stop), a mail without a subject under "无主题" and a verification mail's
// codes masked.
// `withheld` counts reviewed mails the caller left out of `members` as
// promotions or verification mails: they are counted with them.
SummaryTexts summary(const domain::mail_review::ReviewRun& run,
                     std::span<const SummaryMember> members, std::uint64_t failed,
                     std::size_t withheld = 0);

// The summary job's fixed title, and the prefix of a refreshed detail text
// (followed by two line feeds and the new detail).
inline constexpr std::string_view kSummaryTitle = "本次邮件回顾";
inline constexpr std::string_view kRefreshedPrefix =
    "本条语音保留首次汇总版本，不会自动重复播报。以下为最新回顾结果：";
// The run errors of the finish.
inline constexpr std::string_view kMembersUnfinished = "仍有未完成邮件，请稍后重试；已完成结果保留";
inline constexpr std::string_view kNothingAnalysed = "没有成功的邮件分析，未生成汇总";
inline constexpr std::string_view kNothingSpeakable = "分析结果已清理，未生成空汇总；请重新检查范围";
// The status review_delivery_job reports for a job that no longer reads,
// and for one the mail visibility hides.
inline constexpr std::string_view kCleared = "cleared";
inline constexpr std::string_view kFiltered = "filtered";
// replay_review_summary's refusals.
inline constexpr std::string_view kInvalidReplayRequest = "重播请求标识无效";
inline constexpr std::string_view kReplayDeleted = "该次重播已删除";
inline constexpr std::string_view kSummaryNotReady = "汇总尚未就绪";

// A scope's summary job as review_delivery_job answers it: the scope's
// first job with the status of its latest replay.
struct DeliveryJob {
  std::string job_id;
  std::string status;
  bool operator==(const DeliveryJob&) const = default;
};

// review_delivery_job's answer inside another call: for the run's scope
// key `scope` (review_history's scope of the run as stored).
Result<std::optional<DeliveryJob>> delivery_job(Connection& connection, const domain::mail_review::ReviewRun& run,
                                                const std::string& scope);

// Finishes the run as the caller holds it, in the caller's transaction:
// nothing when the stored attempt is another; else the state and counts
// settled from the members, and for a "completed" or "partial" run the
// scope's summary job made (with `sensitivity`) or refreshed and linked,
// the scope's result recorded, the pending mark removed unless the run is
// "interrupted", and the run written.
Result<void> complete_run(Connection& connection, domain::mail_review::ReviewRun run,
                          std::string_view sensitivity);

}  // namespace tovu::storage::db::review_delivery

#endif  // TOVU_STORAGE_DB_REVIEW_DELIVERY_H_
