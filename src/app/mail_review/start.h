// Planning a mail review: the request's source and days checked, the
// mailbox asked (read-only) which mails lie in the range and for their
// headers, the run created (or an earlier run of the same scope taken),
// the headers stored, the summary that already serves the run's scope
// refreshed when every member has a reusable analysis, and the run
// answered with what is known of its delivery. Nothing is analysed and
// nothing is queued to be spoken here; the run starts "ready".
//
//   auto plan = co_await start_review(core, source_id, "2024-03-01", "2024-03-07");
//
// The history lock is tested first, again after the server reads and again
// before a summary is refreshed; no lock is held across a wait.
//
// `plan_failure_words` tells whether a failure of the plan is in words of
// its own, fit to show (a refused request or date, the mailbox's answer or
// an IMAP failure's category), or the text of a lower layer such as storage
// (none).
#ifndef TOVU_APP_MAIL_REVIEW_START_H_
#define TOVU_APP_MAIL_REVIEW_START_H_

#include <boost/asio/awaitable.hpp>

#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "domain/mail_review/review_plan.h"

namespace tovu::app::core {
class Core;
}  // namespace tovu::app::core

namespace tovu::app::mail_review {

inline constexpr std::string_view kSourceMissing = "来源不存在";
inline constexpr std::string_view kNotAMailSource = "请选择邮箱来源";

std::optional<std::string_view> plan_failure_words(std::string_view failure);

boost::asio::awaitable<Result<domain::mail_review::ReviewPlan>> start_review(core::Core& core, std::string source_id,
                                                                            std::string from, std::string through);

}  // namespace tovu::app::mail_review

#endif  // TOVU_APP_MAIL_REVIEW_START_H_
