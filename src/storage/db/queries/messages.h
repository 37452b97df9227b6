// The message view's reads of one job: its detail, the pages of the events
// behind it and the windows of its original text.
//
// The storage calls are members of Database (database.h, section
// queries/messages.cpp): message_detail (the projected job, the first event
// page and the first window), message_events and message_text (the
// follow-ups, refused with "CONTENT_CHANGED" once the job's updated_at is no
// longer the revision the client saw). Nothing leaves the database whole: the
// original text comes in windows of 32000 characters, the events in pages
// of 1 (10 from a notification source) and at most 256000 bytes of titles
// and bodies, but at least one event.
#ifndef TOVU_STORAGE_DB_QUERIES_MESSAGES_H_
#define TOVU_STORAGE_DB_QUERIES_MESSAGES_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/json/value.h"
#include "domain/model/jobs/event_record.h"
#include "domain/model/jobs/job.h"
#include "domain/model/jobs/mail_presentation.h"

namespace tovu::storage::db {
class Connection;
}  // namespace tovu::storage::db

namespace tovu::storage::db::queries {

inline constexpr std::string_view kContentChanged = "CONTENT_CHANGED";
inline constexpr std::string_view kInvalidSourceCursor = "Invalid source cursor";
inline constexpr std::string_view kHiddenByPolicy = "Message hidden by current policy";
inline constexpr std::uint64_t kTextWindow = 32000;

// The job as the message view sees it (projected, its original text cut to
// 32000 characters, no presentations, its history filled unless it is a
// replay), with the full length of its original text and the number of
// presentations it stores.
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

  // {"events", "next", "presentations"}.
  json::Value to_json() const;
};

// One window of a job's original text.
struct TextWindow {
  std::string text;                   // at most 32000 characters
  std::optional<std::uint64_t> next;  // offset + 32000 when more follows
  std::int64_t revision = 0;

  // {"next", "revision", "text"}.
  json::Value to_json() const;
};

// "Query returned no rows" for an unknown or deleted job, kHiddenByPolicy
// for a job the projection hides.
Result<JobDetail> detail_job(Connection& connection, std::string_view job_id);
Result<EventPage> event_page(Connection& connection, const domain::model::jobs::Job& job,
                             std::uint64_t start);

}  // namespace tovu::storage::db::queries

#endif  // TOVU_STORAGE_DB_QUERIES_MESSAGES_H_
