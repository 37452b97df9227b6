/*
 * Reads one message for display: the job with its first events, further pages of events, and
 * further windows of its original text. The Database calls wrap the helpers above them in a lambda
 * that gets a Connection. All of them go through detail_job, which refuses deleted and hidden jobs
 * before anything else is read. A detail answer hands out the job's updated_at as `revision`, and
 * the two follow-up calls must bring it back, as their positions count only for that version.
 * Codes are masked after the visibility rules and before the answer leaves.
 */
#include "storage/db/queries/messages.h"

#include <limits>
#include <string>
#include <utility>

#include "base/text/utf8.h"
#include "domain/mail_policy/codes.h"
#include "domain/mail_review/parse_analysis.h"
#include "domain/model/jobs/mail_presentation_record.h"
#include "domain/record/record.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/jobs_store.h"
#include "storage/db/playback.h"
#include "storage/db/queries/visibility.h"
#include "storage/db/withheld_codes.h"

namespace tovu::storage::db::queries {

namespace {

using domain::model::jobs::EventRecord;
using domain::model::jobs::Job;
using domain::model::jobs::MailPresentation;

// Caps the title and body bytes of one event page, counted after masking. The first event is
// exempt, so one larger than this still gets a page of its own.
constexpr std::uint64_t kPageBytes = 256000;

Result<MailPresentation> read_presentation(std::string_view text) {
  return domain::record::from_text(text, domain::model::jobs::mail_presentation_table());
}

json::Value presentations_json(const std::vector<MailPresentation>& presentations) {
  json::Value out = json::Value::array();
  for (const auto& presentation : presentations) {
    out.push_back(
        domain::record::to_value(presentation, domain::model::jobs::mail_presentation_table()));
  }
  return out;
}

json::Value events_json(const std::vector<EventRecord>& events) {
  json::Value out = json::Value::array();
  for (const auto& event : events) out.push_back(event.to_value());
  return out;
}

// An absent value becomes JSON null, so the key is present on the last page too.
json::Value optional_json(const std::optional<std::uint64_t>& value) {
  return value ? json::Value(*value) : json::Value();
}

// The one text of the first row, or none.
Result<std::optional<std::string>> first_text(Connection::Cached& statement) {
  auto row = statement->step();
  if (!row) return fail(std::move(row.error()));
  // A missing row and a null column give the same answer; event_page skips the event for either.
  if (!*row || statement->is_null(0)) return std::optional<std::string>();
  auto text = statement->text(0);
  if (!text) return fail(std::move(text.error()));
  return std::optional<std::string>(std::move(*text));
}

// The source's kind, for an event stored without one.
Result<void> fill_source_kind(Connection& connection, EventRecord& event) {
  if (!event.source_kind.empty()) return {};
  auto kind = query_nullable_text(connection,
                                  "SELECT json_extract(data,'$.kind') FROM sources WHERE id=?1",
                                  {std::string_view(event.source_id)});
  if (!kind) return fail(std::move(kind.error()));
  if (*kind) event.source_kind = std::move(**kind);
  return {};
}

// The presentation of the event within the job's stored ones, or none.
Result<std::optional<MailPresentation>> presentation_of(Connection& connection,
                                                        std::string_view job_id,
                                                        std::string_view event_id,
                                                        std::size_t event_count) {
  // A stored presentation may lack an event id. It is matched all the same when the job has
  // exactly one event, as it can belong to no other; with two or more events it stays unmatched.
  // event_count is therefore the length of the job's whole event list, not that of the page.
  auto statement = connection.cached(
      "SELECT p.value FROM jobs j,json_each(j.data,'$.mail_presentations') p WHERE j.id=?1 AND "
      "(json_extract(p.value,'$.event_id')=?2 OR ((json_extract(p.value,'$.event_id') IS NULL OR "
      "json_extract(p.value,'$.event_id')='') AND ?3=1)) LIMIT 1");
  if (!statement) return fail(std::move(statement.error()));
  if (auto bound = bind_params(**statement, {job_id, event_id,
                                             static_cast<std::int64_t>(event_count)});
      !bound) {
    return fail(std::move(bound.error()));
  }
  auto value = first_text(*statement);
  if (!value) return fail(std::move(value.error()));
  if (!*value) return std::optional<MailPresentation>();
  auto presentation = read_presentation(**value);
  if (!presentation) return fail(std::move(presentation.error()));
  return std::optional<MailPresentation>(std::move(*presentation));
}

// Builds the first answer for a message: the job, its first page of events, and where to go on
// with events or text. Steps that change the job come before it is serialized, since `shown` is a
// separate JSON value that later changes to `job` would not reach.
Result<json::Value> detail_in(Connection& connection, std::string_view job_id) {
  auto detail = detail_job(connection, job_id);
  if (!detail) return fail(std::move(detail.error()));
  auto page = event_page(connection, detail->job, 0);
  if (!page) return fail(std::move(page.error()));
  Job& job = detail->job;
  job.mail_presentations = page->presentations;
  // The job's only presentation may belong to no event on this page, for instance when that event
  // was skipped or is gone. It is then shown with the job, its body emptied in the query so that
  // the text is not even loaded.
  if (detail->presentation_count == 1 && page->presentations.empty()) {
    auto single = query_nullable_text(
        connection,
        "SELECT json_set(p.value,'$.body','') FROM jobs j,json_each(j.data,'$.mail_presentations') "
        "p WHERE j.id=?1 LIMIT 1",
        {job_id});
    if (!single) return fail(std::move(single.error()));
    if (*single) {
      auto presentation = read_presentation(**single);
      if (!presentation) return fail(std::move(presentation.error()));
      job.mail_presentations.push_back(std::move(*presentation));
    }
  }
  // With events on the page, they carry the content.
  if (!page->events.empty()) job.original_text.clear();
  // Runs once the job has its final presentations, so that one added just above passes through
  // mask_job too. The page's events were already masked by event_page.
  auto codes = withheld_codes::shown_masked(connection, job);
  if (!codes) return fail(std::move(codes.error()));
  if (!codes->empty()) withheld_codes::mask_job(job, *codes);
  json::Value shown = job.to_value();
  // Taken from the stored length, because original_text may just have been emptied in favour of
  // the events; the client still learns that there is a text to ask for.
  shown["original_available"] = detail->original_length > 0;
  shown["presentation_count"] = detail->presentation_count;
  shown["detail_loaded"] = true;

  json::Value out = json::Value::object();
  out["job"] = std::move(shown);
  out["events"] = events_json(page->events);
  out["events_next"] = optional_json(page->next);
  // Offered only when the job itself carries the text, that is with no events on the page, and
  // when more than one window is stored. It is the offset to pass to message_text.
  out["original_next"] = page->events.empty() && detail->original_length > kTextWindow
                             ? json::Value(kTextWindow)
                             : json::Value();
  out["revision"] = job.updated_at;
  return out;
}

// Gives one window of the original text, starting `offset` characters in. A text that has run out
// is no error: the window comes back empty, with the revision and without a `next`.
Result<TextWindow> text_in(Connection& connection, std::string_view job_id, std::uint64_t offset,
                           std::int64_t revision) {
  auto detail = detail_job(connection, job_id);
  if (!detail) return fail(std::move(detail.error()));
  if (detail->job.updated_at != revision) return fail(std::string(kContentChanged));
  TextWindow window;
  window.revision = revision;
  // SQLite counts from 1 in a signed 64-bit start: an offset whose start
  // does not fit, like one at or past the end, has nothing to show.
  constexpr auto kLargestStart = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (offset >= kLargestStart || offset >= detail->original_length) return window;
  // Offsets count from 0 and substr from 1, so offset 0 asks for start 1. Up to 32001 characters
  // are read, so that whatever the cut to kTextWindow drops shows that the text goes on.
  auto read = query_nullable_text(
      connection, "SELECT substr(json_extract(data,'$.original_text'),?2,32001) FROM jobs WHERE id=?1",
      {job_id, static_cast<std::int64_t>(offset + 1)});
  if (!read) return fail(std::move(read.error()));
  if (!*read) return window;
  const std::string_view got = **read;
  window.text = std::string(text::truncate_scalars(got, kTextWindow));
  // Compared before masking, so that a change of size made by mask_codes cannot be taken for a
  // cut.
  const bool cut = window.text.size() < got.size();
  auto codes = withheld_codes::shown_masked(connection, detail->job);
  if (!codes) return fail(std::move(codes.error()));
  if (!codes->empty()) window.text = domain::mail_policy::mask_codes(window.text, *codes);
  if (cut && offset <= std::numeric_limits<std::uint64_t>::max() - kTextWindow) {
    window.next = offset + kTextWindow;
  }
  return window;
}

}  // namespace

json::Value EventPage::to_json() const {
  json::Value out = json::Value::object();
  out["events"] = events_json(events);
  out["presentations"] = presentations_json(presentations);
  out["next"] = optional_json(next);
  return out;
}

json::Value TextWindow::to_json() const {
  json::Value out = json::Value::object();
  out["text"] = text;
  out["next"] = optional_json(next);
  out["revision"] = revision;
  return out;
}

// Loads the job with at most 32000 characters of original text and no presentations, which keeps
// large mails out of memory. The full length and the number of presentations come from SQL beside
// it, since the reduced job can no longer tell them. A deleted job fails with kNoRows just like
// one that does not exist.
Result<JobDetail> detail_job(Connection& connection, std::string_view job_id) {
  auto statement = prepare_bound(
      connection,
      "SELECT json_set(data,'$.original_text',substr(json_extract(data,'$.original_text'),1,32000),"
      "'$.mail_presentations',json('[]')),length(json_extract(data,'$.original_text')),"
      "COALESCE(json_array_length(data,'$.mail_presentations'),0) FROM jobs WHERE id=?1 AND "
      "COALESCE(json_extract(data,'$.deleted'),0)=0",
      {job_id});
  if (!statement) return fail(std::move(statement.error()));
  auto row = statement->step();
  if (!row) return fail(std::move(row.error()));
  if (!*row) return fail(std::string(kNoRows));
  auto data = statement->text(0);
  if (!data) return fail(std::move(data.error()));
  // length() of a missing original text is null, which counts here as 0 characters.
  auto length = statement->is_null(1) ? Result<std::uint64_t>(0) : statement->u64(1);
  if (!length) return fail(std::move(length.error()));
  auto count = statement->u64(2);
  if (!count) return fail(std::move(count.error()));
  auto job = Job::from_text(*data);
  if (!job) return fail(std::move(job.error()));
  // From here on the projected job replaces the stored one, so callers page through the event ids
  // the projection left. It comes before the playback history, so nothing more is read for a
  // hidden job.
  auto projected = visibility()->project(connection, *job);
  if (!projected) return fail(std::move(projected.error()));
  if (!*projected) return fail(std::string(kHiddenByPolicy));
  JobDetail detail{std::move(**projected), *length, *count};
  if (!detail.job.replay_of) {
    auto history = playback::history(connection, detail.job.id);
    if (!history) return fail(std::move(history.error()));
    detail.job.playback_history = std::move(*history);
  }
  return detail;
}

// Collects visible events from position `start` of the job's event ids, each with its presentation
// if it has one. `next` is a position in that same list, not a count of events shown, so skipped
// events never shift it.
Result<EventPage> event_page(Connection& connection, const Job& job, std::uint64_t start) {
  EventPage page;
  const std::size_t count = job.event_ids.size();
  if (start >= count) return page;
  auto codes = withheld_codes::shown_masked(connection, job);
  if (!codes) return fail(std::move(codes.error()));
  const auto visible = visibility();
  // One statement serves the whole loop. It has to be reset before each bind, as SQLite refuses to
  // bind to a statement that is still being stepped.
  auto statement = connection.cached("SELECT data FROM events WHERE id=?1");
  if (!statement) return fail(std::move(statement.error()));
  std::uint64_t page_size = 1;
  std::uint64_t bytes = 0;
  for (std::uint64_t at = start; at < count; ++at) {
    const std::string& id = job.event_ids[at];
    (*statement)->reset();
    if (auto bound = (*statement)->bind_text(1, id); !bound) return fail(std::move(bound.error()));
    auto data = first_text(*statement);
    if (!data) return fail(std::move(data.error()));
    // An id without a stored event is passed over, as is a hidden event below; neither uses up
    // room on the page.
    if (!*data) continue;
    auto event = EventRecord::from_text(**data);
    if (!event) return fail(std::move(event.error()));
    // Must come before the page size is chosen, which depends on source_kind.
    if (auto filled = fill_source_kind(connection, *event); !filled) return fail(std::move(filled.error()));
    auto kept = visible->keep_event(connection, *event);
    if (!kept) return fail(std::move(kept.error()));
    if (!*kept) continue;
    auto mixed = visible->mixed_unknown(connection, *event);
    if (!mixed) return fail(std::move(mixed.error()));
    if (*mixed) {
      event->title = std::string(jobs_store::kHistoricalMailTitle);
      event->body = std::string(jobs_store::kHistoricalMailBody);
    }
    if (!codes->empty()) withheld_codes::mask_event(*event, *codes);
    // The first event kept sets the size for the whole page: ten for notifications, otherwise one.
    // With 25 visible notifications the pages start at 0, 10 and 20, and the last has no `next`.
    if (page.events.empty()) page_size = event->source_kind == "notification" ? 10 : 1;
    bytes += event->title.size() + event->body.size();
    // The event that would pass the limit is left for the next page, so `next` is its own
    // position. With notifications of 30000 bytes each, eight make 240000 and the ninth would make
    // 270000, so the page ends with `next` 8. As the first event there it is accepted whatever its
    // size, so paging always moves on.
    if (!page.events.empty() && bytes > kPageBytes) {
      page.next = at;
      return page;
    }
    auto presentation = presentation_of(connection, job.id, event->id, count);
    if (!presentation) return fail(std::move(presentation.error()));
    if (*presentation) {
      if (!codes->empty()) domain::mail_review::mask_presentation(**presentation, *codes);
      page.presentations.push_back(std::move(**presentation));
    }
    page.events.push_back(std::move(*event));
    if (page.events.size() >= page_size) {
      // No `next` after the last id, though ids still left may all turn out hidden; the following
      // page is then empty.
      if (at + 1 < count) page.next = at + 1;
      return page;
    }
  }
  return page;
}

}  // namespace tovu::storage::db::queries

