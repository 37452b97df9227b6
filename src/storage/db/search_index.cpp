#include "storage/db/search_index.h"

#include <fmt/format.h>

#include <algorithm>

#include "base/text/unicode.h"
#include "storage/db/connection.h"

namespace tovu::storage::db::search {

Result<void> create_index_tables(Connection& connection) {
  return connection.execute_batch(
      "CREATE VIRTUAL TABLE IF NOT EXISTS jobs_fts USING fts5(job_id UNINDEXED, content, "
      "tokenize='trigram');"
      "CREATE TABLE IF NOT EXISTS jobs_fts_indexed(job_id TEXT PRIMARY KEY, digest TEXT, codes TEXT);"
      "CREATE VIRTUAL TABLE IF NOT EXISTS jobs_fts_pairs USING fts5(content, content='', "
      "detail=none, columnsize=0, tokenize='tovu_pairs');");
}

Result<void> drop_index_tables(Connection& connection) {
  // Dropping an FTS5 table drops its shadow tables without reading its
  // index, so a damaged one goes as well.
  return connection.execute_batch(
      "DROP TABLE IF EXISTS jobs_fts; DROP TABLE IF EXISTS jobs_fts_indexed; "
      "DROP TABLE IF EXISTS jobs_fts_pairs;");
}

std::string row_content(std::string_view text) {
  std::string content = text::to_lower(text);
  std::replace(content.begin(), content.end(), '\0', ' ');
  return content;
}

Result<void> insert_row(Connection& connection, std::string_view job_id, std::string_view content,
                        std::string_view digest, std::string_view codes) {
  if (auto row = execute_cached(connection, "INSERT INTO jobs_fts(job_id, content) VALUES(?1, ?2)",
                                {job_id, content});
      !row) {
    return row;
  }
  if (auto marked = execute_cached(
          connection,
          "INSERT OR REPLACE INTO jobs_fts_indexed(rowid, job_id, digest, codes) "
          "VALUES(last_insert_rowid(), ?1, ?2, ?3)",
          {job_id, digest, codes});
      !marked) {
    return marked;
  }
  return execute_cached(connection,
                        "INSERT INTO jobs_fts_pairs(rowid, content) SELECT rowid, ?2 FROM jobs_fts_indexed "
                        "WHERE job_id=?1",
                        {job_id, content});
}

// The pairs of a row are removed by naming the text they were made of
// (the pairs table keeps no text of its own), so every removal of index
// rows goes through here or remove_row.
Result<void> remove_rows_where(Connection& connection, std::string_view condition,
                               std::initializer_list<std::string_view> values) {
  if (auto pairs = execute(connection,
                           fmt::format("INSERT INTO jobs_fts_pairs(jobs_fts_pairs, rowid, content) "
                                       "SELECT 'delete', rowid, content FROM jobs_fts WHERE {}",
                                       condition),
                           values);
      !pairs) {
    return pairs;
  }
  return execute(connection, fmt::format("DELETE FROM jobs_fts WHERE {}", condition), values);
}

Result<void> remove_row(Connection& connection, std::int64_t rowid, std::string_view content) {
  if (auto pairs = execute_cached(connection,
                                  "INSERT INTO jobs_fts_pairs(jobs_fts_pairs, rowid, content) "
                                  "VALUES('delete', ?1, ?2)",
                                  {rowid, content});
      !pairs) {
    return pairs;
  }
  return execute_cached(connection, "DELETE FROM jobs_fts WHERE rowid=?1", {rowid});
}

}  // namespace tovu::storage::db::search
