// Full-text search of jobs: four generated columns of `jobs` (is_deleted,
// is_archived, is_handled, job_kind) with two indexes on them, the FTS5
// tables (trigram tokenizer) of the index's shards (search_index.h) with
// one row per job that is not deleted, the markers of current rows
// (jobs_fts_indexed: the row's rowid and the digest of its sources), the
// pairs of each row under the same rowid in its shard's pairs table
// (contentless, tokenizer of pair_tokenizer.h), and the translation of a
// user's search text into a filter of the job list.
//
// The indexed text of a job is its title, text, source name, its original
// text when that differs from the text, and the title, body and source of
// each of its events, each trimmed, empty pieces skipped, joined by line
// feeds, with the codes every shown text of the job masks
// (withheld_codes.h shown_masked) masked in each piece as they are shown:
// a masked code, or any part of it, is no search key. Its row holds that
// text in the form of search_index.h (lowered by text::to_lower, U+0000
// made a space), so that a search compares bytes, and its marker the
// codes (withheld_codes.h codes_text), which a listing of jobs masks in
// what it shows of each. The meta row "fts5_index_version" names the
// index layout ("7"); any other value rebuilds the index: that masks the
// codes of rows made before they were masked, repairs the pairs of older
// builds, which held U+0000 in their terms and so damaged the index, and
// puts the rows of the older single table into shards.
// The open that finds another layout retires its tables (search_index.h)
// and makes the empty ones of this layout, with the meta row
// "fts5_index_rebuild"; after the open, a step at a time between the
// database thread's requests (rebuild_step), each step one transaction,
// the jobs are indexed newest first, in the order of the job list, the row
// counting the jobs indexed so far. The step that finds no job left
// without a marker removes the row and logs SEARCH_INDEX_REBUILT; the
// retired tables go in the steps after it. A start after a kill goes on
// from the jobs without a marker. Until the rebuild ends a search also
// takes the jobs without a marker that may hold the search text, which the
// job list tests on their indexed text (TextFilter::unindexed): those whose
// retired rows may hold it, when the retired layout's rows hold every piece
// of an indexed text and cover every job, else those whose own texts or
// events' texts hold it.
//
// A search of the job list filters jobs with `text_filter`: the rows of an
// FTS5 phrase for three characters or more, else of the text's token in
// the pairs table, each confirmed by the bytes of its row (text_contains,
// connection.h).
// The storage call `Database::snapshot_events` (database.h) is defined in
// search.cpp.
#ifndef TOVU_STORAGE_DB_SEARCH_H_
#define TOVU_STORAGE_DB_SEARCH_H_

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "domain/query/cursor.h"

namespace tovu::domain::model::jobs {
struct Job;
}  // namespace tovu::domain::model::jobs

namespace tovu::storage::db {
class Connection;
}  // namespace tovu::storage::db

