/*
 * Gathers the messages of one source into a batch for a short quiet period, then turns the batch
 * into one job. collect adds a message to the source's open batch or starts a new one,
 * Database::claim_batches hands out a batch whose waiting is over, and settle writes the job from
 * its contents and the merge outcome. They share the external_batches row, whose state moves from
 * collecting, directly or by way of ready, to processing and then done, with expired, filtered and
 * cancelled as other ends. A claim token set by claim_batches and checked by settle ties an
 * outcome to the claim it was made for. The batch id is also the job id, so cancel and
 * batch_status can answer for a message before its job exists.
 */
#include "storage/db/external_batches.h"

#include <algorithm>
#include <set>
#include <string>
#include <utility>

#include "base/json/value.h"
#include "base/json/write.h"
#include "base/log.h"
#include "base/sync/guarded.h"
#include "base/text/unicode.h"
#include "base/text/utf8.h"
#include "base/uuid.h"
#include "domain/model/clock.h"
#include "domain/spoken/job_state.h"
#include "storage/db/automation.h"
#include "storage/db/briefings.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/job_rows.h"
#include "storage/db/rows.h"
#include "storage/db/sources.h"
#include "storage/db/tokens.h"

namespace tovu::storage::db::external_batches {

using domain::model::jobs::EventRecord;
using domain::model::jobs::Job;
using domain::model::jobs::Source;
namespace job_status = domain::model::jobs::job_status;

namespace {

constexpr std::string_view kPlaceholderTitle = "消息暂存中";
constexpr std::string_view kWaitingForMore = "等待同来源后续消息";
constexpr std::string_view kSourceDisabled = "来源已停用，消息已保留";
// This and the notes below explain why a job carries no summary. settle puts the chosen one in the
// job's error and also in front of the merged messages in original_text.
constexpr std::string_view kRecoveringNote = "上次合并处理中断，消息已保留，等待重新整理";
// Ends in a colon because settle appends the message of the MergeFailed outcome to it.
constexpr std::string_view kFailedNote = "AI整理失败，未播报原文，等待重新整理：";
constexpr std::string_view kNotCoveredNote = "AI整理未覆盖全部有效消息，未播报原文，等待重新整理";
constexpr std::string_view kSettingsChangedNote =
    "来源设置已更改，未采用 AI 结果，未播报原文，等待重新整理";

// collect tests these limits before it adds a message, so a batch grows to at most 100 requests
// and 20 distinct contents. The 7000 character bound holds for joining only: a first message
// longer than that still gets a batch of its own.
constexpr std::int64_t kMaxRequests = 99;   // a batch closes above this many requests
constexpr std::int64_t kMaxMembers = 19;    // ... with more distinct contents than this
constexpr std::int64_t kMaxCharacters = 7001;  // ... or this many characters of text
// Counted in Unicode scalars, not bytes, and before trimming. A summary of exactly 1200 scalars
// passes and one of 1201 is refused.
constexpr std::size_t kLongestSummary = 1200;

// The pointer refers into source.config, so it must not outlive the source. A config that is not
// an object is treated like one without the key.
const json::Value* config_member(const Source& source, std::string_view key) {
  return source.config.is_object() ? source.config.find(key) : nullptr;
}

struct OpenBatch {
  std::string id;
  std::int64_t first_at = 0;
  std::string source_json;
  std::int64_t request_count = 0;
  std::int64_t due_at = 0;
};

// Finds the oldest batch of the source that still collects, or an empty optional. A batch in any
// other state takes no further messages, and this is why collect closes one just by changing its
// state.
Result<std::optional<OpenBatch>> open_batch(Connection& connection, std::string_view source_id) {
  auto statement = prepare_bound(
      connection,
      "SELECT id,first_at,source_json,request_count,due_at FROM external_batches WHERE "
      "source_id=?1 AND state='collecting' ORDER BY first_at LIMIT 1",
      {source_id});
  if (!statement) return fail(std::move(statement.error()));
  auto row = statement->step();
  if (!row) return fail(std::move(row.error()));
  if (!*row) return std::optional<OpenBatch>();
  OpenBatch batch;
  auto id = statement->text(0);
  if (!id) return fail(std::move(id.error()));
  batch.id = std::move(*id);
  auto first_at = statement->integer(1);
  if (!first_at) return fail(std::move(first_at.error()));
  batch.first_at = *first_at;
  auto source_json = statement->text(2);
  if (!source_json) return fail(std::move(source_json.error()));
  batch.source_json = std::move(*source_json);
  auto requests = statement->integer(3);
  if (!requests) return fail(std::move(requests.error()));
  batch.request_count = *requests;
  auto due_at = statement->integer(4);
  if (!due_at) return fail(std::move(due_at.error()));
  batch.due_at = *due_at;
  return std::optional<OpenBatch>(std::move(batch));
}

// Counts distinct contents; a repeated message adds to neither number.
struct Size {
  std::int64_t members = 0;
  std::int64_t characters = 0;
};

// SQLite's length() counts characters of text rather than bytes, which matches the scalar counts
// collect adds to this sum. COALESCE is needed because SUM over no rows is NULL; an empty batch
// gives 0 and 0.
Result<Size> batch_size(Connection& connection, std::string_view batch_id) {
  auto statement = prepare_bound(
      connection,
      "SELECT COUNT(*),COALESCE(SUM(length(json_extract(e.data,'$.body'))+length(json_extract(e."
      "data,'$.title'))),0) FROM external_batch_members m JOIN events e ON e.id=m.event_id WHERE "
      "m.batch_id=?1",
      {batch_id});
  if (!statement) return fail(std::move(statement.error()));
  auto row = statement->step();
  if (!row) return fail(std::move(row.error()));
  if (!*row) return fail(std::string(kNoRows));
  auto members = statement->integer(0);
  if (!members) return fail(std::move(members.error()));
  auto characters = statement->integer(1);
  if (!characters) return fail(std::move(characters.error()));
  return Size{*members, *characters};
}

Result<bool> holds_content(Connection& connection, std::string_view batch_id,
                           std::string_view hash) {
  auto holds = query_bool(
      connection,
      "SELECT EXISTS(SELECT 1 FROM external_batch_members WHERE batch_id=?1 AND content_hash=?2)",
      {batch_id, hash});
  if (!holds) return fail(std::move(holds.error()));
  return holds->value_or(false);
}

// The statement may use only ?1, which is bound to the batch id.
Result<void> set_state(Connection& connection, std::string_view sql, std::string_view batch_id) {
  return execute(connection, sql, {batch_id});
}

// Maps a batch state to the job status shown while no job row is there to ask. The states
// collecting, ready, recovering and processing all fall through to "buffered", so a caller can't
// tell waiting from being merged.
std::string_view placeholder_status(std::string_view state) {
  if (state == "done") return job_status::completed;
  if (state == "expired") return job_status::expired;
  if (state == "filtered") return job_status::skipped;
  if (state == "cancelled") return job_status::cancelled;
  return "buffered";
}

// Accepts a summary only when it accounts for exactly the messages of the batch. Equal counts plus
// every event being found rule out gaps, extras and duplicates: for events a and b, the ids [b, a]
// pass, while [a], [a, a] and [a, b, c] fail.
bool summary_usable(const MergeSummary& summary, const std::vector<EventRecord>& events) {
  if (text::trim(summary.text).empty()) return false;
  if (text::scalar_count(summary.text) > kLongestSummary) return false;
  if (summary.event_ids.size() != events.size()) return false;
  return std::all_of(events.begin(), events.end(), [&](const EventRecord& event) {
    return std::find(summary.event_ids.begin(), summary.event_ids.end(), event.id) !=
           summary.event_ids.end();
  });
}

}  // namespace

// Can run on each start, since every statement has IF NOT EXISTS. The members' primary key allows
// a content once per batch, so a repeat must raise repetitions instead of inserting a row. The
// cascade removes members with their batch, which SQLite does only while foreign key enforcement
// is on. The index serves the search by state and due time in claim_batches.
Result<void> migrate(Connection& connection) {
  return connection.execute_batch(
      "CREATE TABLE IF NOT EXISTS external_batches(id TEXT PRIMARY KEY,source_id TEXT NOT "
      "NULL,state TEXT NOT NULL,first_at INTEGER NOT NULL,last_at INTEGER NOT NULL,due_at INTEGER "
      "NOT NULL,claim TEXT,source_json TEXT NOT NULL,priority TEXT NOT NULL,request_count INTEGER "
      "NOT NULL);\n    "
      "CREATE INDEX IF NOT EXISTS external_batch_pending ON external_batches(state,due_at);\n    "
      "CREATE TABLE IF NOT EXISTS external_batch_members(batch_id TEXT NOT NULL,event_id TEXT NOT "
      "NULL,content_hash TEXT NOT NULL,repetitions INTEGER NOT NULL,expires_at INTEGER,PRIMARY "
      "KEY(batch_id,content_hash),FOREIGN KEY(batch_id) REFERENCES external_batches(id) ON DELETE "
      "CASCADE);");
}

// Reduces a source to the settings that affect batching, as text that can be compared with ==.
// Changing one of these four ends a collecting batch early, while a new name for the source does
// not. Position in the array stands for the key, so the order must stay the same for both sides of
// a comparison.
std::string policy(const Source& source) {
  const json::Value* enabled = config_member(source, "debounce_enabled");
  const json::Value* seconds = config_member(source, "debounce_seconds");
  const json::Value values = json::Value::array({
      json::Value(source.enabled),
      json::Value(source.summary_enabled),
      enabled ? *enabled : json::Value(),
      seconds ? *seconds : json::Value(),
  });
  return json::write_compact(values);
}

// Works out how long a batch waits. The delay is in seconds, 5 by default and held within 1 to 60,
// so a configured 0 becomes 1 and 300 becomes 60. A value that is not an integer, or that as_u64
// does not yield, leaves the default.
Timing timing(const Source& source) {
  std::int64_t delay = 5;
  if (const json::Value* seconds = config_member(source, "debounce_seconds");
      seconds && seconds->is_integer()) {
    if (auto value = seconds->as_u64()) {
      delay = static_cast<std::int64_t>(std::clamp<std::uint64_t>(*value, 1, 60));
    }
  }
  // The longest total wait is six times the delay in milliseconds, capped at two minutes: 5
  // seconds gives 30000, 20 gives 120000, and 60 also gives 120000.
  return Timing{delay, std::min<std::int64_t>(delay * 6000, 120'000)};
}

// Two messages count as the same when title, body and conversation match; id, time and priority
// play no part. Hashing a JSON array keeps the field borders, so title "ab" with body "c" differs
// from title "a" with body "bc".
std::string content_hash(const EventRecord& event) {
  const json::Value content = json::Value::array(
      {json::Value(event.title), json::Value(event.body), json::Value(event.conversation_id)});
  return token_hash(json::write_compact(content));
}

// The earliest expiry among the members decides for the whole batch. MIN skips NULLs, so the
// result is empty only when no member has an expiry or there are no members.
Result<std::optional<std::int64_t>> expires_at(Connection& connection, std::string_view batch_id) {
  return query_nullable_integer(
      connection, "SELECT MIN(expires_at) FROM external_batch_members WHERE batch_id=?1",
      {batch_id});
}

// Tightens a batch job's expiry and never extends it: a job at 900 with a batch at 700 becomes
// 700, and a job at 700 with a batch at 900 stays. This works after settling too, because settle
// leaves the member rows in place. Replays keep their own expiry.
Result<void> apply_expiry(Connection& connection, Job& job) {
  if (job.kind != "webhook_batch" || job.replay_of) return {};
  auto batch_expiry = expires_at(connection, job.id);
  if (!batch_expiry) return fail(std::move(batch_expiry.error()));
  if (!job.expires_at) {
    job.expires_at = *batch_expiry;
  } else if (*batch_expiry && **batch_expiry < *job.expires_at) {
    job.expires_at = *batch_expiry;
  }
  return {};
}

// Stores one message and answers with the placeholder job of its batch. It makes several dependent
// writes and opens no transaction itself, so the caller has to provide one if they are to stand or
// fall together.
Result<Job> collect(Connection& connection, const Collect& request) {
  const Source& source = request.source;
  const EventRecord& event = request.event;
  const std::int64_t now = request.now;
  const Timing t = timing(source);
  const std::string hash = content_hash(event);

  std::optional<OpenBatch> joined;
  // Whether the joined batch holds the content already; a new batch holds
  // nothing.
  bool repeat = false;
  // A filtered message neither joins nor closes the open batch. It gets a batch row of its own in
  // state "filtered", which claim_batches does not select, so it is kept but never merged.
  if (!request.filtered) {
    auto open = open_batch(connection, source.id);
    if (!open) return fail(std::move(open.error()));
    if (*open) {
      const OpenBatch& batch = **open;
      auto size = batch_size(connection, batch.id);
      if (!size) return fail(std::move(size.error()));
      auto holds = holds_content(connection, batch.id, hash);
      if (!holds) return fail(std::move(holds.error()));
      auto member_expiry = expires_at(connection, batch.id);
      if (!member_expiry) return fail(std::move(member_expiry.error()));
      const bool member_expired = *member_expiry && **member_expiry <= now;
      // Checked here as well as in claim_batches, because a message can arrive after the batch
      // fell due but before it was claimed. Such a message starts a new batch.
      bool close = member_expired || batch.request_count > kMaxRequests || batch.due_at <= now ||
                   batch.first_at + t.max_wait_ms <= now;
      if (!close) {
        auto stored = Source::from_text(batch.source_json);
        if (!stored) return fail(std::move(stored.error()));
        // A batch is judged by the settings it was opened with, so messages received under
        // different settings are not mixed.
        close = policy(*stored) != policy(source);
      }
      if (!close) {
        const auto added = static_cast<std::int64_t>(text::scalar_count(event.body) +
                                                     text::scalar_count(event.title));
        // With 6990 characters held, a message of 10 fits (7000 < 7001) and one of 11 does not. A
        // repeat skips this test, since it stores no new text and so can join even a full batch.
        const bool fits = size->members <= kMaxMembers && size->characters + added < kMaxCharacters;
        close = !(*holds || fits);
      }
      if (close) {
        // Setting due_at to now makes a ready batch sort by the moment it closed, not by its
        // former deadline. An expired one ends here and its messages are not merged.
        if (auto closed = execute_bound(
                connection, "UPDATE external_batches SET state=?3,due_at=?2 WHERE id=?1",
                {batch.id, now, member_expired ? "expired" : "ready"});
            !closed) {
          return fail(std::move(closed.error()));
        }
      } else {
        joined = batch;
        repeat = *holds;
      }
    }
  }

  std::string batch_id;
  std::int64_t first_at = now;
  if (joined) {
    batch_id = joined->id;
    first_at = joined->first_at;
  } else {
    auto id = uuid::generate_v4_hyphenated();
    if (!id) return fail(std::move(id.error()));
    batch_id = std::move(*id);
  }
  // Each message pushes the deadline back by the delay, but not past the longest wait counted from
  // the first message. With a delay of 5 seconds and a first message at 0, one at 4000 moves the
  // deadline to 9000, and one at 28000 would give 30000 rather than 33000.
  const std::int64_t due_at = std::min(first_at + t.max_wait_ms, now + t.delay_seconds * 1000);
  const std::string source_json = source.to_text();
  // One statement serves both cases: a fresh id inserts, a joined id updates. On update the state,
  // first_at and source_json stay as the first message set them, which the policy comparison and
  // the longest wait rely on. Priority can only rise to urgent; a later normal message does not
  // lower it. This must precede the member insert, whose foreign key names the batch.
  if (auto written = execute_bound(
          connection,
          "INSERT INTO external_batches(id,source_id,state,first_at,last_at,due_at,source_json,"
          "priority,request_count) VALUES(?1,?2,?3,?4,?5,?6,?7,?8,1) ON CONFLICT(id) DO UPDATE SET "
          "last_at=excluded.last_at,due_at=excluded.due_at,request_count=request_count+1,priority="
          "CASE WHEN excluded.priority='urgent' THEN 'urgent' ELSE priority END",
          {batch_id, source.id, request.filtered ? "filtered" : "collecting", first_at, now, due_at,
           source_json, event.priority});
      !written) {
    return fail(std::move(written.error()));
  }

  if (repeat) {
    // The repeat's own event is not stored; only the count and expiry of the first copy change.
    // The earlier expiry wins and NULL means none: NULL with 500 gives 500, and 500 with 300 gives
    // 300.
    if (auto counted = execute_bound(
            connection,
            "UPDATE external_batch_members SET repetitions=repetitions+1,expires_at=CASE WHEN "
            "expires_at IS NULL THEN ?3 WHEN ?3 IS NULL THEN expires_at ELSE MIN(expires_at,?3) END "
            "WHERE batch_id=?1 AND content_hash=?2",
            {batch_id, hash, nullable(request.expires_at)});
        !counted) {
      return fail(std::move(counted.error()));
    }
  } else {
    if (auto stored = execute_bound(
            connection, "INSERT INTO events(id,source_id,created_at,data) VALUES(?1,?2,?3,?4)",
            {event.id, event.source_id, event.created_at, event.to_text()});
        !stored) {
      return fail(std::move(stored.error()));
    }
    if (auto member = execute_bound(
            connection,
            "INSERT INTO external_batch_members(batch_id,event_id,content_hash,repetitions,"
            "expires_at) VALUES(?1,?2,?3,1,?4)",
            {batch_id, event.id, hash, nullable(request.expires_at)});
        !member) {
      return fail(std::move(member.error()));
    }
  }

  // The receipt points to the batch id, which stays valid once settle writes a job under the same
  // id. A repeat leaves a receipt too.
  if (request.request_key) {
    if (auto receipt = execute_bound(
            connection,
            "INSERT INTO receipts(source_id,key,fingerprint,job_id,created_at) "
            "VALUES(?1,?2,?3,?4,?5)",
            {source.id, *request.request_key, request.fingerprint, batch_id, now});
        !receipt) {
      return fail(std::move(receipt.error()));
    }
  }
  return batch_status(connection, batch_id);
}

// Builds a Job in memory without writing it. The source name comes from the copy kept in the
// batch, so this also works once the source itself is gone. An unknown id fails with kNoRows.
Result<Job> batch_status(Connection& connection, std::string_view batch_id) {
  auto statement = prepare_bound(
      connection, "SELECT source_json,first_at,due_at,state FROM external_batches WHERE id=?1",
      {batch_id});
  if (!statement) return fail(std::move(statement.error()));
  auto row = statement->step();
  if (!row) return fail(std::move(row.error()));
  if (!*row) return fail(std::string(kNoRows));
  auto source_json = statement->text(0);
  if (!source_json) return fail(std::move(source_json.error()));
  auto first_at = statement->integer(1);
  if (!first_at) return fail(std::move(first_at.error()));
  auto due_at = statement->integer(2);
  if (!due_at) return fail(std::move(due_at.error()));
  auto state = statement->text(3);
  if (!state) return fail(std::move(state.error()));
  auto source = Source::from_text(*source_json);
  if (!source) return fail(std::move(source.error()));
  auto expiry = expires_at(connection, batch_id);
  if (!expiry) return fail(std::move(expiry.error()));

  Job job;
  job.id = std::string(batch_id);
  job.source_id = source->id;
  job.source_name = source->name;
  job.kind = "webhook_batch";
  job.title = std::string(kPlaceholderTitle);
  job.status = std::string(placeholder_status(*state));
  if (job.status == "buffered") job.wait_reason = std::string(kWaitingForMore);
  job.priority = "normal";
  job.sensitivity = "normal";
  job.created_at = *first_at;
  job.updated_at = *first_at;
  job.ready_at = *due_at;
  job.merge_until = *due_at;
  job.expires_at = *expiry;
  return job;
}

// Reads the members that have not expired at now, oldest first, both as single events and as one
// merged text. The id as second sort key keeps the order stable when two events share a time.
Result<Contents> contents(Connection& connection, std::string_view batch_id, std::int64_t now) {
  auto statement = prepare_bound(
      connection,
      "SELECT e.data,m.repetitions FROM external_batch_members m JOIN events e ON e.id=m.event_id "
      "WHERE m.batch_id=?1 AND (m.expires_at IS NULL OR m.expires_at>?2) ORDER BY "
      "e.created_at,e.id",
      {batch_id, now});
  if (!statement) return fail(std::move(statement.error()));
  Contents out;
  std::optional<std::string> batch_kind;
  for (;;) {
    auto row = statement->step();
    if (!row) return fail(std::move(row.error()));
    if (!*row) break;
    auto data = statement->text(0);
    if (!data) return fail(std::move(data.error()));
    auto repetitions = statement->integer(1);
    if (!repetitions) return fail(std::move(repetitions.error()));
    auto event = EventRecord::from_text(*data);
    if (!event) return fail(std::move(event.error()));
    // An event without a source kind takes it from the source copy in the batch. That value is the
    // same for all members, so it is read at most once per call, and an absent kind is remembered
    // as an empty string.
    if (event->source_kind.empty()) {
      if (!batch_kind) {
        auto kind = query_nullable_text(
            connection, "SELECT json_extract(source_json,'$.kind') FROM external_batches WHERE id=?1",
            {batch_id});
        if (!kind) return fail(std::move(kind.error()));
        batch_kind = kind->value_or(std::string());
      }
      event->source_kind = *batch_kind;
    }
    std::string label;
    // Only repeated messages get a label, so one received three times ends in a line that gives 3
    // as the count. It goes into both the merged text and the event's body, to keep the two
    // consistent.
    if (*repetitions >= 2) label = "\n（相同消息共收到" + std::to_string(*repetitions) + "次）";
    if (!out.events.empty()) out.merged_text += "\n\n";
    out.merged_text += event->title;
    out.merged_text += '\n';
    out.merged_text += event->body;
    out.merged_text += label;
    event->body += label;
    out.events.push_back(std::move(*event));
  }
  return out;
}

// Ends a claimed batch. An empty answer means no job was written: the batch is missing, the claim
// no longer holds, the source was deleted or the messages expired. Otherwise the job is written
// whether or not the summary could be used, so the messages are not lost with a failed merge.
Result<std::optional<Job>> settle(Connection& connection, const Settle& request) {
  using Answer = std::optional<Job>;
  auto statement = prepare_bound(
      connection, "SELECT state,claim,first_at,priority FROM external_batches WHERE id=?1",
      {request.batch_id});
  if (!statement) return fail(std::move(statement.error()));
  auto row = statement->step();
  if (!row) return fail(std::move(row.error()));
  if (!*row) return Answer();
  auto state = statement->text(0);
  if (!state) return fail(std::move(state.error()));
  auto claim = statement->optional_text(1);
  if (!claim) return fail(std::move(claim.error()));
  auto first_at = statement->integer(2);
  if (!first_at) return fail(std::move(first_at.error()));
  auto priority = statement->text(3);
  if (!priority) return fail(std::move(priority.error()));
  // Ends the read on external_batches before the updates below write to the same table.
  statement->reset();
  // A batch that was cancelled or claimed anew in the meantime has another state or token. Without
  // this test a late outcome could overwrite the cancellation or the newer claim.
  if (*state != "processing" || !*claim || **claim != request.claim) return Answer();

  // Uses the source as it is now, not as it was when claimed, since the settings may have changed
  // while the merge ran.
  auto stored_source = sources::stored(connection, request.source_id);
  if (!stored_source) return fail(std::move(stored_source.error()));
  if (!*stored_source) {
    if (auto cancelled = set_state(
            connection, "UPDATE external_batches SET state='cancelled',claim=NULL WHERE id=?1",
            request.batch_id);
        !cancelled) {
      return fail(std::move(cancelled.error()));
    }
    return Answer();
  }
  const Source& source = **stored_source;

  const std::int64_t now = domain::model::now_ms();
  auto expiry = expires_at(connection, request.batch_id);
  if (!expiry) return fail(std::move(expiry.error()));
  auto held = contents(connection, request.batch_id, now);
  if (!held) return fail(std::move(held.error()));
  // The clock is read again because time has passed since the claim. One expired member is enough
  // to expire the whole batch, even if contents still returns others.
  if ((*expiry && **expiry <= now) || held->events.empty()) {
    if (auto expired = set_state(
            connection, "UPDATE external_batches SET state='expired',claim=NULL WHERE id=?1",
            request.batch_id);
        !expired) {
      return fail(std::move(expired.error()));
    }
    return Answer();
  }

  std::optional<std::string> note;
  const MergeSummary* used = nullptr;
  // Stays the note when summarize is false, which is how claim_batches hands out a recovering
  // batch.
  if (request.recovering) note = std::string(kRecoveringNote);
  if (request.summarize) {
    if (source.enabled && source.summary_enabled) {
      if (const auto* failed = std::get_if<MergeFailed>(&request.outcome)) {
        note = std::string(kFailedNote) + failed->message;
      } else if (std::holds_alternative<MergeNotRun>(request.outcome)) {
        // For a batch that is not recovering, a merge that did not run leaves no note; the job
        // just waits for its summary.
        if (request.recovering) note = std::string(kNotCoveredNote);
      } else if (const auto* summary = std::get_if<MergeSummary>(&request.outcome)) {
        if (summary_usable(*summary, held->events)) {
          used = summary;
        } else {
          note = std::string(kNotCoveredNote);
        }
      }
    } else {
      note = std::string(kSettingsChangedNote);
    }
  }

  Job job;
  job.id = request.batch_id;
  job.source_id = source.id;
  job.source_name = source.name;
  job.kind = "webhook_batch";
  // From here on, used decides the form of the job: with a summary it is queued and has text,
  // without one it is pending_summary and only original_text is filled.
  job.title = source.name + " · " + (used ? "合并摘要" : "等待整理");
  if (used) job.text = used->text;
  job.original_text = note ? *note + "\n\n" + held->merged_text : held->merged_text;
  for (const EventRecord& event : held->events) job.event_ids.push_back(event.id);
  job.status = used ? job_status::queued : job_status::pending_summary;
  job.summary_mode = used ? "ai" : "pending";
  if (used) job.output_language = used->output_language;
  // A disabled source still gets its job, so the messages are kept. It can't be queued here,
  // because a summary is used only while the source is enabled.
  if (!source.enabled) job.wait_reason = std::string(kSourceDisabled);
  job.error = note;
  job.priority = std::move(*priority);
  job.sensitivity = "normal";
  job.created_at = *first_at;
  job.updated_at = now;
  job.ready_at = now;
  job.merge_until = now;
  job.expires_at = *expiry;

  if (auto written = write_job(connection, job); !written) return fail(std::move(written.error()));
  json::Value payload = json::Value::object();
  payload["job_id"] = json::Value(job.id);
  payload["title"] = json::Value(job.title);
  // Subscribers get the original messages, including a note in front if there is one, and not the
  // AI summary.
  payload["text"] = json::Value(job.original_text);
  if (auto published = automation::publish(connection, "message.received:batch:" + job.id,
                                            "message.received", source.id, payload);
      !published) {
    return fail(std::move(published.error()));
  }
  // Marked done only after the job and its event are written, so an early return on failure above
  // leaves this update unmade.
  if (auto done = set_state(connection,
                            "UPDATE external_batches SET state='done',claim=NULL WHERE id=?1",
                            request.batch_id);
      !done) {
    return fail(std::move(done.error()));
  }
  return Answer(std::move(job));
}

// Takes the id of a job or of a batch that has no job yet. It returns true if something was
// cancelled, false if that had already ended, and fails with kNoRows if neither exists. The job is
// looked up first because after settling both rows carry the same id.
Result<bool> cancel(Connection& connection, std::string_view id) {
  auto data = query_job(connection, id);
  if (!data) return fail(std::move(data.error()));
  if (*data) {
    auto job = parse_job(**data);
    if (!job) return fail(std::move(job.error()));
    if (domain::spoken::is_final_state(job->status)) return false;
    job->status = job_status::cancelled;
    job->wait_reason.reset();
    job->summary_retry.started_at.reset();
    job->summary_retry.attempt_id.reset();
    job->updated_at = domain::model::now_ms();
    if (auto written = write_job(connection, *job); !written) return fail(std::move(written.error()));
    if (auto followed = briefings::after_job_edit(connection, *job); !followed) {
      return fail(std::move(followed.error()));
    }
    // Matches no row when the job did not come from a batch, which is harmless.
    if (auto cancelled = set_state(
            connection, "UPDATE external_batches SET state='cancelled',claim=NULL WHERE id=?1", id);
        !cancelled) {
      return fail(std::move(cancelled.error()));
    }
    return true;
  }
  auto state = query_nullable_text(connection, "SELECT state FROM external_batches WHERE id=?1",
                                   {id});
  if (!state) return fail(std::move(state.error()));
  if (!*state) return fail(std::string(kNoRows));
  const std::string& current = **state;
  // Cancelling while in processing is allowed: clearing the state and claim makes settle drop the
  // outcome when it arrives.
  if (current != "collecting" && current != "ready" && current != "recovering" &&
      current != "processing") {
    return false;
  }
  if (auto cancelled = set_state(
          connection, "UPDATE external_batches SET state='cancelled',claim=NULL WHERE id=?1", id);
      !cancelled) {
    return fail(std::move(cancelled.error()));
  }
  return true;
}

}  // namespace tovu::storage::db::external_batches

namespace tovu::storage::db {

namespace eb = external_batches;

namespace {

// A batch whose source record does not read is logged once per batch and
// record in the life of the process.
void note_unreadable_source(std::string_view batch_id, std::string_view category) {
  // Allocated once and never freed, so no destructor runs at exit while another thread might still
  // log.
  static sync::Guarded<std::set<std::string, std::less<>>>* noted =
      new sync::Guarded<std::set<std::string, std::less<>>>(std::set<std::string, std::less<>>());
  std::string key = std::string(category) + ":" + std::string(batch_id);
  {
    auto seen = noted->lock_anyway();
    // The lock covers only the set, and is released before the line is built and logged.
    if (!seen->insert(key).second) return;
  }
  std::string line = "EXTERNAL_BATCH_SOURCE_UNREADABLE batch=";
  // Written as a JSON string, so that odd characters in an id can't break the log line. The key
  // above uses the full id; only the logged one is cut to 128 bytes.
  json::append_string(line, batch_id.substr(0, 128));
  line += " category=";
  line += category;
  log::warn(line);
}

}  // namespace

// Hands out at most one batch per call, so a caller repeats it until the answer is empty. On the
// way it also cancels batches whose source is gone and expires those past their time.
boost::asio::awaitable<Result<std::optional<eb::Claimed>>> Database::claim_batches(
    std::int64_t now) const {
  auto work = [now](Connection& connection) -> Result<std::optional<eb::Claimed>> {
    return transaction(connection, [&]() -> Result<std::optional<eb::Claimed>> {
      using Answer = std::optional<eb::Claimed>;
      struct Row {
        std::string id, source_id, state, source_json;
        std::int64_t due_at = 0;
      };
      // The rows are read in full and the statement is closed with its scope before the loop
      // starts, since the loop updates the table the query reads from.
      std::vector<Row> rows;
      {
        auto statement = Statement::prepare(
            connection,
            "SELECT id,source_id,state,due_at,source_json FROM external_batches WHERE state IN "
            "('collecting','ready','recovering') ORDER BY due_at,first_at LIMIT 200");
        if (!statement) return fail(std::move(statement.error()));
        for (;;) {
          auto row = statement->step();
          if (!row) return fail(std::move(row.error()));
          if (!*row) break;
          Row r;
          auto id = statement->text(0);
          if (!id) return fail(std::move(id.error()));
          r.id = std::move(*id);
          auto source_id = statement->text(1);
          if (!source_id) return fail(std::move(source_id.error()));
          r.source_id = std::move(*source_id);
          auto state = statement->text(2);
          if (!state) return fail(std::move(state.error()));
          r.state = std::move(*state);
          auto due_at = statement->integer(3);
          if (!due_at) return fail(std::move(due_at.error()));
          r.due_at = *due_at;
          auto source_json = statement->text(4);
          if (!source_json) return fail(std::move(source_json.error()));
          r.source_json = std::move(*source_json);
          rows.push_back(std::move(r));
        }
      }
      for (const Row& row : rows) {
        auto current_text = query_text(connection, "SELECT data FROM sources WHERE id=?1", {row.source_id});
        if (!current_text) return fail(std::move(current_text.error()));
        std::optional<domain::model::jobs::Source> current;
        if (*current_text) {
          auto read = domain::model::jobs::Source::from_text(**current_text);
          if (!read) {
            // One bad source row must not stop every other batch: this one
            // waits as it is until its source reads again.
            note_unreadable_source(row.id, "current_source");
            continue;
          }
          current = std::move(*read);
        }
        // No source row at all, unlike one that can't be parsed, means the source was deleted, and
        // the batch is cancelled.
        if (!current) {
          if (auto cancelled = execute(
                  connection, "UPDATE external_batches SET state='cancelled' WHERE id=?1", {row.id});
              !cancelled) {
            return fail(std::move(cancelled.error()));
          }
          continue;
        }
        auto expiry = eb::expires_at(connection, row.id);
        if (!expiry) return fail(std::move(expiry.error()));
        // Comes before the due test, so a batch that is still collecting expires on time as well.
        if (*expiry && **expiry <= now) {
          if (auto expired = execute(
                  connection, "UPDATE external_batches SET state='expired',claim=NULL WHERE id=?1",
                  {row.id});
              !expired) {
            return fail(std::move(expired.error()));
          }
          continue;
        }
        // Only a collecting batch has to wait for due_at; ready and recovering ones are taken at
        // once. A changed policy ends the wait early: a batch due in 40 seconds is claimed now if
        // its source was just disabled.
        if (row.state == "collecting" && row.due_at > now) {
          auto stored = domain::model::jobs::Source::from_text(row.source_json);
          // A stored copy that does not read counts as a changed policy.
          if (!stored) {
            note_unreadable_source(row.id, "stored_source");
          } else if (eb::policy(*stored) == eb::policy(*current)) {
            continue;
          }
        }
        auto held = eb::contents(connection, row.id, now);
        if (!held) return fail(std::move(held.error()));
        if (held->events.empty()) {
          if (auto expired = execute(
                  connection, "UPDATE external_batches SET state='expired' WHERE id=?1", {row.id});
              !expired) {
            return fail(std::move(expired.error()));
          }
          continue;
        }
        // A new token for each claim lets settle tell this claim from an earlier one on the same
        // batch.
        auto token = uuid::generate_v4_hyphenated();
        if (!token) return fail(std::move(token.error()));
        eb::Claimed claimed;
        claimed.batch_id = row.id;
        claimed.claim = std::move(*token);
        if (auto taken = execute(
                connection, "UPDATE external_batches SET state='processing',claim=?2 WHERE id=?1",
                {row.id, claimed.claim});
            !taken) {
          return fail(std::move(taken.error()));
        }
        // A recovering batch is not summarized again on its own. It goes to settle without a
        // summary and becomes a job that waits for one.
        claimed.recovering = row.state == "recovering";
        claimed.summarize =
            !claimed.recovering && current->enabled && current->summary_enabled;
        // Must follow the reads of current above, as the move empties it. The loop returns right
        // after, so no later row sees the moved value.
        claimed.source = std::move(*current);
        claimed.contents = std::move(*held);
        return Answer(std::move(claimed));
      }
      return Answer();
    });
  };
  co_return co_await call(std::move(work));
}

boost::asio::awaitable<Result<std::optional<domain::model::jobs::Job>>> Database::settle_batch(
    eb::Settle request) const {
  // The request moves into the outer lambda so that it lives as long as the work does. The inner
  // lambda can then borrow it by reference.
  auto work = [request = std::move(request)](Connection& connection) {
    return transaction(connection, [&] { return eb::settle(connection, request); });
  };
  co_return co_await call(std::move(work));
}

boost::asio::awaitable<Result<bool>> Database::cancel_job(std::string id) const {
  auto work = [id = std::move(id)](Connection& connection) {
    // One transaction covers the job, the briefing and the batch row, which cancel changes one
    // after another.
    return transaction(connection, [&] { return eb::cancel(connection, id); });
  };
  co_return co_await call(std::move(work));
}

}  // namespace tovu::storage::db
