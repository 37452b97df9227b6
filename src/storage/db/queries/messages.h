// The message view's reads of one job: its detail row and one page of the
// events behind it. `Database::message_events` (database.h), defined in
// messages.cpp, checks the client's position against the detail and reads
// the page; `detail_job` and `event_page` are declared for it and come with
// the message query store.
#ifndef TOVU_STORAGE_DB_QUERIES_MESSAGES_H_
#define TOVU_STORAGE_DB_QUERIES_MESSAGES_H_

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "domain/model/jobs/event_record.h"
#include "domain/model/jobs/job.h"
#include "domain/model/jobs/mail_presentation.h"

namespace tovu::storage::db {
class Connection;
}  // namespace tovu::storage::db

namespace tovu::storage::db::queries {

// The job as the message view sees it (projected, its original text cut to
// 32000 characters, no presentations, its history filled), with the full
// length of its original text and the number of presentations it stores.
struct JobDetail {
  domain::model::jobs::Job job;
  std::uint64_t original_length = 0;
  std::uint64_t presentation_count = 0;
};

// One page of a job's events from a position of its `event_ids`.
struct EventPage {
  std::vector<domain::model::jobs::EventRecord> events;
  std::vector<domain::model::jobs::MailPresentation> presentations;
  std::optional<std::uint64_t> next;  // where the next page starts
};

Result<JobDetail> detail_job(Connection& connection, std::string_view job_id);
Result<EventPage> event_page(Connection& connection, const domain::model::jobs::Job& job,
                             std::uint64_t start);

}  // namespace tovu::storage::db::queries

#endif  // TOVU_STORAGE_DB_QUERIES_MESSAGES_H_
