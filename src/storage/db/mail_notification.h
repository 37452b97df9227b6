// The notification job of a mail: the first job a mail was announced with,
// remembered on its mail-ledger row with a snapshot, so that the intake
// answers the same mail with that job instead of announcing it again.
//
// The reading side is jobs_store::query_mail_ledger_notification.
#ifndef TOVU_STORAGE_DB_MAIL_NOTIFICATION_H_
#define TOVU_STORAGE_DB_MAIL_NOTIFICATION_H_

#include <string_view>

#include "base/error.h"

namespace tovu::domain::model::jobs {
struct Job;
}  // namespace tovu::domain::model::jobs

namespace tovu::storage::db {

class Connection;

// Binds the ledger row of the mail identity to the job, unless the job is
// "skipped" or the row has a notification job already (a key without a
// row changes nothing). The snapshot is the job as a handled, completed
// "已接收邮件" with its texts, source name and event ids emptied, its
// times 0 and no error, wait reason or expiry.
Result<void> link_mail_notification(Connection& connection, std::string_view mail_identity,
                                    const domain::model::jobs::Job& job);

// The snapshot stored for the job.
domain::model::jobs::Job mail_notification_snapshot(const domain::model::jobs::Job& job);

}  // namespace tovu::storage::db

#endif  // TOVU_STORAGE_DB_MAIL_NOTIFICATION_H_