namespace tovu::storage::db::search {

inline constexpr std::string_view kIndexVersion = "7";

// Schema step: the generated columns and their indexes (when `jobs` has
// created_at and data), the index tables, then a catch-up of the jobs
// without a marker (the current layout, no rebuild under way) or the
// beginning of a rebuild (any other layout).
Result<void> migrate(Connection& connection);

// Whether a layout's rebuild is under way.
Result<bool> rebuild_pending(Connection& connection);

// Where a rebuild goes on: below this job (created_at, id) in the order of
// the job list; none before the first step.
using RebuildCursor = std::optional<domain::query::Cursor>;

// One step of the rebuild, one transaction: indexes the jobs without a
// marker below `cursor` (moved on past them once the step commits) for
// about `budget`, at least one job or a scan's length of jobs that have
// their marker, or, when none is left, ends the rebuild; once it has
// ended, removes retired rows for about `budget` (SEARCH_INDEX_RETIRED_REMOVED
// is logged once none is left). Answers whether steps go on (false also
// when none is under way); steps_pending whether there are any to take.
Result<bool> rebuild_step(Connection& connection, RebuildCursor& cursor, std::chrono::milliseconds budget);
Result<bool> steps_pending(Connection& connection);

// One step of the parts of the jobs whose texts are longer than a row
// (search_index.h), one transaction: adds parts of the first job that
// waits for them for about `budget`. Answers whether a job waited;
// parts_waiting whether any does, waiting_for_parts whether this one.
Result<bool> parts_step(Connection& connection, std::chrono::milliseconds budget);
Result<bool> parts_waiting(Connection& connection);
Result<bool> waiting_for_parts(Connection& connection, std::string_view job_id);

// Replaces the job's index row (nothing while jobs_fts does not exist),
// unless its marker holds the digest of what the job's indexed text is
// made of (its indexed fields, the stored data of its events, the codes
// kept for them and whether it is settled holding a code) or the row holds
// the job's lowered text already. Called at the end of every write_job.
Result<void> index_job(Connection& connection, const domain::model::jobs::Job& job);

// A job's index row worked out by a read ahead of the write that stores
// it, so that the write only stores it: the digest of what it is made of
// (as its marker keeps it), its text in the row's form and its codes.
struct IndexRow {
  std::string digest;
  std::string content;
  std::string codes;
};
Result<IndexRow> index_row_of(Connection& connection, const domain::model::jobs::Job& job);
// index_job taking `ahead` as the job's row when the job's row is made of
// what `ahead` was made of (the same digest); otherwise as above.
Result<void> index_job(Connection& connection, const domain::model::jobs::Job& job, const IndexRow& ahead);

// index_job for a job edited from `before`, as read in the same storage
// call: nothing when none of its indexed fields, its events and whether it
// is settled holding a code changed and its marker stands, or it has none
// while the rebuild is under way (the rebuild's steps index it), so that
// an edit of a large job's state reads none of its texts again.
Result<void> index_edit(Connection& connection, const domain::model::jobs::Job& before,
                        const domain::model::jobs::Job& job);

// index_job for each job that lists one of the events (job_events), as
// stored: called when the codes kept for the events change.
Result<void> index_jobs_of(Connection& connection, const std::vector<std::string>& event_ids);

// Adds the job's index row and marker; a deleted job gets none.
Result<void> write_index_row(Connection& connection, const domain::model::jobs::Job& job);

// The job's indexed text (its codes masked), and that text lowered by
// text::to_lower: what its index row holds; with `codes`, those the job's
// shown texts mask (withheld_codes.h shown_masked), already found.
Result<std::string> indexed_text(Connection& connection, const domain::model::jobs::Job& job);
Result<std::string> indexed_content(Connection& connection, const domain::model::jobs::Job& job);
Result<std::string> indexed_content(Connection& connection, const domain::model::jobs::Job& job,
                                    const std::vector<std::string>& codes);

// Removes the index rows, markers and pairs of jobs that are gone (those
// of gone_jobs, retention.h) or deleted, found through the markers; when
// most rows go, the index is made anew from the jobs that stay.
Result<void> prune_orphans(Connection& connection);

// The trimmed text as one FTS5 phrase (quotes doubled), or no value for
// fewer than three characters.
std::optional<std::string> fts_trigram_query(std::string_view text);

// "%" + the trimmed, lower-cased text with "%", "_" and "\" escaped by a
// backslash + "%".
std::string like_substring_pattern(std::string_view text);

// The condition on `jobs` that keeps the jobs whose lowered indexed text
// holds the lowered, trimmed search text, with its two parameters written
// ?N and ?N+1 (N = `parameter`) and the values to bind there: the ids of
// the jobs whose index rows may hold the text (found once, here)
// and the lowered text. No value for a blank text (no filter). The
// condition looks the candidates up when they are few, walks the jobs in
// the list's order testing each id against them when they are more, and
// walks the jobs testing each one's row when a quarter of the jobs or more
// may hold the text (without collecting candidates).
enum class FilterSource {
  every_job,      // a text that a quarter of the jobs' rows may hold: each job is tested
  trigram_index,  // three characters or more: the trigram phrase
  pair_index,     // one or two characters: their token in jobs_fts_pairs
  scan,           // a short text that is not well-formed UTF-8: every row's bytes
};

struct TextFilter {
  std::string condition;
  FilterSource source = FilterSource::every_job;
  std::string candidates;  // ?N: a JSON array of job ids (empty and unread when each
                           // job is tested)
  std::string term;        // ?N+1
  bool unindexed = false;  // the condition also keeps jobs without a marker (a rebuild
                           // is under way), whose indexed text the caller tests
  bool reads_data = false;  // it finds them by the strings of their data and their
                            // events' data, reading every such job it passes
  bool waiting = false;     // it also keeps the jobs that wait for the parts of their
                            // rows, whose indexed text the caller tests
  std::vector<std::int64_t> shard_starts;  // the first rowid of each shard its condition reads
};
Result<std::optional<TextFilter>> text_filter(Connection& connection, std::string_view text,
                                              int parameter);

// Whether a filter made earlier still keeps what text_filter would keep
// now, but for jobs written since: it does not find jobs by their data
// (reads_data), and the rebuild, the jobs waiting for their parts and the
// index's shards are as they were. A walk of the job list in several
// calls makes its filter once while it stands.
Result<bool> filter_stands(Connection& connection, const TextFilter& filter);

}  // namespace tovu::storage::db::search

#endif  // TOVU_STORAGE_DB_SEARCH_H_