namespace tovu::storage::db {

boost::asio::awaitable<Result<json::Value>> Database::message_detail(std::string job_id) const {
  // The lambda owns the id, so the work does not depend on this coroutine's parameter.
  auto work = [job_id = std::move(job_id)](Connection& connection) {
    return queries::detail_in(connection, job_id);
  };
  co_return co_await read(std::move(work));
}

boost::asio::awaitable<Result<queries::EventPage>> Database::message_events(
    std::string job_id, std::uint64_t cursor, std::int64_t revision) const {
  auto work = [job_id = std::move(job_id), cursor,
               revision](Connection& connection) -> Result<queries::EventPage> {
    auto detail = queries::detail_job(connection, job_id);
    if (!detail) return fail(std::move(detail.error()));
    // A client's positions belong to one version of the job; once it
    // changes they are void, whatever the cursor.
    if (detail->job.updated_at != revision) return fail(std::string(queries::kContentChanged));
    // A cursor equal to the number of ids is valid and gives an empty page; only one beyond it
    // fails. With three ids, 3 is accepted and 4 refused.
    if (cursor > detail->job.event_ids.size()) {
      return fail(std::string(queries::kInvalidSourceCursor));
    }
    return queries::event_page(connection, detail->job, cursor);
  };
  co_return co_await read(std::move(work));
}

boost::asio::awaitable<Result<queries::TextWindow>> Database::message_text(
    std::string job_id, std::uint64_t offset, std::int64_t revision) const {
  auto work = [job_id = std::move(job_id), offset, revision](Connection& connection) {
    return queries::text_in(connection, job_id, offset, revision);
  };
  co_return co_await read(std::move(work));
}

}  // namespace tovu::storage::db
