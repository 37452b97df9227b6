// The message list: the jobs the user may see (not deleted, no replay copy,
// no briefing member, not hidden by the mail-visibility projection), newest
// first (created_at, then id, descending) with keyset paging and search,
// each reduced to a MessageSummary.
//
// The storage calls are members of Database (database.h, section
// queries/list.cpp): list_messages, message_summaries, visible_jobs and
// last_completed_job_id. A list call reads rows in batches of 128 and at
// most 1024 rows (4096 when searching), so a page may hold fewer items than
// asked, even none, and still carry a `next`. list_messages walks in calls
// of about 10 ms each, so that other requests are served between them;
// while the search index is rebuilt, a search also takes the jobs not
// indexed yet that may hold its text. A job whose summary was
// refused for holding a verification code shows no original text: no
// preview from it, no search excerpt from its mail, none in visible_jobs.
// Every item masks the codes its job's texts mask (withheld_codes.h), in
// its row and its search excerpt, as read from the job's search index
// marker (search.h).
#ifndef TOVU_STORAGE_DB_QUERIES_LIST_H_
#define TOVU_STORAGE_DB_QUERIES_LIST_H_

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/json/value.h"
#include "domain/model/jobs/job.h"
#include "domain/query/queries.h"
#include "storage/db/search.h"

namespace tovu::storage::db {
class Connection;
}  // namespace tovu::storage::db

namespace tovu::storage::db::queries {

inline constexpr std::string_view kInvalidBounds = "Invalid message query bounds";
inline constexpr std::string_view kInvalidRow = "Invalid message row";

// The parameters of messages.list; `before` and `next` are (created_at, id).
using MessageQuery = domain::query::MessageQuery;
using Cursor = domain::query::Cursor;

// One list item: the job's own members, the preview and counts, and the
// rest of the reduced job (`remainder`), all in one JSON object.
struct MessageSummary {
  std::string id;
  std::string source_id;
  std::string title;  // at most 300 characters
  std::string status;
  std::int64_t created_at = 0;
  bool handled = false;
  bool archived = false;
  std::string preview;  // 240 characters of the text, or of the original
  bool detail_loaded = false;
  std::uint64_t member_count = 0;  // the job's event ids
  std::optional<std::string> search_excerpt;
  json::Object remainder;

  // Reduces the job: text becomes the preview, no original text, one
  // presentation without body (none when there are several), the content
  // state's stage, start and steps only, of the playback history (which the
  // caller loads) its two counts only, `successes` and `captions`; `codes`
  // masked in what stays of it (withheld_codes.h mask_job); kInvalidRow
  // when the job does not serialize to an object.
  static Result<MessageSummary> from_job(domain::model::jobs::Job job, std::optional<std::string> excerpt,
                                         const std::vector<std::string>& codes = {});
  json::Value to_json() const;
};

struct MessagePage {
  std::vector<MessageSummary> items;
  std::optional<Cursor> next;
  // {"items": [...], "next": [created_at, "id"] or null}.
  json::Value to_json() const;
};

// What a search excerpt reads of a record: its title, its text (an
// event's body) and its source's name, each apart, " · " between them; a
// title the text begins with (one made from the text's start) and empty
// parts are left out.
std::string excerpt_parts(std::string_view title, std::string_view body, std::string_view source);

// At most 180 characters of `text` from 30 characters before the first
// occurrence of the lower-cased `term` in the lower-cased text (from the
// start when there is none), its cuts moved to the edges of words where a
// word of a spaced script would be split (by at most 20 characters, never
// past the hit), white space and " · " dropped at them, and "…" where the
// text goes on.
std::string excerpt(std::string_view text, std::string_view term);

// The bounds of list_messages: a page of 1 to 100 (50 when absent), a search
// of at most 256 characters, a view among "all", "unhandled", "pending" and
// "history"; else the field and what it broke ("search: must be at most 256
// characters (300 given)"), which list_messages answers after
// kInvalidBounds and ": ".
Result<void> check_query(const MessageQuery& query);

// One page of list_messages for a query within the bounds, on the
// connection, at `now` (ms).
Result<MessagePage> list_page(Connection& connection, const MessageQuery& query, std::int64_t now);

// The walk of list_page in steps: a step ends before the first job it
// would read after `until`, and, while the search index is rebuilt, a
// search walks the jobs a window of them at a time, a step ending after
// the window during which `until` passed; the next step, in another call,
// goes on from there. `page` is set once the walk is over.
struct ListWalk {
  std::optional<Cursor> cursor;  // the last job read
  std::size_t read = 0;          // the rows read
  std::int64_t window = 0;       // the jobs of the next window (0: the first)
  std::vector<MessageSummary> collected;
  std::optional<MessagePage> page;
  std::optional<search::TextFilter> filter;  // the search's filter, kept while it stands
};
Result<void> list_step(Connection& connection, const MessageQuery& query, std::int64_t now, ListWalk& walk,
                       std::chrono::steady_clock::time_point until);

// The summaries of the jobs, in order; jobs that are missing, unreadable,
// deleted or hidden are left out.
Result<std::vector<MessageSummary>> summaries(Connection& connection,
                                              const std::vector<std::string>& ids);

}  // namespace tovu::storage::db::queries

#endif  // TOVU_STORAGE_DB_QUERIES_LIST_H_
