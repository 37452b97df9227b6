// The rows of the job search index (search.h describes the index): its
// three tables, and the adding and removing of one job's row with its
// marker and its pairs.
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
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "base/error.h"

namespace tovu::storage::db {
class Connection;
}  // namespace tovu::storage::db

namespace tovu::storage::db::search {

// jobs_fts (trigram), jobs_fts_indexed (markers) and jobs_fts_pairs
// (pair_tokenizer.h), where missing.
Result<void> create_index_tables(Connection& connection);
// The three tables gone, whatever state their pages are in.
Result<void> drop_index_tables(Connection& connection);

// The three tables of another layout out of the way at once: renamed
// retired_<name> (their shadow tables with them), a set retired before and
// not yet removed dropped first. Dropping a large index reads every page of
// it, so remove_retired takes the retired rows away a few at a time and
// drops the tables once they are empty; it answers whether any retired
// table is left, working until `until`. retire_index_tables answers
// whether it retired a table.
Result<bool> retire_index_tables(Connection& connection);
Result<bool> remove_retired(Connection& connection, std::chrono::steady_clock::time_point until);

// Adds the row of `content` for the job, its marker (with the digest of
// the row's sources and the codes masked in it, withheld_codes.h
// codes_text) and its pairs.
Result<void> insert_row(Connection& connection, std::string_view job_id, std::string_view content,
                        std::string_view digest, std::string_view codes);
// Removes the row `rowid`, which holds `content`, with its pairs.
Result<void> remove_row(Connection& connection, std::int64_t rowid, std::string_view content);
// Removes the rows of jobs_fts the condition selects, with their pairs.
Result<void> remove_rows_where(Connection& connection, std::string_view condition,
                               std::initializer_list<std::string_view> values);

}  // namespace tovu::storage::db::search

#endif  // TOVU_STORAGE_DB_SEARCH_INDEX_H_
