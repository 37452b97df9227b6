/*
 * Reduces a job to a copy without the mail's content and stores it, with the job's id, on the
 * mail's ledger row.
 */
#include "storage/db/mail_notification.h"

#include "domain/model/jobs/job.h"
#include "storage/db/connection.h"

namespace tovu::storage::db {

using domain::model::jobs::Job;

// Starts from a full copy, so whatever is not reset below, such as the id, reaches the stored
// text. A new job field that can hold mail content has to be cleared here too.
Job mail_notification_snapshot(const Job& job) {
  Job snapshot = job;
  snapshot.title = "已接收邮件";
  snapshot.text.clear();
  snapshot.original_text.clear();
  snapshot.source_name.clear();
  snapshot.event_ids.clear();
  snapshot.status = domain::model::jobs::job_status::completed;
  snapshot.handled = true;
  snapshot.error.reset();
  snapshot.wait_reason.reset();
  snapshot.expires_at.reset();
  snapshot.created_at = 0;
  snapshot.updated_at = 0;
  snapshot.ready_at = 0;
  snapshot.merge_until = 0;
  return snapshot;
}

Result<void> link_mail_notification(Connection& connection, std::string_view mail_identity,
                                    const Job& job) {
  if (job.status == domain::model::jobs::job_status::skipped) return {};
  const std::string snapshot = mail_notification_snapshot(job).to_text();
  // The IS NULL test keeps the first job: a second call for the same mail changes no row and still
  // succeeds.
  return execute(connection,
                 "UPDATE mail_ledger SET notification_job=?2,notification_snapshot=?3 WHERE key=?1 "
                 "AND notification_job IS NULL",
                 {mail_identity, job.id, snapshot});
}

}  // namespace tovu::storage::db
