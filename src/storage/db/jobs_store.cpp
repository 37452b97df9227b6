#include "storage/db/jobs_store.h"

#include <utility>

#include "domain/model/clock.h"
#include "domain/model/jobs/job.h"
#include "storage/db/briefings.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/job_rows.h"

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

namespace tovu::storage::db {

// Completed by the job store work (its reads live beside it).
boost::asio::awaitable<Result<void>> Database::update_job(std::string job_id,
                                                          jobs_store::JobEdit edit) const {
  auto work = [job_id = std::move(job_id), edit = std::move(edit)](Connection& connection) mutable {
    return transaction(connection, [&]() -> Result<void> {
      auto job = job_from(connection, job_id);
      if (!job) return fail(std::move(job.error()));
      const std::int64_t now = domain::model::now_ms();
      if (auto edited = edit(*job, now); !edited) return edited;
      job->updated_at = now;
      if (auto written = write_job(connection, *job); !written) return written;
      return briefings::after_job_edit(connection, *job);
    });
  };
  co_return co_await call(std::move(work));
}

}  // namespace tovu::storage::db
