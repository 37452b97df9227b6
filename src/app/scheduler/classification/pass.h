// The classification pass of a summary attempt: each of the job's mails
// whose live decision is still open is classified by the AI service before
// the summary starts, and the result is stored for the attempt.
//
//   auto cancelled = co_await classification::run(core, {job_id, attempt_id}, fingerprint, events);
//   if (!cancelled) return failure(cancelled.error());
//   if (*cancelled) return stale();          // the classification filtered all of the job's mail
//
// The mails go one after the other, in the order given; each review keeps
// the attempt alive by setting the content stage "classifying" again every
// `heartbeat` while it waits. A failure ends the pass at once; what was
// stored for earlier mails stays.
#ifndef TOVU_APP_SCHEDULER_CLASSIFICATION_PASS_H_
#define TOVU_APP_SCHEDULER_CLASSIFICATION_PASS_H_

#include <boost/asio/awaitable.hpp>

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "base/runtime/timer.h"
#include "domain/model/jobs/event_record.h"
#include "domain/summary_retry.h"

namespace tovu::app::core {
class Core;
}

namespace tovu::app::scheduler::classification {

inline constexpr std::string_view kStage = "classifying";
inline constexpr std::string_view kNoLongerAllowed = "邮件来源或 AI 配置已改变，旧分类已停止";
inline constexpr std::string_view kCredentialsChanged = "AI 配置已改变，旧分类结果已停止";

// The running summary attempt the pass works for.
struct Attempt {
  std::string job_id;
  std::string attempt_id;
};

// True: the job was cancelled by a stored classification; false: the
// summary goes on.
using Outcome = std::expected<bool, domain::summary_retry::SummaryFailure>;

boost::asio::awaitable<Outcome> run(core::Core& core, Attempt attempt, std::string fingerprint,
                                    std::vector<domain::model::jobs::EventRecord> events,
                                    runtime::Clock::duration heartbeat);

}  // namespace tovu::app::scheduler::classification

#endif  // TOVU_APP_SCHEDULER_CLASSIFICATION_PASS_H_
