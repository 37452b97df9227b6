#include "storage/db/jobs_store.h"

#include "domain/model/jobs/job.h"
#include "storage/db/connection.h"

namespace tovu::storage::db::jobs_store {

Result<std::optional<MailNotification>> query_mail_ledger_notification(Connection& connection,
                                                                       std::string_view key) {
  auto statement = Statement::prepare(
      connection,
      "SELECT notification_job,notification_snapshot FROM mail_ledger WHERE key=?1 AND "
      "notification_job IS NOT NULL");
  if (!statement) return fail(std::move(statement.error()));
  if (auto bound = statement->bind_texts({key}); !bound) return fail(std::move(bound.error()));
  auto row = statement->step();
  if (!row) return fail(std::move(row.error()));
  if (!*row) return std::optional<MailNotification>();
  auto job = statement->text(0);
  if (!job) return fail(std::move(job.error()));
  auto snapshot = statement->text(1);
  if (!snapshot) return fail(std::move(snapshot.error()));
  return std::optional<MailNotification>(MailNotification{std::move(*job), std::move(*snapshot)});
}

Result<void> pause_for_caption(domain::model::jobs::Job& job) {
  namespace job_status = domain::model::jobs::job_status;
  if ((job.status == job_status::synthesizing || job.status == job_status::playing) && !job.deleted &&
      !job.handled) {
    job.status = std::string(job_status::paused);
    job.wait_reason = std::string(kPausedByHand);
  }
  return {};
}

}  // namespace tovu::storage::db::jobs_store
