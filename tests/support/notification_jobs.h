// Seeding notification jobs: a queued job of a notification source with
// one event from a sender, the unit the batch merge gathers.
#ifndef TOVU_TESTS_SUPPORT_NOTIFICATION_JOBS_H_
#define TOVU_TESTS_SUPPORT_NOTIFICATION_JOBS_H_

#include <cstdint>
#include <string>

#include "base/error.h"
#include "domain/model/jobs/event_record.h"
#include "domain/model/jobs/job.h"
#include "storage/db/connection.h"
#include "storage/db/job_rows.h"

namespace tovu::testing {

// A queued notification job of the source with one event from `who`.
inline Result<void> put_notice(storage::db::Connection& c, const std::string& id, const std::string& source_id,
                               const std::string& who, std::int64_t at) {
  domain::model::jobs::EventRecord event;
  event.id = id + "-e";
  event.source_id = source_id;
  event.source_kind = "notification";
  event.source = "Chat";
  event.title = "title";
  event.body = "body " + id;
  event.priority = "normal";
  event.sensitivity = "normal";
  event.created_at = at;
  event.conversation_id = R"(["notification_sender",")" + who + R"("])";
  if (auto put = storage::db::execute_bound(c, "INSERT INTO events(id,source_id,created_at,data) VALUES(?1,?2,?3,?4)",
                                            {event.id, source_id, at, event.to_text()});
      !put) {
    return put;
  }
  domain::model::jobs::Job job;
  job.id = id;
  job.source_id = source_id;
  job.kind = "event";
  job.status = "queued";
  job.priority = "normal";
  job.sensitivity = "normal";
  job.title = who;
  job.text = "summary of " + id;
  job.event_ids = {event.id};
  job.original_text = event.body;
  job.created_at = at;
  return storage::db::write_job(c, job);
}

}  // namespace tovu::testing

#endif  // TOVU_TESTS_SUPPORT_NOTIFICATION_JOBS_H_
