// The summary worker: one pass after another, a pause between them, for as
// long as the core runs. A pass recovers AI work left behind, fails mail
// re-reads that ran too long, settles at most one due webhook batch into
// its merged job, and walks the jobs waiting for their summary, oldest
// first: each is prepared, held, closed or given a wait reason, or gets an
// attempt of its own (summary/attempt.h) while the core's summary limit has
// a permit free. The pass never waits for an attempt. The task's passes
// share their store answers (pass_reads.h): a pass over a store nobody
// wrote since the last one asks the database thread only for its stamp.
//
//   app::scheduler::summary::start_task(core);          // among the core's background tasks
//   auto pass = co_await app::scheduler::summary::run(core, timing);
#ifndef TOVU_APP_SCHEDULER_SUMMARY_WORKER_H_
#define TOVU_APP_SCHEDULER_SUMMARY_WORKER_H_

#include <boost/asio/awaitable.hpp>

#include <memory>
#include <string_view>

#include "app/scheduler/timing.h"
#include "base/error.h"
#include "base/runtime/runtime.h"

namespace tovu::app::core {
class Core;
}

namespace tovu::app::scheduler {
class PassReads;
}

namespace tovu::app::scheduler::summary {

inline constexpr std::string_view kNothingToSummarize = "没有可整理的原始消息";
inline constexpr std::string_view kRetryRequested = "summary_retry_requested";
inline constexpr std::string_view kNotForTheWorker = "语言已改变，请重新检查邮件或重新发起回顾；不会自动重读原文";
inline constexpr std::string_view kSummariesOff = "未启用 AI 整理；消息已保留，不自动播报原文";

// One pass; the first failing storage call ends it with its error. With
// `reads`, the pass reuses the answers the previous pass kept there.
boost::asio::awaitable<Result<void>> run(std::shared_ptr<core::Core> core, Timing timing = {});
boost::asio::awaitable<Result<void>> run(std::shared_ptr<core::Core> core, Timing timing, PassReads& reads);

// Pass after pass until the core stops; a failed pass logs
// "SUMMARY_FAILED category=...".
boost::asio::awaitable<void> task(std::shared_ptr<core::Core> core, Timing timing = {});

// Starts the task among the core's background tasks.
runtime::TaskHandle start_task(std::shared_ptr<core::Core> core, Timing timing = {});

}  // namespace tovu::app::scheduler::summary

#endif  // TOVU_APP_SCHEDULER_SUMMARY_WORKER_H_
