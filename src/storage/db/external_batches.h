// External batches: the debounce batches of webhook sources
// (external_batches with their pending index) and their members
// (external_batch_members, one per distinct content, gone with their
// batch).
//
// A webhook source that debounces gathers its events in one open
// ("collecting") batch that takes events for d seconds after the last one
// (d from the source's `debounce_seconds`: 1 to 60, 5 by default) but never
// longer than six times d and never more than two minutes after the first,
// and closes early at 100 requests, 20 distinct contents or 7001 characters
// of titles and bodies, when a member expired or when the source's policy
// changed. A repeated content only counts. The summary worker claims a due
// batch and settles it into one "webhook_batch" job with the batch's id;
// until then the batch is shown as a placeholder job ("buffered" while it is
// open or being merged).
//
// The functions take the open connection and run inside the caller's
// transaction; the Database calls (database.h, section external_batches.cpp)
// open their own.
#ifndef TOVU_STORAGE_DB_EXTERNAL_BATCHES_H_
#define TOVU_STORAGE_DB_EXTERNAL_BATCHES_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/error.h"
#include "domain/model/jobs/event_record.h"
#include "domain/model/jobs/job.h"
#include "domain/model/jobs/source.h"

namespace tovu::storage::db {
class Connection;
}  // namespace tovu::storage::db

namespace tovu::storage::db::external_batches {

// Schema step: creates both tables and the index when missing.
Result<void> migrate(Connection& connection);

// The settings a batch depends on, as the compact JSON array [enabled,
// summary_enabled, config.debounce_enabled, config.debounce_seconds]
// (null for an absent value), compared byte for byte.
std::string policy(const domain::model::jobs::Source& source);

// The debounce timing of a source.
struct Timing {
  std::int64_t delay_seconds = 5;  // d
  std::int64_t max_wait_ms = 30'000;
};
Timing timing(const domain::model::jobs::Source& source);

// The hash under which a batch holds an event's content: the token hash of
// the compact JSON array [title, body, conversation_id].
std::string content_hash(const domain::model::jobs::EventRecord& event);

// The earliest expiry among the batch's members; none when no member has
// one or the batch has no members.
Result<std::optional<std::int64_t>> expires_at(Connection& connection, std::string_view batch_id);

// Shortens the expiry of a merged batch job (kind "webhook_batch", no
// `replay_of`) to its batch's earliest member expiry; other jobs stay.
Result<void> apply_expiry(Connection& connection, domain::model::jobs::Job& job);

// An event for a batch of its source, as the intake hands it over.
struct Collect {
  domain::model::jobs::Source source;      // the current source
  domain::model::jobs::EventRecord event;  // built, not yet stored
  std::optional<std::string> request_key;
  std::string fingerprint;                // what the receipt of the key stores
  std::optional<std::int64_t> expires_at;  // the event's expiry
  bool filtered = false;                   // opens a "filtered" batch of its own
  std::int64_t now = 0;
};

// Puts the event into the open batch of its source, or a new one (closing
// the open batch as "ready", or "expired" when a member expired, when it
// cannot take the event), stores the event when its content is new to the
// batch, writes the receipt of the key (pointing at the batch id) and
// answers the batch's placeholder job.
Result<domain::model::jobs::Job> collect(Connection& connection, const Collect& request);

// The placeholder job of a batch: kind "webhook_batch", title "消息暂存中",
// the status of the batch's state ("completed", "expired", "skipped",
// "cancelled" for done, expired, filtered, cancelled; "buffered" otherwise,
// with the wait reason "等待同来源后续消息"). A missing batch fails with the
// no-row text.
Result<domain::model::jobs::Job> batch_status(Connection& connection, std::string_view batch_id);

// The live members of a batch in order of their events' time, and the text
// merged from them: per event its title, a line feed and its body, with
// "\n（相同消息共收到N次）" after a content that came N ≥ 2 times (also added to
// the returned event's body), joined by an empty line.
struct Contents {
  std::vector<domain::model::jobs::EventRecord> events;
  std::string merged_text;
};
Result<Contents> contents(Connection& connection, std::string_view batch_id, std::int64_t now);

// What the summary worker made of a claimed batch.
struct MergeSummary {
  std::string text;
  std::string output_language;
  std::vector<std::string> event_ids;  // the events the summary says it covers
};
struct MergeFailed {
  std::string message;
};
struct MergeNotRun {};

// The settle request of `Database::settle_batch`, from the claim.
struct Settle {
  std::string batch_id;
  std::string claim;
  std::string source_id;
  bool summarize = false;
  bool recovering = false;
  std::variant<MergeSummary, MergeFailed, MergeNotRun> outcome = MergeNotRun{};
};

// A batch claimed by the summary worker (`Database::claim_batches`).
struct Claimed {
  std::string batch_id;
  std::string claim;
  domain::model::jobs::Source source;  // the current source
  Contents contents;
  bool recovering = false;
  bool summarize = false;
};

// The body of `Database::settle_batch`, inside the caller's transaction:
// the merged job, or none for a stale claim, a gone source (batch
// "cancelled") or an expired or empty batch ("expired").
Result<std::optional<domain::model::jobs::Job>> settle(Connection& connection,
                                                       const Settle& request);

// The body of `Database::cancel_job`, inside the caller's transaction.
Result<bool> cancel(Connection& connection, std::string_view id);

}  // namespace tovu::storage::db::external_batches

#endif  // TOVU_STORAGE_DB_EXTERNAL_BATCHES_H_
