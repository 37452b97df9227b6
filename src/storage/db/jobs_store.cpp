#include "storage/db/jobs_store.h"

#include <algorithm>
#include <vector>

#include "domain/model/jobs/event_record.h"
#include "domain/model/jobs/job.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/mail_visibility.h"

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

// Completed by the job store work.
boost::asio::awaitable<Result<std::vector<domain::model::jobs::EventRecord>>>
Database::visible_event(domain::model::jobs::Job job) const {
  using domain::model::jobs::EventRecord;
  auto work = [ids = std::move(job.event_ids)](
                  Connection& connection) -> Result<std::vector<EventRecord>> {
    std::vector<EventRecord> kept;
    for (const std::string& id : ids) {
      auto data = query_text(connection, "SELECT data FROM events WHERE id=?1", {id});
      if (!data) return fail(std::move(data.error()));
      if (!*data) continue;
      auto event = EventRecord::from_text(**data);
      if (!event) return fail(std::move(event.error()));
      if (event->source_kind.empty()) {
        auto statement =
            Statement::prepare(connection, "SELECT json_extract(data,'$.kind') FROM sources WHERE id=?1");
        if (!statement) return fail(std::move(statement.error()));
        if (auto bound = statement->bind_texts({event->source_id}); !bound) {
          return fail(std::move(bound.error()));
        }
        auto row = statement->step();
        if (!row) return fail(std::move(row.error()));
        if (*row) {
          auto kind = statement->optional_text(0);
          if (!kind) return fail(std::move(kind.error()));
          event->source_kind = kind->value_or("");
        }
      }
      auto keep = mail_visibility::keep_event(connection, *event);
      if (!keep) return fail(std::move(keep.error()));
      if (!*keep) continue;
      auto mixed = mail_visibility::mixed_unknown(connection, *event);
      if (!mixed) return fail(std::move(mixed.error()));
      if (*mixed) {
        event->title = "需要核对的历史邮件";
        event->body = "部分原始成员已按邮件类型隐藏，请查看原文核对其余事项。";
      }
      kept.push_back(std::move(*event));
    }
    std::stable_sort(kept.begin(), kept.end(), [](const EventRecord& a, const EventRecord& b) {
      return a.created_at < b.created_at;
    });
    return kept;
  };
  co_return co_await call(std::move(work));
}

}  // namespace tovu::storage::db
