#include "storage/db/search_index.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iterator>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "storage/db/connection.h"
#include "storage/db/rows.h"

namespace tovu::storage::db::search {

namespace {

// The pages one merge command writes at most.
constexpr std::int64_t kMergePages = 16;

constexpr std::string_view kRowsTable = "jobs_fts";
constexpr std::string_view kPairsTable = "jobs_fts_pairs";
constexpr std::string_view kRowsDefinition = "USING fts5(job_id UNINDEXED, content, tokenize='trigram')";
constexpr std::string_view kPairsDefinition =
    "USING fts5(content, content='', detail=none, columnsize=0, tokenize='tovu_pairs')";

std::atomic<std::int64_t> rowids_per_shard{100'000};

std::string shard_table(std::string_view base, std::int64_t number) {
  return number == 0 ? std::string(base) : fmt::format("{}_{}", base, number);
}

Shard shard_numbered(std::int64_t number, std::int64_t first_rowid) {
  return Shard{number, first_rowid, shard_table(kRowsTable, number), shard_table(kPairsTable, number)};
}

// A shard's two tables where missing, with FTS5's own merges off in both
// (merge_step merges them).
Result<void> create_shard_tables(Connection& connection, const Shard& shard) {
  if (auto made = connection.execute_batch(fmt::format("CREATE VIRTUAL TABLE IF NOT EXISTS {} {};"
                                                       "CREATE VIRTUAL TABLE IF NOT EXISTS {} {};",
                                                       shard.rows, kRowsDefinition, shard.pairs, kPairsDefinition));
      !made) {
    return made;
  }
  for (const std::string& table : {shard.rows, shard.pairs}) {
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

}  // namespace

std::int64_t shard_rows() { return rowids_per_shard.load(std::memory_order_relaxed); }

void set_shard_rows(std::int64_t rows) {
  rowids_per_shard.store(std::max<std::int64_t>(rows, 1), std::memory_order_relaxed);
}

Result<std::vector<Shard>> index_shards(Connection& connection) {
  std::vector<Shard> shards{shard_numbered(0, 1)};
  if (!loaded_table_exists(connection, "jobs_fts_shards")) return shards;
  auto statement = connection.cached("SELECT shard, first_rowid FROM jobs_fts_shards ORDER BY shard");
  if (!statement) return fail(std::move(statement.error()));
  for (;;) {
    auto row = (*statement)->step();
    if (!row) return fail(std::move(row.error()));
    if (!*row) break;
    auto number = (*statement)->integer(0);
    if (!number) return fail(std::move(number.error()));
    auto first = (*statement)->integer(1);
    if (!first) return fail(std::move(first.error()));
    shards.push_back(shard_numbered(*number, *first));
  }
  (*statement)->reset();
  return shards;
}

const Shard& shard_of(const std::vector<Shard>& shards, std::int64_t rowid) {
  for (auto shard = shards.rbegin(); shard != shards.rend(); ++shard) {
    if (shard->first_rowid <= rowid) return *shard;
  }
  return shards.front();
}

std::string every_shards_rows(const std::vector<Shard>& shards) {
  std::string sql = "(";
  for (const Shard& shard : shards) {
    if (sql.size() > 1) sql += " UNION ALL ";
    sql += fmt::format("SELECT rowid AS rowid, job_id, content FROM {}", shard.rows);
  }
  return sql + ")";
}

std::string content_at(const std::vector<Shard>& shards, std::string_view rowid, std::string_view job_id) {
  const auto lookup = [&](const Shard& shard) {
    return job_id.empty()
               ? fmt::format("(SELECT content FROM {} WHERE rowid={})", shard.rows, rowid)
               : fmt::format("(SELECT content FROM {} WHERE rowid={} AND job_id={})", shard.rows, rowid, job_id);
  };
  if (shards.size() == 1) return lookup(shards.front());
  // Only the branch taken runs its lookup: the newest shard first, the
  // first shard for every rowid below the second's.
  std::string sql = "(CASE";
  for (auto shard = shards.rbegin(); std::next(shard) != shards.rend(); ++shard) {
    sql += fmt::format(" WHEN {}>={} THEN {}", rowid, shard->first_rowid, lookup(*shard));
  }
  return sql + fmt::format(" ELSE {} END)", lookup(shards.front()));
}

std::string matching_rowids(const std::vector<Shard>& shards, bool pairs) {
  std::string sql;
  for (const Shard& shard : shards) {
    if (!sql.empty()) sql += " UNION ALL ";
    sql += fmt::format("SELECT rowid FROM {0} WHERE {0} MATCH ?1", pairs ? shard.pairs : shard.rows);
  }
  return sql;
}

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
      "CREATE TABLE IF NOT EXISTS jobs_fts_indexed(job_id TEXT PRIMARY KEY, digest TEXT, codes TEXT);"
      "CREATE TABLE IF NOT EXISTS jobs_fts_parts(rowid INTEGER PRIMARY KEY, job_id TEXT NOT NULL);"
      "CREATE INDEX IF NOT EXISTS jobs_fts_parts_job ON jobs_fts_parts(job_id);"
      "CREATE TABLE IF NOT EXISTS jobs_fts_pending(job_id TEXT PRIMARY KEY, next INTEGER NOT NULL);"
      "CREATE TABLE IF NOT EXISTS jobs_fts_shards(shard INTEGER PRIMARY KEY, first_rowid INTEGER NOT NULL);");
  if (!made) return made;
  auto shards = index_shards(connection);
  if (!shards) return fail(std::move(shards.error()));
  for (const Shard& shard : *shards) {
    if (auto tables = create_shard_tables(connection, shard); !tables) return tables;
  }
  return {};
}

Result<bool> merge_step(Connection& connection, std::chrono::steady_clock::time_point until, SettledIndex& settled) {
  auto shards = index_shards(connection);
  if (!shards) return fail(std::move(shards.error()));
  std::vector<std::string> tables;
  for (const Shard& shard : *shards) {
    tables.push_back(shard.rows);
    tables.push_back(shard.pairs);
  }
  // Each table's structure record (FTS5 keeps it under rowid 10) lists its
  // segments, and changes with them.
  std::string structure_sql = "SELECT ''";
  for (const std::string& table : tables) {
    structure_sql += fmt::format(" || '/' || hex((SELECT block FROM {}_data WHERE id=10))", table);
  }
  const auto structure = [&] { return query_text_cached(connection, structure_sql, {}); };
  auto seen = structure();
  if (!seen) return fail(std::move(seen.error()));
  if (seen->has_value() && **seen == settled.structure) return false;
  // The merges change no row a reader sees: readers that tell a change of
  // the store by the connection's change count do not count them.
  const std::int64_t before = connection.total_changes();
  // A merge that a power cut takes back is made again: its commit need not
  // wait for the disk.
  auto more = transaction(connection, CommitWait::none, [&]() -> Result<bool> {
    std::vector<bool> merging(tables.size(), true);
    for (;;) {
      bool any = false;
      for (std::size_t i = 0; i < tables.size(); ++i) {
        if (!merging[i]) continue;
        // FTS5 counts a change for the command itself and more for the
        // segments it writes: two or more tell that it merged.
        const std::int64_t changes = connection.total_changes();
        if (auto merged = execute_cached(connection,
                                         fmt::format("INSERT INTO {0}({0}, rank) VALUES('merge', ?1)", tables[i]),
                                         {kMergePages});
            !merged) {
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

namespace {

// The tables of the index that are not shards' (the shards' tables are
// named by jobs_fts_shards).
constexpr std::string_view kIndexTables[] = {"jobs_fts_indexed", "jobs_fts_parts", "jobs_fts_pending",
                                             "jobs_fts_shards"};

}  // namespace

Result<void> drop_index_tables(Connection& connection) {
  // Dropping an FTS5 table drops its shadow tables without reading its
  // index, so a damaged one goes as well.
  auto shards = index_shards(connection);
  if (!shards) return fail(std::move(shards.error()));
  std::string sql;
  for (const Shard& shard : *shards) {
    sql += fmt::format("DROP TABLE IF EXISTS {}; DROP TABLE IF EXISTS {};", shard.rows, shard.pairs);
  }
  for (std::string_view table : kIndexTables) sql += fmt::format("DROP TABLE IF EXISTS {};", table);
  return connection.execute_batch(sql);
}

namespace {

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
  auto shards = index_shards(connection);
  if (!shards) return fail(std::move(shards.error()));
  for (const Shard& shard : *shards) {
    if (auto pairs = execute(connection,
                             fmt::format("INSERT INTO {0}({0}, rowid, content) "
                                         "SELECT 'delete', rowid, content FROM {1} WHERE {2}",
                                         shard.pairs, shard.rows, condition),
                             values);
        !pairs) {
      return pairs;
    }
    if (auto rows = execute(connection, fmt::format("DELETE FROM {} WHERE {}", shard.rows, condition), values);
        !rows) {
      return rows;
    }
  }
  return {};
}

// Where a new row goes: the last shard, and a rowid above every rowid of
// the index (the last shard's highest, or its first); a new shard once the
// last has taken shard_rows() rowids.
struct NewRow {
  Shard shard;
  std::int64_t rowid = 0;
};

Result<NewRow> place_new_row(Connection& connection) {
  auto shards = index_shards(connection);
  if (!shards) return fail(std::move(shards.error()));
  const Shard& last = shards->back();
  auto statement = connection.cached(fmt::format("SELECT COALESCE(max(id), 0) FROM {}_content", last.rows));
  if (!statement) return fail(std::move(statement.error()));
  auto row = (*statement)->step();
  if (!row) return fail(std::move(row.error()));
  auto highest = (*statement)->integer(0);
  if (!highest) return fail(std::move(highest.error()));
  (*statement)->reset();
  const std::int64_t rowid = std::max(*highest + 1, last.first_rowid);
  if (rowid - last.first_rowid < shard_rows()) return NewRow{last, rowid};
  Shard next = shard_numbered(last.number + 1, rowid);
  if (auto made = create_shard_tables(connection, next); !made) return fail(std::move(made.error()));
  if (auto listed = execute_cached(connection, "INSERT INTO jobs_fts_shards(shard, first_rowid) VALUES(?1, ?2)",
                                   {next.number, next.first_rowid});
      !listed) {
    return fail(std::move(listed.error()));
  }
  return NewRow{std::move(next), rowid};
}

// A row of the job and its pairs, of `content`; the statement that adds
// the marker or the part entry takes its rowid (last_insert_rowid) before
// the pairs do.
Result<void> add_row(Connection& connection, std::string_view job_id, std::string_view content,
                     std::string_view entry, std::initializer_list<Param> values) {
  auto placed = place_new_row(connection);
  if (!placed) return fail(std::move(placed.error()));
  if (auto row = execute_cached(connection,
                                fmt::format("INSERT INTO {}(rowid, job_id, content) VALUES(?1, ?2, ?3)",
                                            placed->shard.rows),
                                {placed->rowid, job_id, content});
      !row) {
    return row;
  }
  if (auto entered = execute_cached(connection, entry, values); !entered) return entered;
  // A statement that may write more than one row (an INSERT from a SELECT)
  // would open a statement savepoint, at which FTS5 writes out the terms it
  // holds: every job would leave a segment of its own behind.
  return execute_cached(connection,
                        fmt::format("INSERT INTO {}(rowid, content) VALUES(last_insert_rowid(), ?1)",
                                    placed->shard.pairs),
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

// The names of the retired tables, the virtual ones (`virtual_only`) or
// all.
Result<std::vector<std::string>> retired_tables(Connection& connection, bool virtual_only) {
  auto statement = Statement::prepare(
      connection,
      "SELECT name FROM sqlite_master WHERE type='table' AND substr(name,1,length(?1))=?1 AND "
      "(?2=0 OR sql LIKE 'CREATE VIRTUAL TABLE%') ORDER BY name");
  if (!statement) return fail(std::move(statement.error()));
  if (auto bound = bind_params(*statement, {kRetiredPrefix, std::int64_t{virtual_only ? 1 : 0}}); !bound) {
    return fail(std::move(bound.error()));
  }
  return text_rows(*statement);
}

Result<void> drop_retired(Connection& connection) {
  // The virtual tables first, which take their shadow tables with them.
  for (bool virtual_only : {true, false}) {
    auto tables = retired_tables(connection, virtual_only);
    if (!tables) return fail(std::move(tables.error()));
    for (const std::string& table : *tables) {
      if (auto dropped = connection.execute_batch("DROP TABLE IF EXISTS " + quoted_name(table)); !dropped) {
        return dropped;
      }
    }
  }
  return {};
}

}  // namespace

Result<bool> retire_index_tables(Connection& connection) {
  if (auto earlier = drop_retired(connection); !earlier) return fail(std::move(earlier.error()));
  auto shards = index_shards(connection);
  if (!shards) return fail(std::move(shards.error()));
  std::vector<std::string> names(std::begin(kIndexTables), std::end(kIndexTables));
  for (const Shard& shard : *shards) {
    names.push_back(shard.rows);
    names.push_back(shard.pairs);
  }
  bool retired = false;
  for (const std::string& table : names) {
    auto exists = table_exists(connection, table);
    if (!exists) return fail(std::move(exists.error()));
    if (!*exists) continue;
    const std::string name = std::string(kRetiredPrefix) + table;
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

namespace {

Result<void> remove_row_in(Connection& connection, const std::vector<Shard>& shards, std::int64_t rowid,
                           std::string_view content) {
  const Shard& shard = shard_of(shards, rowid);
  if (auto pairs = execute_cached(connection,
                                  fmt::format("INSERT INTO {0}({0}, rowid, content) VALUES('delete', ?1, ?2)",
                                              shard.pairs),
                                  {rowid, content});
      !pairs) {
    return pairs;
  }
  return execute_cached(connection, fmt::format("DELETE FROM {} WHERE rowid=?1", shard.rows), {rowid});
}

}  // namespace

Result<void> remove_row(Connection& connection, std::int64_t rowid, std::string_view content) {
  auto shards = index_shards(connection);
  if (!shards) return fail(std::move(shards.error()));
  return remove_row_in(connection, *shards, rowid, content);
}

Result<void> remove_parts(Connection& connection, std::string_view job_id) {
  // Each part by itself: a statement that may take more than one row of
  // a shard opens a savepoint, at which FTS5 writes out what it holds.
  // Each part's row is read in its own shard, and no other row is read.
  std::vector<std::pair<std::int64_t, std::string>> parts;
  auto shards = index_shards(connection);
  if (!shards) return fail(std::move(shards.error()));
  auto statement = connection.cached(fmt::format("SELECT p.rowid, {} FROM jobs_fts_parts p WHERE p.job_id=?1",
                                                 content_at(*shards, "p.rowid")));
  if (!statement) return fail(std::move(statement.error()));
  if (auto bound = (*statement)->bind_texts({job_id}); !bound) return bound;
  for (;;) {
    auto row = (*statement)->step();
    if (!row) return fail(std::move(row.error()));
    if (!*row) break;
    // An entry whose row is gone has no pairs left to name.
    if ((*statement)->is_null(1)) continue;
    auto rowid = (*statement)->integer(0);
    if (!rowid) return fail(std::move(rowid.error()));
    auto content = (*statement)->text(1);
    if (!content) return fail(std::move(content.error()));
    parts.emplace_back(*rowid, std::move(*content));
  }
  (*statement)->reset();
  for (const auto& [rowid, content] : parts) {
    if (auto removed = remove_row_in(connection, *shards, rowid, content); !removed) return removed;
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
