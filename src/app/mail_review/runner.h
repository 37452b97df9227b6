// The work of one mail review run: every member mail is taken in UID
// order, those that had not failed before the call first and the earlier
// failures after them, in chunks of five whose missing bodies are read from
// the server first (read-only, one connection a chunk; a mail the read sets
// aside, its header or text over the limit, keeps why as its body error); a
// mail without an analysis is classified (from its headers when its body is
// unusable), one analysed earlier in another language is presented in the
// run's language and kept in the language cache. The run's counts are saved
// after every member that reached an outcome.
//
//   auto ran = co_await run_review(core, run, fingerprint);  // run.state "running"
//   if (ran) ...;  // run.state "completed", "partial" or "cancelled"
//
// A run stops with a user-facing text when its source, account or folder,
// the AI credentials (against `fingerprint`) or a mail changed under it,
// after a provider failure, or on a storage failure; what it finished
// stays stored. A refused answer (an unusable answer, or the provider
// refusing the mail's content), to a classification or to a presentation
// in the run's language, fails only its mail (a presentation in that
// language alone, its analysis kept). Three of them before
// any answer of the call was accepted make the run ask one mail from
// elsewhere in the range (one not tried yet, else one analysed before, whose
// analysis is kept, else another earlier failure); only when that one is
// refused too, or none is left, does the run stop with kThreeFailures. So a
// call against a model that refuses everything sends at most eight
// requests: three mails and that one, a classification asked twice, a
// presentation once.
// A newer attempt or a stored cancel stops it quietly ("cancelled"). The
// caller saves the run after the call.
#ifndef TOVU_APP_MAIL_REVIEW_RUNNER_H_
#define TOVU_APP_MAIL_REVIEW_RUNNER_H_

#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "domain/mail_review/review_run.h"
#include "storage/db/mail_review_steps.h"

namespace tovu::app::core {
class Core;
}  // namespace tovu::app::core

namespace tovu::app::mail_review {

inline constexpr std::size_t kReviewChunk = 5;

inline constexpr std::string_view kSourceGone = "来源已删除，回顾停止；已完成结果保留";
inline constexpr std::string_view kMailboxChanged = "邮箱账号或文件夹已改变，请重新检查日期范围";
inline constexpr std::string_view kMailRemoved = "邮件已移除或暂时无法读取，可重试";
inline constexpr std::string_view kCredentialsChanged =
    "AI 摘要配置已变更，已停止本次回顾；已完成结果保留，请重新启动整理";
inline constexpr std::string_view kMailUpdated = "邮件内容已更新，请重试整理";
inline constexpr std::string_view kStoppedCalls = "；已停止后续AI调用，请修复后重试";
inline constexpr std::string_view kThreeFailures = "连续3次AI分析失败，已停止后续调用；请检查摘要服务后重试未完成项";
inline constexpr std::string_view kUidValidityChanged = "邮箱版本已改变";

// The UIDs of the entries, in order, whose full message is not stored and
// whose analysis is not settled ("done", "expired" or "unreadable").
std::vector<std::uint32_t> unfinished(std::span<const storage::db::mail_review::MemberState> entries);

// Success when the run ended normally, else the run's failure text.
boost::asio::awaitable<Result<void>> run_review(core::Core& core, domain::mail_review::ReviewRun& run,
                                                              std::string fingerprint);

}  // namespace tovu::app::mail_review

#endif  // TOVU_APP_MAIL_REVIEW_RUNNER_H_
