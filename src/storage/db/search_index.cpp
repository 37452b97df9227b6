#include "storage/db/search_index.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "storage/db/connection.h"
#include "storage/db/rows.h"

namespace tovu::storage::db::search {

// The index tables whose segments merge_step merges, the command that
// merges some of each, and the pages one command writes at most.
constexpr std::string_view kMergedTables[] = {"jobs_fts", "jobs_fts_pairs"};
constexpr std::string_view kMergeCommands[] = {"INSERT INTO jobs_fts(jobs_fts, rank) VALUES('merge', ?1)",
                                               "INSERT INTO jobs_fts_pairs(jobs_fts_pairs, rank) VALUES('merge', ?1)"};
constexpr std::int64_t kMergePages = 16;

Result<void> create_index_tables(Connection& connection) {
  // An index keeps its name when its table is retired (renamed): the
  // parts' index of a retired table, which nothing reads, goes, so that
  // the current parts have theirs and a job's parts are found through it.
  auto held = query_bool(connection,
                         "SELECT EXISTS(SELECT 1 FROM sqlite_master WHERE type='index' AND "
                         "name='jobs_fts_parts_job' AND tbl_name<>'jobs_fts_parts')",
                         {});
  if (!held) return fail(std::move(held.error()));
  if (held->value_or(false)) {
    if (auto dropped = connection.execute_batch("DROP INDEX jobs_fts_parts_job;"); !dropped) return dropped;
  }
  auto made = connection.execute_batch(
      "CREATE VIRTUAL TABLE IF NOT EXISTS jobs_fts USING fts5(job_id UNINDEXED, content, "
      "tokenize='trigram');"
      "CREATE TABLE IF NOT EXISTS jobs_fts_indexed(job_id TEXT PRIMARY KEY, digest TEXT, codes TEXT);"
      "CREATE VIRTUAL TABLE IF NOT EXISTS jobs_fts_pairs USING fts5(content, content='', "
      "detail=none, columnsize=0, tokenize='tovu_pairs');"
      "CREATE TABLE IF NOT EXISTS jobs_fts_parts(rowid INTEGER PRIMARY KEY, job_id TEXT NOT NULL);"
      "CREATE INDEX IF NOT EXISTS jobs_fts_parts_job ON jobs_fts_parts(job_id);"
      "CREATE TABLE IF NOT EXISTS jobs_fts_pending(job_id TEXT PRIMARY KEY, next INTEGER NOT NULL);");
  if (!made) return made;
  for (const std::string_view table : kMergedTables) {
    auto automerge =
        query_nullable_integer(connection, fmt::format("SELECT v FROM {}_config WHERE k='automerge'", table), {});
    if (!automerge) return fail(std::move(automerge.error()));
    if (*automerge == std::optional<std::int64_t>(0)) continue;
    if (auto off = connection.execute_batch(fmt::format("INSERT INTO {0}({0}, rank) VALUES('automerge', 0)", table));
        !off) {
      return off;
    }
  }
  return {};
}

Result<bool> merge_step(Connection& connection, std::chrono::steady_clock::time_point until, SettledIndex& settled) {
  // Each table's structure record (FTS5 keeps it under rowid 10) lists its
  // segments, and changes with them.
  const auto structure = [&] {
    return query_text_cached(connection,
                             "SELECT hex((SELECT block FROM jobs_fts_data WHERE id=10)) || '/' || "
                             "hex((SELECT block FROM jobs_fts_pairs_data WHERE id=10))",
                             {});
  };
  auto seen = structure();
  if (!seen) return fail(std::move(seen.error()));
  if (seen->has_value() && **seen == settled.structure) return false;
  // The merges change no row a reader sees: readers that tell a change of
  // the store by the connection's change count do not count them.
  const std::int64_t before = connection.total_changes();
  // A merge that a power cut takes back is made again: its commit need not
  // wait for the disk.
  auto more = transaction(connection, CommitWait::none, [&]() -> Result<bool> {
    bool merging[std::size(kMergedTables)];
    std::fill(std::begin(merging), std::end(merging), true);
    for (;;) {
      bool any = false;
      for (std::size_t i = 0; i < std::size(kMergedTables); ++i) {
        if (!merging[i]) continue;
        // FTS5 counts a change for the command itself and more for the
        // segments it writes: two or more tell that it merged.
        const std::int64_t changes = connection.total_changes();
        if (auto merged = execute_cached(connection, kMergeCommands[i], {kMergePages}); !merged) {
          return fail(std::move(merged.error()));
        }
        merging[i] = connection.total_changes() - changes >= 2;
        any = any || merging[i];
      }
      if (!any) return false;
      if (std::chrono::steady_clock::now() >= until) return true;
    }
  });
  connection.leave_changes_uncounted(before);
  if (more && !*more) {
    auto left = structure();
    if (!left) return fail(std::move(left.error()));
    settled.structure = left->value_or(std::string());
  }
  return more;
}

Result<void> drop_index_tables(Connection& connection) {
  // Dropping an FTS5 table drops its shadow tables without reading its
  // index, so a damaged one goes as well.
  return connection.execute_batch(
      "DROP TABLE IF EXISTS jobs_fts; DROP TABLE IF EXISTS jobs_fts_indexed; "
      "DROP TABLE IF EXISTS jobs_fts_pairs; DROP TABLE IF EXISTS jobs_fts_parts; "
      "DROP TABLE IF EXISTS jobs_fts_pending;");
}

namespace {

constexpr std::string_view kIndexTables[] = {"jobs_fts", "jobs_fts_indexed", "jobs_fts_pairs", "jobs_fts_parts",
                                             "jobs_fts_pending"};

bool continues_character(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The end of the row that begins at `start`: kRowBytes on, or the end of
// the text, at the edge of a character.
std::size_t row_end(std::string_view content, std::size_t start) {
  std::size_t end = std::min(content.size(), start + kRowBytes);
  while (end > start + 1 && end < content.size() && continues_character(content[end])) --end;
  return end;
}

// Where the part after the row [start, end) begins: kPartOverlap back from
// its end, at the edge of a character.
std::size_t next_start(std::string_view content, std::size_t start, std::size_t end) {
  std::size_t next = end > start + kPartOverlap ? end - kPartOverlap : start + 1;
  while (next > start + 1 && continues_character(content[next])) --next;
  return next;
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

// A row of the job and its pairs, of `content`; the statement that adds
// the marker or the part entry takes its rowid (last_insert_rowid) before
// the pairs do.
Result<void> add_row(Connection& connection, std::string_view job_id, std::string_view content,
                     std::string_view entry, std::initializer_list<Param> values) {
  if (auto row = execute_cached(connection, "INSERT INTO jobs_fts(job_id, content) VALUES(?1, ?2)",
                                {job_id, content});
      !row) {
    return row;
  }
  if (auto entered = execute_cached(connection, entry, values); !entered) return entered;
  // A statement that may write more than one row (an INSERT from a SELECT)
  // would open a statement savepoint, at which FTS5 writes out the terms it
  // holds: every job would leave a segment of its own behind.
  return execute_cached(connection, "INSERT INTO jobs_fts_pairs(rowid, content) VALUES(last_insert_rowid(), ?1)",
                        {content});
}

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

Result<bool> retired_left(Connection& connection) {
  auto any = query_bool(connection,
                        "SELECT EXISTS(SELECT 1 FROM sqlite_master WHERE type='table' AND "
                        "substr(name,1,length(?1))=?1)",
                        {kRetiredPrefix});
  if (!any) return fail(std::move(any.error()));
  return any->value_or(false);
}

Result<bool> retired_rows_cover_jobs(Connection& connection) {
  for (std::string_view table : {"retired_jobs_fts_indexed", "retired_jobs_fts_content", "retired_jobs_fts_pairs"}) {
    auto exists = table_exists(connection, table);
    if (!exists) return fail(std::move(exists.error()));
    if (!*exists) return false;
  }
  // A job still waiting for its parts has rows that hold only some of it.
  auto waiting = table_exists(connection, "retired_jobs_fts_pending");
  if (!waiting) return fail(std::move(waiting.error()));
  if (*waiting) {
    auto any = query_bool(connection, "SELECT EXISTS(SELECT 1 FROM retired_jobs_fts_pending)", {});
    if (!any) return fail(std::move(any.error()));
    if (any->value_or(true)) return false;
  }
  // A marker counts with the row it names only (the content table's
  // first column is the row's job id).
  auto uncovered = query_bool(
      connection,
      "SELECT EXISTS(SELECT 1 FROM jobs j WHERE j.is_deleted=0 AND NOT EXISTS("
      "SELECT 1 FROM retired_jobs_fts_indexed m JOIN retired_jobs_fts_content c ON c.id=m.rowid WHERE "
      "m.job_id=j.id AND c.c0=j.id))",
      {});
  if (!uncovered) return fail(std::move(uncovered.error()));
  return !uncovered->value_or(true);
}

Result<void> insert_row(Connection& connection, std::string_view job_id, std::string_view content,
                        std::string_view digest, std::string_view codes) {
  const std::size_t end = row_end(content, 0);
  if (auto added = add_row(connection, job_id, content.substr(0, end),
                           "INSERT OR REPLACE INTO jobs_fts_indexed(rowid, job_id, digest, codes) "
                           "VALUES(last_insert_rowid(), ?1, ?2, ?3)",
                           {job_id, digest, codes});
      !added) {
    return added;
  }
  if (end == content.size()) return {};
  return execute_cached(connection, "INSERT OR REPLACE INTO jobs_fts_pending(job_id, next) VALUES(?1, ?2)",
                        {job_id, std::string_view(std::to_string(next_start(content, 0, end)))});
}

Result<std::optional<std::size_t>> add_parts(Connection& connection, std::string_view job_id, std::string_view content,
                                             std::size_t next, std::chrono::steady_clock::time_point until) {
  for (;;) {
    const std::size_t end = row_end(content, next);
    if (auto added = add_row(connection, job_id, content.substr(next, end - next),
                             "INSERT INTO jobs_fts_parts(rowid, job_id) VALUES(last_insert_rowid(), ?1)", {job_id});
        !added) {
      return fail(std::move(added.error()));
    }
    if (end == content.size()) {
      if (auto done = execute_cached(connection, "DELETE FROM jobs_fts_pending WHERE job_id=?1", {job_id}); !done) {
        return fail(std::move(done.error()));
      }
      return std::optional<std::size_t>();
    }
    next = next_start(content, next, end);
    if (std::chrono::steady_clock::now() >= until) break;
  }
  if (auto kept = execute_cached(connection, "UPDATE jobs_fts_pending SET next=?2 WHERE job_id=?1",
                                 {job_id, std::string_view(std::to_string(next))});
      !kept) {
    return fail(std::move(kept.error()));
  }
  return std::optional<std::size_t>(next);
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

Result<void> remove_parts(Connection& connection, std::string_view job_id) {
  // Each part by itself: a statement that may take more than one row of
  // jobs_fts opens a savepoint, at which FTS5 writes out what it holds.
  // The parts lead the join (CROSS JOIN), so that no row of jobs_fts is
  // read but theirs.
  std::vector<std::pair<std::int64_t, std::string>> parts;
  auto statement = connection.cached(
      "SELECT p.rowid, f.content FROM jobs_fts_parts p CROSS JOIN jobs_fts f ON f.rowid=p.rowid WHERE p.job_id=?1");
  if (!statement) return fail(std::move(statement.error()));
  if (auto bound = (*statement)->bind_texts({job_id}); !bound) return bound;
  for (;;) {
    auto row = (*statement)->step();
    if (!row) return fail(std::move(row.error()));
    if (!*row) break;
    auto rowid = (*statement)->integer(0);
    if (!rowid) return fail(std::move(rowid.error()));
    auto content = (*statement)->text(1);
    if (!content) return fail(std::move(content.error()));
    parts.emplace_back(*rowid, std::move(*content));
  }
  (*statement)->reset();
  for (const auto& [rowid, content] : parts) {
    if (auto removed = remove_row(connection, rowid, content); !removed) return removed;
  }
  if (!parts.empty()) {
    if (auto entries = execute_cached(connection, "DELETE FROM jobs_fts_parts WHERE job_id=?1", {job_id}); !entries) {
      return entries;
    }
  }
  return execute_cached(connection, "DELETE FROM jobs_fts_pending WHERE job_id=?1", {job_id});
}

Result<void> remove_job_rows(Connection& connection, std::string_view job_id) {
  // The parts first: their entries are found through the rows they name.
  if (auto parts = remove_parts(connection, job_id); !parts) return parts;
  return remove_rows_where(connection, "job_id=?1", {job_id});
}

}  // namespace tovu::storage::db::search
