// The translation worker: the full translations of job contents into the
// user's output language, one job at a time, a pause between passes. A
// pass waits while any summary attempt runs; otherwise it claims the
// listed jobs one after the other under the translation key of the
// settings and credentials in force, and runs each claimed translation
// within its time budget. A budget that runs out keeps the pieces saved so
// far and marks the translation failed for the user to continue.
//
//   app::scheduler::translation::start_task(core);
#ifndef TOVU_APP_SCHEDULER_TRANSLATION_WORKER_H_
#define TOVU_APP_SCHEDULER_TRANSLATION_WORKER_H_

#include <boost/asio/awaitable.hpp>

#include <memory>
#include <string>
#include <string_view>

#include "app/scheduler/timing.h"
#include "base/runtime/runtime.h"

namespace tovu::domain::model::jobs {
struct Job;
}
namespace tovu::domain::model::settings {
struct Settings;
}
namespace tovu::app::core {
class Core;
}

namespace tovu::app::scheduler {
class PassReads;
}
namespace tovu::app::scheduler::translation {

inline constexpr std::string_view kBudgetSpent = "全文翻译达到本轮时间预算，成功片段已保留，请继续未完成翻译";

// The key a job's translation belongs to: SHA-256 (lower-case hex) of
// "input_key:output_language:base_url:model:context_tokens:fingerprint".
std::string translation_key(std::string_view input_key, const domain::model::settings::Settings& settings,
                            std::string_view fingerprint);

// Whether a listed job's translation could be claimed under `key`: not
// when it failed under that same key (only a new key or the user's retry
// starts it again).
bool worth_claiming(const domain::model::jobs::Job& listed, std::string_view key);

// Whether the translation may go on: the job holds no private content and
// the summary credentials are still those of `fingerprint`.
boost::asio::awaitable<bool> policy_allows(core::Core& core, domain::model::jobs::Job job, std::string fingerprint);

// One pass over the listed jobs (after the summary and candidate checks).
boost::asio::awaitable<void> pass(std::shared_ptr<core::Core> core, Timing timing = {});
// The same, reusing the store answers the previous pass kept in `reads`
// (pass_reads.h) while nobody wrote the store since.
boost::asio::awaitable<void> pass(std::shared_ptr<core::Core> core, Timing timing, PassReads& reads);

// Pass after pass until the core stops.
boost::asio::awaitable<void> run(std::shared_ptr<core::Core> core, Timing timing = {});

runtime::TaskHandle start_task(std::shared_ptr<core::Core> core, Timing timing = {});

}  // namespace tovu::app::scheduler::translation

#endif  // TOVU_APP_SCHEDULER_TRANSLATION_WORKER_H_
