#include "app/mail_review/original_mailbox.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "domain/mail_review/keys.h"
#include "domain/model/jobs/source.h"
#include "storage/db/database.h"
#include "storage/db/summary.h"

namespace tovu::app::mail_review {

using domain::mail_review::ReviewRun;
using domain::model::jobs::MailConfig;

Result<MailConfig> resolve_review_mailbox_config(const MailConfig& config, const ReviewRun& run) {
  if (domain::mail_review::account(config) != run.account) {
    return fail(std::string(storage::db::summary::kScopeChanged));
  }
  const std::vector<std::string> folders = config.mailboxes();
  const bool configured = std::ranges::any_of(
      folders, [&run](const std::string& folder) { return MailConfig::same_mailbox(folder, run.mailbox); });
  if (!configured) return fail(std::string(storage::db::summary::kScopeChanged));
  return config.for_mailbox(run.mailbox);
}

boost::asio::awaitable<Result<MailConfig>> original_mailbox(const storage::db::Database& db, ReviewRun run) {
  auto found = co_await db.source(run.source_id);
  if (!found || !*found) co_return fail(std::string(kRunSourceDeleted));
  auto config = MailConfig::from_value((*found)->config);
  if (!config) co_return fail(std::string(kInvalidMailConfig));
  co_return resolve_review_mailbox_config(*config, run);
}

}  // namespace tovu::app::mail_review
