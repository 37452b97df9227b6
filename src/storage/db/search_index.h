// The rows of the job search index (search.h describes the index): its
// tables, and the adding and removing of one job's rows with its marker
// and their pairs.
//
// The rows are kept in shards, each a trigram table with its pairs table,
// so that one merge of a shard's segments copies the doclists of a bounded
// number of rows however long the history grows: FTS5 ends a merge command
// only between terms, and a term that most jobs hold has a doclist as long
// as the index. Shard 0 is jobs_fts with jobs_fts_pairs, shard k after it
// jobs_fts_<k> with jobs_fts_pairs_<k>; jobs_fts_shards lists each shard
// after the first with the first rowid it holds, and a rowid belongs to
// the last shard whose first rowid is not above it. New rows go into the
// last shard, above every rowid of the index; once the last shard has
// taken shard_rows() rowids, the next row begins a new one.
//
// A row holds at most kRowBytes of a job's text. A longer text is kept in
// rows of that length that overlap by kPartOverlap bytes, more than the
// longest search text takes in its search form, so that whatever a search
// may ask for lies whole in one of them: the first row, which the marker
// names, is written with the job; the others, its parts (jobs_fts_parts:
// their rowids and job), by later steps a few at a time (add_parts), the
// job meanwhile waiting in jobs_fts_pending with the byte its next part
// begins at. So writing a large mail never holds the database thread for
// the whole of its text.
//
// A row holds the text in its search form (connection.h search_form):
// lowered by text::to_lower, with every U+0000 made a space, since FTS5
// ends a term at a NUL byte when it writes its segments, so a term holding
// one would damage the index at its next merge, and the trigram tokenizer
// stops reading a text there. The job's own record keeps its text as it
// came.
#ifndef TOVU_STORAGE_DB_SEARCH_INDEX_H_
#define TOVU_STORAGE_DB_SEARCH_INDEX_H_

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace tovu::storage::db {
class Connection;
}  // namespace tovu::storage::db

namespace tovu::storage::db::search {

inline constexpr std::size_t kRowBytes = 48 * 1024;
inline constexpr std::size_t kPartOverlap = 4 * 1024;

// jobs_fts (trigram), jobs_fts_indexed (markers), jobs_fts_pairs
// (pair_tokenizer.h), jobs_fts_parts, jobs_fts_pending, jobs_fts_shards and
// the tables of every shard it lists, where missing.
Result<void> create_index_tables(Connection& connection);

// A shard of the index: its number, the first rowid it holds and the names
// of its two tables.
struct Shard {
  std::int64_t number = 0;
  std::int64_t first_rowid = 1;
  std::string rows;   // the trigram table
  std::string pairs;  // the pairs table
};
Result<std::vector<Shard>> index_shards(Connection& connection);
// The shard that holds `rowid`.
const Shard& shard_of(const std::vector<Shard>& shards, std::int64_t rowid);
// The rows of every shard, as a subquery to select from: (rowid, job_id,
// content). A lookup of a rowid in it looks in each shard.
std::string every_shards_rows(const std::vector<Shard>& shards);
// The content of the row at `rowid` (an SQL expression), looked up in its
// own shard only, as an SQL expression: NULL where that shard has no such
// row, or, with `job_id`, none of that job.
std::string content_at(const std::vector<Shard>& shards, std::string_view rowid, std::string_view job_id = {});
// The rowids of the rows (or, with `pairs`, of the pairs) of every shard
// that match ?1, as one statement.
std::string matching_rowids(const std::vector<Shard>& shards, bool pairs);
// The rowids a shard takes before the next row begins a new one; tests set
// fewer, to see an index of many shards in a few jobs.
std::int64_t shard_rows();
void set_shard_rows(std::int64_t rows);
// The tables gone, whatever state their pages are in.
Result<void> drop_index_tables(Connection& connection);

// The tables of another layout out of the way at once: renamed
// retired_<name> (their shadow tables with them), a set retired before and
// not yet removed dropped first. Dropping a large index reads every page of
// it, so remove_retired takes the retired rows away a few at a time and
// drops the tables once they are empty; it answers whether any retired
// table is left, working until `until`. retire_index_tables answers
// whether it retired a table; retired_left whether any is left.
inline constexpr std::string_view kRetiredPrefix = "retired_";
Result<bool> retire_index_tables(Connection& connection);
Result<bool> remove_retired(Connection& connection, std::chrono::steady_clock::time_point until);
Result<bool> retired_left(Connection& connection);

// Whether every job that is not deleted has a row in the retired trigram
// table, named by its retired marker, and no job waits for its parts
// there: then the retired rows (and their pairs) can tell which of the
// jobs not yet indexed may hold a text.
Result<bool> retired_rows_cover_jobs(Connection& connection);

// Adds the first row of `content` for the job, its marker (with the digest
// of the rows' sources and the codes masked in them, withheld_codes.h
// codes_text) and its pairs; the job waits for its parts when the content
// is longer than a row.
Result<void> insert_row(Connection& connection, std::string_view job_id, std::string_view content,
                        std::string_view digest, std::string_view codes);
// Adds the parts of the waiting job's `content` from byte `next` on,
// until `until` (at least one): the byte its next part begins at, or none
// once the last is in and the job waits no more.
Result<std::optional<std::size_t>> add_parts(Connection& connection, std::string_view job_id, std::string_view content,
                                             std::size_t next, std::chrono::steady_clock::time_point until);
// Removes the row `rowid`, which holds `content`, with its pairs.
Result<void> remove_row(Connection& connection, std::int64_t rowid, std::string_view content);
// Removes the job's parts with their pairs, and its wait for them.
Result<void> remove_parts(Connection& connection, std::string_view job_id);
// Removes every row of the job, its parts among them, with their pairs.
Result<void> remove_job_rows(Connection& connection, std::string_view job_id);

// The merges of the index's segments, which FTS5 would otherwise make
// inside whichever write fills a level (its automerge: tens of pages per
// write, hundreds as the index grows), are made between requests a little
// at a time: automerge is off in every shard's tables, and merge_step
// merges, a few pages at a time in each table, until `until` or until
// none has a level to merge, in one transaction; it answers
// whether there may be more to merge. A level merges once it holds
// usermerge (4) segments, as automerge would have; FTS5's own crisis merge
// of a level of 16 still comes should the steps fall behind. A step over
// an index whose segments are as `settled` found them (its last step found
// nothing to merge) answers at once, without a transaction: the write of
// another table leaves nothing to merge.
struct SettledIndex {
  std::string structure;  // the tables' structure records when nothing was left to merge
};
Result<bool> merge_step(Connection& connection, std::chrono::steady_clock::time_point until, SettledIndex& settled);

}  // namespace tovu::storage::db::search

#endif  // TOVU_STORAGE_DB_SEARCH_INDEX_H_
