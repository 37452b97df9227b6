#include "storage/db/search_index.h"

#include <fmt/format.h>

#include <string>
#include <vector>

#include "storage/db/connection.h"
#include "storage/db/rows.h"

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

namespace {

constexpr std::string_view kIndexTables[] = {"jobs_fts", "jobs_fts_indexed", "jobs_fts_pairs"};
constexpr std::string_view kRetiredPrefix = "retired_";
// The rows one statement of remove_retired takes away.
constexpr int kRetiredRows = 128;
// FTS5 reads the records its data table keeps under the first rowids (the
// averages at 1, the structure at 10) when it opens a table, also to drop
// it: the rows up to here stay until the drop.
constexpr int kKeptRowids = 10;

std::string quoted_name(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

Result<void> drop_retired(Connection& connection) {
  for (std::string_view table : kIndexTables) {
    const std::string retired = std::string(kRetiredPrefix) + std::string(table);
    if (auto dropped = connection.execute_batch("DROP TABLE IF EXISTS " + quoted_name(retired)); !dropped) {
      return dropped;
    }
  }
  return {};
}

}  // namespace

Result<bool> retire_index_tables(Connection& connection) {
  if (auto earlier = drop_retired(connection); !earlier) return fail(std::move(earlier.error()));
  bool retired = false;
  for (std::string_view table : kIndexTables) {
    auto exists = table_exists(connection, table);
    if (!exists) return fail(std::move(exists.error()));
    if (!*exists) continue;
    const std::string name = std::string(kRetiredPrefix) + std::string(table);
    if (auto renamed =
            connection.execute_batch("ALTER TABLE " + quoted_name(table) + " RENAME TO " + quoted_name(name));
        !renamed) {
      return fail(std::move(renamed.error()));
    }
    retired = true;
  }
  return retired;
}

Result<bool> remove_retired(Connection& connection, std::chrono::steady_clock::time_point until) {
  // The retired tables with rowids (a virtual table's shadow tables among
  // them) lose their rows; the few rows of the others, and those FTS5
  // needs, go with the drop.
  auto statement = connection.cached(
      "SELECT name, sql LIKE 'CREATE VIRTUAL TABLE%' OR sql LIKE '%WITHOUT ROWID%' FROM sqlite_master "
      "WHERE type='table' AND substr(name,1,length(?1))=?1 ORDER BY name");
  if (!statement) return fail(std::move(statement.error()));
  if (auto bound = (*statement)->bind_texts({kRetiredPrefix}); !bound) return fail(std::move(bound.error()));
  std::vector<std::string> emptied;
  bool any = false;
  for (;;) {
    auto row = (*statement)->step();
    if (!row) return fail(std::move(row.error()));
    if (!*row) break;
    any = true;
    auto name = (*statement)->text(0);
    if (!name) return fail(std::move(name.error()));
    auto whole = (*statement)->integer(1);
    if (!whole) return fail(std::move(whole.error()));
    if (*whole == 0) emptied.push_back(std::move(*name));
  }
  (*statement)->reset();
  if (!any) return false;
  for (const std::string& table : emptied) {
    const std::string chunk =
        fmt::format("DELETE FROM {0} WHERE rowid IN (SELECT rowid FROM {0} WHERE rowid>{1} LIMIT {2})",
                    quoted_name(table), kKeptRowids, kRetiredRows);
    for (;;) {
      if (auto removed = execute_cached(connection, chunk, {}); !removed) return fail(std::move(removed.error()));
      if (connection.changes() < kRetiredRows) break;
      if (std::chrono::steady_clock::now() >= until) return true;
    }
  }
  // Empty, the tables drop at once.
  if (auto dropped = drop_retired(connection); !dropped) return fail(std::move(dropped.error()));
  return false;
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
  // The marker took the row's rowid. A statement that may write more than
  // one row (an INSERT from a SELECT) would open a statement savepoint, at
  // which FTS5 writes out the terms it holds: every job would leave a
  // segment of its own behind.
  return execute_cached(connection, "INSERT INTO jobs_fts_pairs(rowid, content) VALUES(last_insert_rowid(), ?1)",
                        {content});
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
