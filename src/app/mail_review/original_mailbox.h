// Where the mails of a review run are read again: the run's source's mail
// configuration, narrowed to the run's folder.
//
//   auto config = co_await original_mailbox(core.db(), run);
//   if (!config) co_return fail(std::move(config.error()));  // user-facing text
//
// Both refuse a configuration that no longer holds the run's account (the
// account key of host, port and user name) or folder with the store's
// storage::db::summary::kScopeChanged.
#ifndef TOVU_APP_MAIL_REVIEW_ORIGINAL_MAILBOX_H_
#define TOVU_APP_MAIL_REVIEW_ORIGINAL_MAILBOX_H_

#include <boost/asio/awaitable.hpp>

#include <string_view>

#include "base/error.h"
#include "domain/mail_review/review_run.h"
#include "domain/model/jobs/mail_config.h"

namespace tovu::storage::db {
class Database;
}  // namespace tovu::storage::db

namespace tovu::app::mail_review {

inline constexpr std::string_view kInvalidMailConfig = "邮箱配置无效";
inline constexpr std::string_view kRunSourceDeleted = "原邮箱来源已删除，无法从服务器重新读取";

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
