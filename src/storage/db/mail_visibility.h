// Mail visibility: for every analysed mail, whether it is a promotion or a
// verification-code mail (mail_visibility: ledger key and kind), so that
// such mail is kept away from what the user sees and hears.
#ifndef TOVU_STORAGE_DB_MAIL_VISIBILITY_H_
#define TOVU_STORAGE_DB_MAIL_VISIBILITY_H_

#include <optional>
#include <string_view>

#include "base/error.h"

namespace tovu::domain::mail_policy {
struct Analysis;
struct MailMessage;
}  // namespace tovu::domain::mail_policy

namespace tovu::domain::model::jobs {
struct Job;
}  // namespace tovu::domain::model::jobs

namespace tovu::storage::db {
class Connection;
}  // namespace tovu::storage::db

namespace tovu::storage::db::mail_visibility {

// Schema step: creates mail_visibility when missing and refreshes the kind
// of every analysed ledger row; a row whose stored analysis does not read is
// sent back for a new analysis (analysis_state "failed" with
// "旧分析格式暂不可读，可重试；原始邮件保留").
Result<void> migrate(Connection& connection);

// Records the kind of an analysed mail: "promotion" (tested first), else
// "verification"; a mail of neither kind loses its row. `message` may be
// null.
Result<void> remember(Connection& connection, std::string_view key,
                      const domain::mail_policy::Analysis& analysis,
                      const domain::mail_policy::MailMessage* message);

// The job as it is to be shown and played: a webhook batch job takes its
// batch's earlier expiry, and a stopped job whose expiry has come is
// "expired" (summary::expire_stopped). No value when the types of its mail
// hide the whole job.
Result<std::optional<domain::model::jobs::Job>> project(Connection& connection,
                                                        domain::model::jobs::Job job);

// Whether the ledger key is recorded as a promotion.
Result<bool> promotion_key(Connection& connection, std::string_view key);

}  // namespace tovu::storage::db::mail_visibility

#endif  // TOVU_STORAGE_DB_MAIL_VISIBILITY_H_
