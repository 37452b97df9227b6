// The background task of one started review run: it waits for the core's
// mail-review permit, works the run (it must still be "queued") through
// the runner, then finishes it and makes or refreshes its spoken summary
// job, and wakes the core's watchers. It answers nobody; the stop of the
// core's background tasks ends it, and the next start of the service marks
// the run interrupted.
//
//   core.tasks().spawn(run_and_deliver(core, run_id), "mail-review");
#ifndef TOVU_APP_MAIL_REVIEW_DELIVERY_H_
#define TOVU_APP_MAIL_REVIEW_DELIVERY_H_

#include <boost/asio/awaitable.hpp>

#include <string>
#include <string_view>

namespace tovu::app::core {
class Core;
}  // namespace tovu::app::core

namespace tovu::app::mail_review {

inline constexpr std::string_view kSourceDeletedNoSummary = "邮箱来源已删除，未生成汇总";
inline constexpr std::string_view kSummarySaveFailed = "回顾汇总保存失败：";

boost::asio::awaitable<void> run_and_deliver(core::Core& core, std::string run_id);

}  // namespace tovu::app::mail_review

#endif  // TOVU_APP_MAIL_REVIEW_DELIVERY_H_
