// One summary attempt of a job, as its own task: classification of the
// job's undecided mail, the summary through the content pipeline under a
// time limit, the check that the summary credentials stayed the same, and
// the stored outcome (the summary, or the failure the job store turns into
// a retry or a failed job). The permit of the core's summary limit that
// the pass handed over goes back when the task ends, whatever happened.
#ifndef TOVU_APP_SCHEDULER_SUMMARY_ATTEMPT_H_
#define TOVU_APP_SCHEDULER_SUMMARY_ATTEMPT_H_

#include <boost/asio/awaitable.hpp>

#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/scheduler/timing.h"
#include "base/runtime/limit.h"
#include "domain/model/jobs/event_record.h"
#include "domain/summary_retry.h"
#include "integrations/content/summarize.h"
#include "storage/db/summary.h"

namespace tovu::app::core {
class Core;
}

namespace tovu::app::scheduler::summary {

inline constexpr std::string_view kSettingsChanged = "摘要设置已改变，请手动重试";
inline constexpr std::string_view kStoreRefused = "消息或来源设置已改变，请检查后重试";
inline constexpr std::string_view kNoMessages = "没有可核实的原始消息，未生成简报";
inline constexpr std::string_view kSenderOnly = "通知已改为仅播报发件人，正文整理已停止";
inline constexpr std::string_view kStepCredentialsChanged = "摘要服务、备用网关或密钥已改变，旧步骤已停止";

// What the pass hands to the attempt's task.
struct AttemptStart {
  storage::db::summary::SummaryClaim claim;
  std::string source_id;
  std::string kind;
  std::vector<domain::model::jobs::EventRecord> events;  // without the handled ones
};

struct Stale {};
using Outcome = std::variant<integrations::content::ContentSummary, Stale, domain::summary_retry::SummaryFailure>;

// The whole task; logs, records, signals the change and gives the permit
// back.
boost::asio::awaitable<void> attempt_task(std::shared_ptr<core::Core> core, runtime::Limit::Permit permit,
                                          AttemptStart start, Timing timing);

// The attempt's AI work, bounded by `timing.attempt_limit`: a run that
// overstays is dropped where it stands and answers the timeout failure.
boost::asio::awaitable<Outcome> attempt(core::Core& core, const AttemptStart& start, std::string fingerprint,
                                        const Timing& timing);

// One AI request of the content pipeline for the job: the job re-read, no
// private content, targets under the start fingerprint, and that
// fingerprint still in force once the answer is there.
boost::asio::awaitable<integrations::content::SummaryReply> request_step(core::Core& core, std::string job_id,
                                                                         std::string fingerprint,
                                                                         std::string system, json::Value input,
                                                                         integrations::services::RequestLabels labels);

}  // namespace tovu::app::scheduler::summary

#endif  // TOVU_APP_SCHEDULER_SUMMARY_ATTEMPT_H_
