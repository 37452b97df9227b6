#include "storage/db/jobs_store.h"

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

}  // namespace tovu::storage::db::jobs_store
