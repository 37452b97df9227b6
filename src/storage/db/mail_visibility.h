// Mail visibility: for every analysed mail, whether it is a promotion or a
// verification-code mail (mail_visibility: ledger key and kind), so that
// such mail is kept away from what the user sees and hears.
#ifndef TOVU_STORAGE_DB_MAIL_VISIBILITY_H_
#define TOVU_STORAGE_DB_MAIL_VISIBILITY_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "domain/model/jobs/job.h"

namespace tovu::domain::mail_policy {
struct Analysis;
struct MailMessage;
}  // namespace tovu::domain::mail_policy

namespace tovu::domain::model::jobs {
struct EventRecord;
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

// Whether the ledger key is recorded as a promotion.
Result<bool> promotion_key(Connection& connection, std::string_view key);

// The views of stored jobs and events by mail type. Completed by the mail
// store work: until then they answer what they answer while no mail is
// classified (every job as stored, every event kept and not mixed, every
// event id visible).

// The job as the user may see it, or no value when the type of the mail it
// came from is hidden from view.
Result<std::optional<domain::model::jobs::Job>> project(Connection& connection,
                                                        const domain::model::jobs::Job& job);
// False when the mail behind the event is recorded or recognised as a
// promotion or a verification mail; true otherwise, also for other events.
Result<bool> keep_event(Connection& connection, const domain::model::jobs::EventRecord& event);
// True when the event's mail has no classification of its own and the
// visibility recorded for it is "mixed".
Result<bool> mixed_unknown(Connection& connection, const domain::model::jobs::EventRecord& event);
// The ids of the job's events that remain visible.
Result<std::vector<std::string>> visible_event_ids(Connection& connection,
                                                   const domain::model::jobs::Job& job);

}  // namespace tovu::storage::db::mail_visibility

#endif  // TOVU_STORAGE_DB_MAIL_VISIBILITY_H_
