// Reading stored mails again from their server, read-only.
//
//   auto message = co_await read_original(core, job_id, event_id);
//   auto config = co_await original_mailbox(core.db(), run);
//   if (!config) co_return fail(std::move(config.error()));  // user-facing text
//
// `read_original` re-reads one spoken mail of a job: checks first (history
// lock, the event among the job's visible events, a mail with a ledger key,
// its source still a mail source whose account and folders hold the
// ledger's location), then one permit of the core's mail_read_limit taken
// without waiting, the server read on the blocking pool under the original
// read limit (read_timings.h), and the history lock and source checked
// again before the message is answered. Dropping the read, or its limit
// passing, shuts its connection down. It logs "MAIL_ORIGINAL_COMPLETED
// elapsed_ms=<ms>" or "MAIL_ORIGINAL_FAILED category=<c> elapsed_ms=<ms>",
// never the failure text. Nothing is written.
//
// A configuration that no longer holds the account (the account key of
// host, port and user name) or the folder is refused with the store's
// storage::db::summary::kScopeChanged.
#ifndef TOVU_APP_MAIL_REVIEW_ORIGINAL_MAILBOX_H_
#define TOVU_APP_MAIL_REVIEW_ORIGINAL_MAILBOX_H_

#include <boost/asio/awaitable.hpp>

#include <string>
#include <string_view>

#include "base/error.h"
#include "domain/mail_review/review_run.h"
#include "domain/mail_policy/mail_message.h"
#include "domain/model/jobs/mail_config.h"

namespace tovu::app::core {
class Core;
}  // namespace tovu::app::core
namespace tovu::storage::db {
class Database;
namespace mail_ledger {
struct LedgerLocation;
}  // namespace mail_ledger
}  // namespace tovu::storage::db

namespace tovu::app::mail_review {

inline constexpr std::string_view kInvalidMailConfig = "邮箱配置无效";
inline constexpr std::string_view kRunSourceDeleted = "原邮箱来源已删除，无法从服务器重新读取";
inline constexpr std::string_view kNotMail = "此消息不是邮件";
inline constexpr std::string_view kSourceNotMail = "原邮箱来源已改变";
inline constexpr std::string_view kReadBusy = "已有邮件原文读取正在进行，请稍后重试";
inline constexpr std::string_view kReadTimedOut = "邮件原文读取超时，请重试；未发起 AI 请求";

boost::asio::awaitable<Result<domain::mail_policy::MailMessage>> read_original(core::Core& core,
                                                                               std::string job_id,
                                                                               std::string event_id);

// Whether the ledger location still belongs to the configuration: its
// account, one of its folders, and the key made of the location.
Result<void> validate_original_location(const domain::model::jobs::MailConfig& config, std::string_view key,
                                        const storage::db::mail_ledger::LedgerLocation& location);

// `config` for the run's folder (the name as the run holds it), or
// kScopeChanged when the account differs or no configured folder is the
// run's one.
Result<domain::model::jobs::MailConfig> resolve_review_mailbox_config(
    const domain::model::jobs::MailConfig& config, const domain::mail_review::ReviewRun& run);

// The run's source's configuration for the run's folder. A source that
// cannot be read (gone, or a database failure) answers kRunSourceDeleted,
// whatever its kind; a config that does not read, kInvalidMailConfig.
boost::asio::awaitable<Result<domain::model::jobs::MailConfig>> original_mailbox(
    const storage::db::Database& db, domain::mail_review::ReviewRun run);

}  // namespace tovu::app::mail_review

#endif  // TOVU_APP_MAIL_REVIEW_ORIGINAL_MAILBOX_H_
