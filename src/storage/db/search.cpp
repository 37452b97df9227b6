#include "storage/db/search.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "base/digest.h"
#include "base/log.h"
#include "base/text/unicode.h"
#include "base/text/utf8.h"
#include "domain/mail_policy/codes.h"
#include "domain/model/jobs/event_record.h"
#include "domain/model/jobs/job.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/job_rows.h"
#include "storage/db/jobs_store.h"
#include "storage/db/queries/visibility.h"
#include "storage/db/rows.h"
#include "storage/db/search_index.h"
#include "storage/db/summary.h"
#include "storage/db/withheld_codes.h"

namespace tovu::storage::db::search {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kGeneratedColumns = {{
    {"is_deleted",
     "ALTER TABLE jobs ADD COLUMN is_deleted INTEGER GENERATED ALWAYS AS "
     "(COALESCE(json_extract(data,'$.deleted'),0)) VIRTUAL"},
    {"is_archived",
     "ALTER TABLE jobs ADD COLUMN is_archived INTEGER GENERATED ALWAYS AS "
     "(COALESCE(json_extract(data,'$.archived'),0)) VIRTUAL"},
    {"is_handled",
     "ALTER TABLE jobs ADD COLUMN is_handled INTEGER GENERATED ALWAYS AS "
     "(COALESCE(json_extract(data,'$.handled'),0)) VIRTUAL"},
    {"job_kind",
     "ALTER TABLE jobs ADD COLUMN job_kind TEXT GENERATED ALWAYS AS "
     "(COALESCE(json_extract(data,'$.kind'),'')) VIRTUAL"},
}};

using domain::model::jobs::Job;

// The data of every job the statement selects, as far as it reads as a job.
Result<std::vector<Job>> readable_jobs(Connection& connection, std::string_view sql) {
  auto statement = Statement::prepare(connection, sql);
  if (!statement) return fail(std::move(statement.error()));
  std::vector<Job> jobs;
  for (;;) {
    auto row = statement->step();
    if (!row) return fail(std::move(row.error()));
    if (!*row) return jobs;
    auto data = statement->text(0);
    if (!data) continue;
    if (auto job = Job::from_text(*data)) jobs.push_back(std::move(*job));
  }
}

Result<void> catch_up(Connection& connection) {
  // Found through the visible jobs' index and the markers' key alone: a
  // start reads the record of no job that has its marker, so that it does
  // not read the whole history (from the disk, after a reboot).
  auto jobs = readable_jobs(connection,
                            "SELECT j.data FROM jobs j INDEXED BY jobs_visible_created\n"
                            "WHERE j.is_deleted=0\n"
                            "AND NOT EXISTS(SELECT 1 FROM jobs_fts_indexed i WHERE i.job_id=j.id)");
  if (!jobs) return fail(std::move(jobs.error()));
  for (const Job& job : *jobs) {
    // A job without a marker has no row as far as index_job knows; a row
    // left without one (a marker lost to an older layout) goes here.
    if (auto stray = remove_job_rows(connection, job.id); !stray) return stray;
    if (auto indexed = index_job(connection, job); !indexed) return indexed;
  }
  return {};
}

// Makes the index anew from the jobs that are not deleted, and records its
// layout once every job is in.
Result<std::size_t> rebuild(Connection& connection) {
  // The first shard is emptied, the others go: the rows begin again in
  // the first.
  auto shards = index_shards(connection);
  if (!shards) return fail(std::move(shards.error()));
  std::string empty =
      "DELETE FROM jobs_fts; DELETE FROM jobs_fts_indexed; DELETE FROM jobs_fts_parts;"
      "DELETE FROM jobs_fts_pending; INSERT INTO jobs_fts_pairs(jobs_fts_pairs) VALUES('delete-all');";
  if (shards->size() > 1) {
    empty += "DELETE FROM jobs_fts_shards;";
    for (std::size_t i = 1; i < shards->size(); ++i) {
      empty += fmt::format("DROP TABLE {}; DROP TABLE {};", (*shards)[i].rows, (*shards)[i].pairs);
    }
  }
  if (auto emptied = connection.execute_batch(empty); !emptied) return fail(std::move(emptied.error()));
  if (auto tables = create_index_tables(connection); !tables) return fail(std::move(tables.error()));
  auto jobs = readable_jobs(
      connection, "SELECT data FROM jobs WHERE COALESCE(json_extract(data,'$.deleted'),0)=0");
  if (!jobs) return fail(std::move(jobs.error()));
  for (const Job& job : *jobs) {
    if (auto indexed = write_index_row(connection, job); !indexed) return fail(std::move(indexed.error()));
  }
  if (auto recorded = execute(connection,
                              "INSERT OR REPLACE INTO meta(key,value) VALUES('fts5_index_version',?1)",
                              {kIndexVersion});
      !recorded) {
    return fail(std::move(recorded.error()));
  }
  return jobs->size();
}

// The meta row of a layout's rebuild under way: the number of jobs it has
// indexed so far.
constexpr std::string_view kRebuildKey = "fts5_index_rebuild";
// The meta row of the retired tables that tell which jobs not yet indexed
// may hold a text: the layout they were made in.
constexpr std::string_view kRetiredKey = "fts5_index_retired";
// The layouts whose rows hold every piece of a job's indexed text, lowered
// as this layout lowers it, with at most its codes unmasked: their rows
// find every job a row of this layout would find (and some more, which
// the job's own indexed text then tells apart).
constexpr std::string_view kCandidateLayouts[] = {"5", "6"};

// Another layout's rows, markers and pairs are retired (their columns,
// tokens and row forms may differ), in one transaction with the current
// layout's empty tables, its version and, when there are retired tables
// to remove or jobs to index, the row of the rebuild that does so after
// the open. The retired rows stay until every job is indexed: when the
// layout they were made in is a candidate layout, that layout's own
// rebuild had ended, and they cover every job, searches on the way take
// their candidates among the jobs not yet indexed from them.
Result<void> begin_rebuild(Connection& connection, const std::optional<std::string>& layout) {
  bool pending = false;
  auto begun = transaction(connection, [&]() -> Result<void> {
    auto earlier = rebuild_pending(connection);
    if (!earlier) return fail(std::move(earlier.error()));
    auto retired = retire_index_tables(connection);
    if (!retired) return fail(std::move(retired.error()));
    if (auto made = create_index_tables(connection); !made) return made;
    if (auto recorded = execute(connection,
                                "INSERT OR REPLACE INTO meta(key,value) VALUES('fts5_index_version',?1)",
                                {kIndexVersion});
        !recorded) {
      return recorded;
    }
    if (auto cleared = execute(connection, "DELETE FROM meta WHERE key=?1", {kRetiredKey}); !cleared) return cleared;
    const bool candidates =
        *retired && !*earlier && layout &&
        std::find(std::begin(kCandidateLayouts), std::end(kCandidateLayouts), *layout) != std::end(kCandidateLayouts);
    if (candidates) {
      auto covered = retired_rows_cover_jobs(connection);
      if (!covered) return fail(std::move(covered.error()));
      if (*covered) {
        if (auto kept = execute(connection, "INSERT INTO meta(key,value) VALUES(?1,?2)", {kRetiredKey, *layout});
            !kept) {
          return kept;
        }
      }
    }
    auto jobs = query_bool(connection,
                           "SELECT EXISTS(SELECT 1 FROM jobs WHERE COALESCE(json_extract(data,'$.deleted'),0)=0)", {});
    if (!jobs) return fail(std::move(jobs.error()));
    pending = *retired || jobs->value_or(false);
    if (!pending) return {};
    return execute(connection, "INSERT OR REPLACE INTO meta(key,value) VALUES(?1,'0')", {kRebuildKey});
  });
  if (!begun) return begun;
  // A new database has no layout yet and nothing to tell.
  if (layout && !pending) log::info("SEARCH_INDEX_REBUILT reason=layout jobs=0");
  return {};
}

// Whether the retired tables tell which jobs not yet indexed may hold a
// text (begin_rebuild).
Result<bool> retired_candidates(Connection& connection) {
  auto layout = meta_row(connection, kRetiredKey);
  if (!layout) return fail(std::move(layout.error()));
  return layout->has_value();
}

// The jobs one scan of the rebuild passes at most: it reads the data of
// those that are not deleted and have no marker, and only the key of the
// others (after a kill most have their marker already).
constexpr int kRebuildScan = 256;

// The next jobs below `cursor` in the order of the job list, each with its
// key and, when it is not deleted and has no marker, its job (none for a
// row that does not read as one).
struct Scanned {
  domain::query::Cursor key;
  std::optional<Job> job;
};

Result<std::vector<Scanned>> scan_below(Connection& connection, const RebuildCursor& cursor) {
  // The data only of a job without a marker: the marker is looked up first.
  constexpr std::string_view kColumns =
      "SELECT created_at, id, CASE WHEN NOT EXISTS(SELECT 1 FROM jobs_fts_indexed i WHERE i.job_id=jobs.id) AND "
      "COALESCE(json_extract(data,'$.deleted'),0)=0 THEN data END FROM jobs INDEXED BY jobs_created_id ";
  const std::string limit = " ORDER BY created_at DESC, id DESC LIMIT " + std::to_string(kRebuildScan);
  auto statement = cursor ? connection.cached(std::string(kColumns) + "WHERE (created_at,id)<(?1,?2)" + limit)
                          : connection.cached(std::string(kColumns) + limit);
  if (!statement) return fail(std::move(statement.error()));
  Statement& rows = **statement;
  if (cursor) {
    if (auto bound = bind_params(rows, {Param(cursor->first), Param(std::string_view(cursor->second))}); !bound) {
      return fail(std::move(bound.error()));
    }
  }
  std::vector<Scanned> scanned;
  for (;;) {
    auto row = rows.step();
    if (!row) return fail(std::move(row.error()));
    if (!*row) return scanned;
    auto created = rows.integer(0);
    if (!created) return fail(std::move(created.error()));
    auto id = rows.text(1);
    if (!id) return fail(std::move(id.error()));
    auto data = rows.optional_text(2);
    if (!data) return fail(std::move(data.error()));
    Scanned& one = scanned.emplace_back(Scanned{{*created, std::move(*id)}, std::nullopt});
    if (!*data) continue;
    if (auto read = Job::from_text(**data)) one.job = std::move(*read);
  }
}

}  // namespace

Result<void> migrate(Connection& connection) {
  auto columns = column_names(connection, "PRAGMA table_xinfo(jobs)");
  if (!columns) return fail(std::move(columns.error()));
  if (columns->contains("created_at") && columns->contains("data")) {
    for (const auto& [name, alter] : kGeneratedColumns) {
      if (columns->contains(std::string(name))) continue;
      if (auto added = connection.execute_batch(alter); !added) return added;
    }
    if (auto indexes = connection.execute_batch(
            "CREATE INDEX IF NOT EXISTS jobs_visible_created ON jobs(is_deleted, is_archived, "
            "is_handled, created_at DESC, id DESC);"
            "CREATE INDEX IF NOT EXISTS jobs_kind_handled ON jobs(job_kind, is_deleted, "
            "is_handled, ready_at DESC);");
        !indexes) {
      return indexes;
    }
  }
  auto version = meta_row(connection, "fts5_index_version");
  if (!version) return fail(std::move(version.error()));
  if (*version != kIndexVersion) return begin_rebuild(connection, *version);
  if (auto tables = create_index_tables(connection); !tables) return tables;
  auto pending = rebuild_pending(connection);
  if (!pending) return fail(std::move(pending.error()));
  // The jobs without a marker are the rebuild's, which goes on after the open.
  if (*pending) return {};
  return catch_up(connection);
}

Result<bool> rebuild_pending(Connection& connection) {
  auto row = meta_row(connection, kRebuildKey);
  if (!row) return fail(std::move(row.error()));
  return row->has_value();
}

Result<bool> parts_waiting(Connection& connection) {
  auto statement = connection.cached("SELECT EXISTS(SELECT 1 FROM jobs_fts_pending)");
  if (!statement) return fail(std::move(statement.error()));
  auto row = (*statement)->step();
  if (!row) return fail(std::move(row.error()));
  auto any = (*statement)->integer(0);
  if (!any) return fail(std::move(any.error()));
  return *any != 0;
}

Result<bool> waiting_for_parts(Connection& connection, std::string_view job_id) {
  auto found = query_nullable_text_cached(connection, "SELECT job_id FROM jobs_fts_pending WHERE job_id=?1", {job_id});
  if (!found) return fail(std::move(found.error()));
  return found->has_value();
}

Result<bool> steps_pending(Connection& connection) {
  auto waiting = parts_waiting(connection);
  if (!waiting || *waiting) return waiting;
  auto pending = rebuild_pending(connection);
  if (!pending || *pending) return pending;
  return retired_left(connection);
}

Result<bool> rebuild_step(Connection& connection, RebuildCursor& cursor, std::chrono::milliseconds budget) {
  const auto until = std::chrono::steady_clock::now() + budget;
  std::optional<std::int64_t> ended;  // the jobs indexed, once no job is left
  // The cursor moves only with a step that commits.
  RebuildCursor moved = cursor;
  bool removed = false;  // the step left nothing of the older layout
  // Once every job is indexed, the older tables go, a few rows a step.
  const auto remove_older = [&]() -> Result<bool> {
    auto retiring = remove_retired(connection, until);
    if (!retiring) return fail(std::move(retiring.error()));
    if (*retiring) return true;
    if (auto done = execute(connection, "DELETE FROM meta WHERE key=?1", {kRetiredKey}); !done) {
      return fail(std::move(done.error()));
    }
    removed = true;
    return false;
  };
  // A step that a power cut takes back is taken again by the next start:
  // its commit need not wait for the disk.
  auto more = transaction(connection, CommitWait::none, [&]() -> Result<bool> {
    auto count = meta_row(connection, kRebuildKey);
    if (!count) return fail(std::move(count.error()));
    if (!*count) return remove_older();
    std::int64_t indexed = std::strtoll((*count)->c_str(), nullptr, 10);
    // Newest first, as the job list shows them: a search on the way finds
    // the newest jobs in the index, and tests only older ones itself.
    bool wrote = false;
    for (;;) {
      auto batch = scan_below(connection, moved);
      if (!batch) return fail(std::move(batch.error()));
      if (batch->empty()) {
        ended = indexed;
        if (auto done = execute(connection, "DELETE FROM meta WHERE key=?1", {kRebuildKey}); !done) {
          return fail(std::move(done.error()));
        }
        return remove_older();
      }
      for (Scanned& one : *batch) {
        moved = std::move(one.key);
        if (!one.job) continue;
        if (auto written = write_index_row(connection, *one.job); !written) return fail(std::move(written.error()));
        ++indexed;
        wrote = true;
        if (std::chrono::steady_clock::now() >= until) break;
      }
      if (std::chrono::steady_clock::now() >= until) break;
    }
    if (wrote) {
      if (auto counted = execute_cached(connection, "UPDATE meta SET value=?2 WHERE key=?1",
                                        {kRebuildKey, std::string_view(std::to_string(indexed))});
          !counted) {
        return fail(std::move(counted.error()));
      }
    }
    return true;
  });
  if (more.has_value()) {
    cursor = std::move(moved);
    if (ended) log::info(fmt::format("SEARCH_INDEX_REBUILT reason=layout jobs={}", *ended));
    // The last of the rebuild's background writes: whoever waits for the
    // store to settle after a start reads it here.
    if (removed) log::info("SEARCH_INDEX_RETIRED_REMOVED");
  }
  return more;
}

namespace {

// The stored data of each event the job lists, in its order (no value for
// an event that is missing): with the job's own indexed fields, everything
// its indexed text is made of.
std::vector<std::optional<std::string>> event_data(Connection& connection, const Job& job) {
  std::vector<std::optional<std::string>> data;
  if (job.event_ids.empty()) return data;
  data.reserve(job.event_ids.size());
  // One statement serves every event of the job; an event that cannot be
  // read adds nothing.
  auto statement = connection.cached("SELECT data FROM events WHERE id=?1");
  for (const std::string& id : job.event_ids) {
    std::optional<std::string>& one = data.emplace_back();
    if (!statement) continue;
    (*statement)->reset();
    if (!(*statement)->bind_text(1, id)) continue;
    auto row = (*statement)->step();
    if (!row || !*row) continue;
    if (auto text = (*statement)->text(0)) one = std::move(*text);
  }
  return data;
}

// The digest of what the job's indexed text is made of (with
// codes_sources), kept in its marker: a write that leaves it as it was
// needs no indexed text.
std::string sources_digest(const Job& job, const std::vector<std::optional<std::string>>& events,
                           std::string_view codes) {
  std::string sources;
  const auto add = [&sources](std::string_view piece) {
    sources += std::to_string(piece.size());
    sources.push_back(':');
    sources.append(piece);
  };
  add(job.title);
  add(job.text);
  add(job.source_name);
  add(job.original_text);
  add(codes);
  for (const auto& event : events) {
    if (event) {
      add(*event);
    } else {
      sources.push_back('-');
    }
  }
  return digest::sha256_hex(sources);
}

// The indexed text, each piece with `codes` masked in it.
std::string text_of(const Job& job, const std::vector<std::optional<std::string>>& events,
                    const std::vector<std::string>& codes) {
  std::string content;
  const auto add = [&](std::string_view piece) {
    piece = text::trim(piece);
    if (piece.empty()) return;
    if (!content.empty()) content.push_back('\n');
    if (codes.empty()) {
      content.append(piece);
    } else {
      content.append(domain::mail_policy::mask_codes(piece, codes));
    }
  };
  add(job.title);
  add(job.text);
  add(job.source_name);
  const std::string_view original = text::trim(job.original_text);
  if (!original.empty() && original != text::trim(job.text)) add(original);
  for (const auto& data : events) {
    if (!data) continue;
    auto event = domain::model::jobs::EventRecord::from_text(*data);
    if (!event) continue;
    add(event->title);
    add(event->body);
    add(event->source);
  }
  return content;
}

// What the codes the job's row masks are made of
// (withheld_codes::shown_masked): the codes kept for its messages and
// whether it is settled holding a code; with the data of its events (in
// the digest anyway), which the codes they label are read from only when
// the row is made again.
Result<std::string> codes_sources(Connection& connection, const Job& job) {
  auto kept = withheld_codes::of_events(connection, job.event_ids);
  if (!kept) return fail(std::move(kept.error()));
  return withheld_codes::codes_text(*kept) + (summary::holds_code(job) ? "+" : "-");
}

struct Marker {
  std::int64_t rowid = 0;
  std::string digest;
};

// What a job's row is made of: the stored data of its events and the
// digest of those with its indexed fields and codes_sources.
struct RowSources {
  std::vector<std::optional<std::string>> events;
  std::string digest;
};

Result<RowSources> row_sources(Connection& connection, const Job& job) {
  RowSources sources{event_data(connection, job), {}};
  auto codes = codes_sources(connection, job);
  if (!codes) return fail(std::move(codes.error()));
  sources.digest = sources_digest(job, sources.events, *codes);
  return sources;
}

// The row those sources make: the job's indexed text with the codes its
// shown texts mask, in the row's form.
Result<IndexRow> row_from(Connection& connection, const Job& job, RowSources sources) {
  auto codes = withheld_codes::shown_masked(connection, job);
  if (!codes) return fail(std::move(codes.error()));
  return IndexRow{std::move(sources.digest), search_form(text_of(job, sources.events, *codes)),
                  withheld_codes::codes_text(*codes)};
}

// The text of the last job whose rows were cut (longer than one row), with
// the digest its marker took: the steps that add its parts take it from
// here instead of making it again, as long as the marker keeps that digest
// (a write taken back leaves the marker of the one before). Every row is
// written on the database thread.
struct CutText {
  std::string job_id;
  std::string digest;
  std::string content;
};
thread_local CutText cut_text;

Result<void> insert_cut(Connection& connection, const std::string& job_id, std::string content,
                        const std::string& digest, std::string_view codes) {
  if (auto inserted = insert_row(connection, job_id, content, digest, codes); !inserted) return inserted;
  if (content.size() > kRowBytes) cut_text = CutText{job_id, digest, std::move(content)};
  return {};
}

Result<std::optional<Marker>> marker_of(Connection& connection, std::string_view job_id) {
  auto statement =
      connection.cached("SELECT rowid, COALESCE(digest,'') FROM jobs_fts_indexed WHERE job_id=?1");
  if (!statement) return fail(std::move(statement.error()));
  if (auto bound = (*statement)->bind_text(1, job_id); !bound) return fail(std::move(bound.error()));
  auto row = (*statement)->step();
  if (!row) return fail(std::move(row.error()));
  if (!*row) return std::optional<Marker>();
  auto rowid = (*statement)->integer(0);
  if (!rowid) return fail(std::move(rowid.error()));
  auto digest = (*statement)->text(1);
  if (!digest) return fail(std::move(digest.error()));
  return std::optional<Marker>(Marker{*rowid, std::move(*digest)});
}

}  // namespace

namespace {

// The content of the row `rowid` when it is a row of the job.
Result<std::optional<std::string>> row_content(Connection& connection, std::int64_t rowid, std::string_view job_id) {
  auto shards = index_shards(connection);
  if (!shards) return fail(std::move(shards.error()));
  return query_nullable_text_cached(
      connection, fmt::format("SELECT content FROM {} WHERE rowid=?1 AND job_id=?2", shard_of(*shards, rowid).rows),
      {rowid, job_id});
}

Result<void> index_job_with(Connection& connection, const Job& job, const IndexRow* ahead) {
  if (!loaded_table_exists(connection, "jobs_fts")) return {};
  // A shard cannot look its unindexed job_id up without reading every row,
  // so the marker carries the rowid of the job's row: a job without a
  // marker has no row (the two are always written and removed together).
  auto marker = marker_of(connection, job.id);
  if (!marker) return fail(std::move(marker.error()));
  std::optional<std::string> content;
  std::string digest;
  std::string listed_codes;
  if (!job.deleted) {
    auto sources = row_sources(connection, job);
    if (!sources) return fail(std::move(sources.error()));
    // Most writes change the status, the playback or the content state,
    // none of them indexed: the row stays as it is.
    if (*marker && (*marker)->digest == sources->digest) return {};
    // A row worked out ahead of the same sources is this row.
    auto row = ahead && ahead->digest == sources->digest ? Result<IndexRow>(*ahead)
                                                         : row_from(connection, job, std::move(*sources));
    if (!row) return fail(std::move(row.error()));
    digest = std::move(row->digest);
    listed_codes = std::move(row->codes);
    content = std::move(row->content);
  }
  if (*marker) {
    auto stored = row_content(connection, (*marker)->rowid, job.id);
    if (!stored) return fail(std::move(stored.error()));
    if (content && *stored == *content) {
      // The row holds the whole text: parts of a longer text before go.
      if (auto parts = remove_parts(connection, job.id); !parts) return parts;
      return execute_bound(connection, "UPDATE jobs_fts_indexed SET digest=?2,codes=?3 WHERE job_id=?1",
                           {std::string_view(job.id), std::string_view(digest), std::string_view(listed_codes)});
    }
    if (*stored) {
      if (auto removed = remove_row(connection, (*marker)->rowid, **stored); !removed) return removed;
      if (auto parts = remove_parts(connection, job.id); !parts) return parts;
    } else {
      // A marker whose rowid names another job's row (markers came apart
      // from their rows): the job's own rows are found by a scan, and every
      // marker is made again from the first rows of the jobs, so that
      // searches, which go through the markers, find every row again.
      if (auto scanned = remove_job_rows(connection, job.id); !scanned) return scanned;
      auto shards = index_shards(connection);
      if (!shards) return fail(std::move(shards.error()));
      if (auto remade = connection.execute_batch(
              fmt::format("DELETE FROM jobs_fts_indexed;"
                          "INSERT OR REPLACE INTO jobs_fts_indexed(rowid, job_id) SELECT rowid, job_id FROM "
                          "{} WHERE rowid NOT IN (SELECT rowid FROM jobs_fts_parts);",
                          every_shards_rows(*shards)));
          !remade) {
        return remade;
      }
    }
  }
  if (auto unmarked = execute_cached(connection, "DELETE FROM jobs_fts_indexed WHERE job_id=?1", {job.id});
      !unmarked) {
    return unmarked;
  }
  if (!content) return {};
  return insert_cut(connection, job.id, std::move(*content), digest, listed_codes);
}

}  // namespace

Result<void> index_job(Connection& connection, const Job& job) { return index_job_with(connection, job, nullptr); }

Result<void> index_job(Connection& connection, const Job& job, const IndexRow& ahead) {
  return index_job_with(connection, job, &ahead);
}

Result<IndexRow> index_row_of(Connection& connection, const Job& job) {
  auto sources = row_sources(connection, job);
  if (!sources) return fail(std::move(sources.error()));
  return row_from(connection, job, std::move(*sources));
}

Result<void> index_edit(Connection& connection, const Job& before, const Job& job) {
  const bool same = before.id == job.id && !job.deleted && !before.deleted && before.title == job.title &&
                    before.text == job.text && before.source_name == job.source_name &&
                    before.original_text == job.original_text && before.event_ids == job.event_ids &&
                    summary::holds_code(before) == summary::holds_code(job);
  if (same && loaded_table_exists(connection, "jobs_fts")) {
    auto marker = marker_of(connection, job.id);
    if (!marker) return fail(std::move(marker.error()));
    if (*marker) return {};
    // Without a marker while the rebuild is under way, the job is one the
    // rebuild has still to reach, and its searches take it as they did
    // before the edit: the rebuild's step indexes it, not the edit.
    auto rebuilding = rebuild_pending(connection);
    if (!rebuilding) return fail(std::move(rebuilding.error()));
    if (*rebuilding) return {};
  }
  return index_job(connection, job);
}

Result<void> write_index_row(Connection& connection, const Job& job) {
  if (job.deleted) return {};
  auto row = index_row_of(connection, job);
  if (!row) return fail(std::move(row.error()));
  return insert_cut(connection, job.id, std::move(row->content), row->digest, row->codes);
}

Result<std::string> indexed_text(Connection& connection, const Job& job) {
  auto codes = withheld_codes::shown_masked(connection, job);
  if (!codes) return fail(std::move(codes.error()));
  return text_of(job, event_data(connection, job), *codes);
}

Result<std::string> indexed_content(Connection& connection, const Job& job) {
  auto codes = withheld_codes::shown_masked(connection, job);
  if (!codes) return fail(std::move(codes.error()));
  return indexed_content(connection, job, *codes);
}

Result<std::string> indexed_content(Connection& connection, const Job& job, const std::vector<std::string>& codes) {
  return search_form(text_of(job, event_data(connection, job), codes));
}

Result<bool> parts_step(Connection& connection, std::chrono::milliseconds budget) {
  const auto until = std::chrono::steady_clock::now() + budget;
  return transaction(connection, CommitWait::none, [&]() -> Result<bool> {
    // The job whose text is at hand first, else the one that waits longest.
    auto statement = connection.cached(
        "SELECT job_id, next FROM jobs_fts_pending ORDER BY job_id=?1 DESC, rowid LIMIT 1");
    if (!statement) return fail(std::move(statement.error()));
    if (auto bound = (*statement)->bind_texts({cut_text.job_id}); !bound) return fail(std::move(bound.error()));
    auto row = (*statement)->step();
    if (!row) return fail(std::move(row.error()));
    if (!*row) return false;
    auto id = (*statement)->text(0);
    if (!id) return fail(std::move(id.error()));
    auto next = (*statement)->integer(1);
    if (!next) return fail(std::move(next.error()));
    (*statement)->reset();
    const std::string job_id = std::move(*id);
    auto marker = marker_of(connection, job_id);
    if (!marker) return fail(std::move(marker.error()));
    auto job = job_from(connection, job_id);
    if (!*marker || !job || job->deleted) {
      // Its rows went with it; the wait goes too.
      if (auto gone = remove_parts(connection, job_id); !gone) return fail(std::move(gone.error()));
      if (cut_text.job_id == job_id) cut_text = CutText{};
      return true;
    }
    if (cut_text.job_id != job_id || cut_text.digest != (*marker)->digest) {
      auto content = indexed_content(connection, *job);
      if (!content) return fail(std::move(content.error()));
      cut_text = CutText{job_id, (*marker)->digest, std::move(*content)};
    }
    auto added = add_parts(connection, job_id, cut_text.content, static_cast<std::size_t>(*next), until);
    if (!added) return fail(std::move(added.error()));
    if (!*added) cut_text = CutText{};
    return true;
  });
}

Result<void> index_jobs_of(Connection& connection, const std::vector<std::string>& event_ids) {
  if (!loaded_table_exists(connection, "jobs_fts")) return {};
  std::set<std::string> jobs;
  for (const std::string& event_id : event_ids) {
    auto statement = connection.cached("SELECT job_id FROM job_events WHERE event_id=?1");
    if (!statement) return fail(std::move(statement.error()));
    if (auto bound = (*statement)->bind_texts({event_id}); !bound) return fail(std::move(bound.error()));
    auto ids = text_rows(**statement);
    if (!ids) return fail(std::move(ids.error()));
    jobs.insert(ids->begin(), ids->end());
  }
  for (const std::string& id : jobs) {
    auto job = job_from(connection, id);
    if (!job) continue;  // a row that does not read as a job has no index row to mend
    if (auto indexed = index_job(connection, *job); !indexed) return indexed;
  }
  return {};
}

Result<void> prune_orphans(Connection& connection) {
  // The orphans are found through their markers (a row and its marker are
  // written and removed together): of a job that went (gone_jobs), or of
  // one of the few whose is_deleted is not 0, found through its index, so
  // that no row's text, no job's data and no other marker is read.
  auto statement = Statement::prepare(
      connection,
      "SELECT i.rowid, i.job_id FROM gone_jobs g JOIN jobs_fts_indexed i ON i.job_id=g.id WHERE NOT "
      "EXISTS(SELECT 1 FROM jobs j WHERE j.id=g.id) UNION ALL SELECT i.rowid, i.job_id FROM jobs j JOIN "
      "jobs_fts_indexed i ON i.job_id=j.id WHERE j.is_deleted>0 UNION ALL SELECT i.rowid, i.job_id FROM jobs j "
      "JOIN jobs_fts_indexed i ON i.job_id=j.id WHERE j.is_deleted<0");
  if (!statement) return fail(std::move(statement.error()));
  std::vector<std::pair<std::int64_t, std::string>> orphans;
  for (;;) {
    auto row = statement->step();
    if (!row) return fail(std::move(row.error()));
    if (!*row) break;
    auto rowid = statement->integer(0);
    if (!rowid) return fail(std::move(rowid.error()));
    auto job_id = statement->text(1);
    if (!job_id) return fail(std::move(job_id.error()));
    orphans.emplace_back(*rowid, std::move(*job_id));
  }
  if (orphans.empty()) return {};
  auto markers = query_nullable_integer(connection, "SELECT count(*) FROM jobs_fts_indexed", {});
  if (!markers) return fail(std::move(markers.error()));
  // Taking a row's pairs away reads its text again: when most rows go (the
  // history was cleared) the few that stay are made anew instead; not while
  // a layout's rebuild is under way, whose few markers are no measure.
  auto pending = rebuild_pending(connection);
  if (!pending) return fail(std::move(pending.error()));
  if (!*pending && static_cast<std::int64_t>(orphans.size()) * 2 > markers->value_or(0)) {
    auto rebuilt = rebuild(connection);
    if (!rebuilt) return fail(std::move(rebuilt.error()));
    return {};
  }
  for (const auto& [rowid, job_id] : orphans) {
    auto stored = row_content(connection, rowid, job_id);
    if (!stored) return fail(std::move(stored.error()));
    // A marker that names another job's row: the job's own rows are found
    // by a scan.
    auto removed = *stored ? remove_row(connection, rowid, **stored) : remove_job_rows(connection, job_id);
    if (!removed) return removed;
    if (auto parts = remove_parts(connection, job_id); !parts) return parts;
    if (auto unmarked = execute(connection, "DELETE FROM jobs_fts_indexed WHERE job_id=?1", {job_id});
        !unmarked) {
      return unmarked;
    }
  }
  return {};
}

namespace {

// The markers a search counts first, at the least: a count this far costs
// a few pages of the index.
constexpr std::uint64_t kMarkersCountedFirst = 256;

// The text as one FTS5 string (quotes doubled): its tokens, one phrase.
std::string fts_phrase(std::string_view text) {
  std::string phrase = "\"";
  for (char c : text) {
    if (c == '"') phrase.push_back('"');
    phrase.push_back(c);
  }
  phrase.push_back('"');
  return phrase;
}

// The condition, or, when `unindexed` (a layout's rebuild is under way),
// also the jobs without a marker that may hold `term` (the search text in
// the rows' form, bound at ?`parameter`), which the caller tests on their
// indexed text. A text without a line feed, a masked code's dot or a sigma
// (whose lower case depends on the letters beside it) that an indexed text
// holds is held by one of its pieces lowered alone, so by a string of the
// job's data or of its events' data in the same form (strings_hold): only
// the jobs whose data holds it are tested. Any other text tests every job
// without a marker.
std::string with_unindexed(std::string condition, bool unindexed, std::string_view term, int parameter) {
  if (!unindexed) return condition;
  const bool pieces_hold = term.find('\n') == std::string_view::npos &&
                           term.find("•") == std::string_view::npos &&
                           term.find("σ") == std::string_view::npos && term.find("ς") == std::string_view::npos;
  if (!pieces_hold) {
    return fmt::format("(({}) OR NOT EXISTS(SELECT 1 FROM jobs_fts_indexed u WHERE u.job_id=jobs.id))", condition);
  }
  // The job's own texts, then those of its events (job_events lists the
  // events of every job).
  return fmt::format(
      "(({0}) OR (NOT EXISTS(SELECT 1 FROM jobs_fts_indexed u WHERE u.job_id=jobs.id) AND ({1}(jobs.data,?{2}) OR "
      "EXISTS(SELECT 1 FROM job_events je JOIN events e ON e.id=je.event_id WHERE je.job_id=jobs.id AND "
      "{1}(e.data,?{2})))))",
      condition, kStringsHold, parameter);
}

}  // namespace

std::optional<std::string> fts_trigram_query(std::string_view text) {
  const std::string_view trimmed = text::trim(text);
  if (text::scalar_count(trimmed) < 3) return std::nullopt;
  return fts_phrase(trimmed);
}

std::string like_substring_pattern(std::string_view text) {
  const std::string lowered = text::to_lower(text::trim(text));
  std::string pattern = "%";
  for (char c : lowered) {
    if (c == '%' || c == '_' || c == '\\') pattern.push_back('\\');
    pattern.push_back(c);
  }
  pattern.push_back('%');
  return pattern;
}

namespace {

std::vector<std::int64_t> shard_starts(const std::vector<Shard>& shards) {
  std::vector<std::int64_t> starts;
  starts.reserve(shards.size());
  for (const Shard& shard : shards) starts.push_back(shard.first_rowid);
  return starts;
}

}  // namespace

Result<std::optional<TextFilter>> text_filter(Connection& connection, std::string_view text,
                                              int parameter) {
  std::string lowered = search_form(text::trim(text));
  if (lowered.empty()) return std::optional<TextFilter>();
  TextFilter filter;
  filter.term = lowered;
  filter.candidates = "[]";
  auto pending = rebuild_pending(connection);
  if (!pending) return fail(std::move(pending.error()));
  filter.unindexed = *pending;
  auto waiting = parts_waiting(connection);
  if (!waiting) return fail(std::move(waiting.error()));
  filter.waiting = *waiting;
  // The test of a job: its marker names its first row, and that row or one
  // of its parts holds the lowered search text in its lowered text; a job
  // that waits for its parts is kept, for the caller to test.
  auto shards = index_shards(connection);
  if (!shards) return fail(std::move(shards.error()));
  filter.shard_starts = shard_starts(*shards);
  std::string holds = fmt::format(
      "(EXISTS(SELECT 1 FROM jobs_fts_indexed i WHERE i.job_id=jobs.id AND {0}({2},?{1})) OR "
      "EXISTS(SELECT 1 FROM jobs_fts_parts p WHERE p.job_id=jobs.id AND {0}({3},?{1}))",
      kTextContains, parameter + 1, content_at(*shards, "i.rowid", "i.job_id"), content_at(*shards, "p.rowid"));
  holds += filter.waiting ? " OR jobs.id IN (SELECT job_id FROM jobs_fts_pending))" : ")";
  // The rows that may hold the text: for three characters or more those of
  // the trigram phrase (the tokenizer folds letter case its own way, so the
  // byte test stays the final word), for fewer those of its one token in
  // the pairs table; a text that is not well-formed UTF-8 has no tokens to
  // trust, so every row whose text holds its bytes is one.
  std::string rows;
  std::string retired_rows;
  std::string argument;
  if (auto phrase = fts_trigram_query(lowered)) {
    filter.source = FilterSource::trigram_index;
    rows = matching_rowids(*shards, false);
    retired_rows = "SELECT rowid FROM retired_jobs_fts WHERE retired_jobs_fts MATCH ?1";
    argument = std::move(*phrase);
  } else if (text::is_valid_utf8(lowered)) {
    filter.source = FilterSource::pair_index;
    rows = matching_rowids(*shards, true);
    retired_rows = "SELECT rowid FROM retired_jobs_fts_pairs WHERE retired_jobs_fts_pairs MATCH ?1";
    argument = fts_phrase(lowered);
  } else {
    filter.source = FilterSource::scan;
    rows = fmt::format("SELECT rowid FROM {} WHERE {}(content,?1)", every_shards_rows(*shards), kTextContains);
    argument = lowered;
  }
  // While a layout's rebuild is under way, the jobs not yet indexed that
  // may hold the text are those whose retired rows may, when those rows
  // tell (begin_rebuild); else the job list tests them all.
  bool retired = false;
  if (filter.unindexed && filter.source != FilterSource::scan) {
    auto told = retired_candidates(connection);
    if (!told) return fail(std::move(told.error()));
    retired = *told;
  }
  // The choice weighs the candidates against the markers (the jobs), and
  // needs only whether there are at least so many: the markers are counted
  // that far and no further, each count reaching at least twice as far as
  // the last, so that a search of few candidates reads few markers however
  // long the history is. `counted` is the count up to `counted_to`; below
  // it, it is every marker.
  const std::string count_sql =
      retired ? "SELECT (SELECT count(*) FROM (SELECT 1 FROM jobs_fts_indexed LIMIT ?1)) + (SELECT count(*) FROM "
                "(SELECT 1 FROM retired_jobs_fts_indexed LIMIT ?1))"
              : "SELECT count(*) FROM (SELECT 1 FROM jobs_fts_indexed LIMIT ?1)";
  std::uint64_t counted = 0;
  std::uint64_t counted_to = 0;
  const auto jobs_at_least = [&](std::uint64_t bound) -> Result<bool> {
    if (bound <= counted) return true;
    if (counted < counted_to) return false;
    const std::uint64_t to = std::max({bound, counted_to * 2, kMarkersCountedFirst});
    auto statement = connection.cached(count_sql);
    if (!statement) return fail(std::move(statement.error()));
    if (auto bound_to = bind_params(**statement, {static_cast<std::int64_t>(to)}); !bound_to) {
      return fail(std::move(bound_to.error()));
    }
    if (auto row = (*statement)->step(); !row) return fail(std::move(row.error()));
    auto markers = (*statement)->integer(0);
    if (!markers) return fail(std::move(markers.error()));
    counted = std::min(static_cast<std::uint64_t>(std::max<std::int64_t>(*markers, 0)), to);
    counted_to = to;
    return counted >= bound;
  };
  std::uint64_t candidates = 0;
  // The rowids the statement finds, as a JSON array; false once they are a
  // quarter of the jobs or more.
  const auto collect = [&](std::string_view sql, std::string& rowids) -> Result<bool> {
    auto statement = connection.cached(sql);
    if (!statement) return fail(std::move(statement.error()));
    if (auto bound = (*statement)->bind_texts({argument}); !bound) return fail(std::move(bound.error()));
    rowids = "[";
    for (bool first = true;; first = false) {
      auto more_jobs = jobs_at_least(candidates * 4 + 1);
      if (!more_jobs) return fail(std::move(more_jobs.error()));
      if (!*more_jobs) return false;
      auto row = (*statement)->step();
      if (!row) return fail(std::move(row.error()));
      if (!*row) break;
      auto rowid = (*statement)->integer(0);
      if (!rowid) return fail(std::move(rowid.error()));
      if (!first) rowids.push_back(',');
      rowids += std::to_string(*rowid);
      ++candidates;
    }
    rowids.push_back(']');
    return true;
  };
  // A text that a quarter of the jobs' rows may hold: the list walks its
  // jobs testing each one's row, which soon fills the page, without
  // collecting the many candidates.
  const auto every_job = [&] {
    filter.source = FilterSource::every_job;
    filter.condition = with_unindexed(holds, filter.unindexed, lowered, parameter + 1);
    filter.reads_data = filter.unindexed;
    return std::optional<TextFilter>(std::move(filter));
  };
  std::string rowids;
  auto few = collect(rows, rowids);
  if (!few) return fail(std::move(few.error()));
  if (!*few) return every_job();
  std::string retired_ids = "[]";
  if (retired) {
    auto more = collect(retired_rows, retired_ids);
    if (!more) return fail(std::move(more.error()));
    if (!*more) return every_job();
  }
  // The candidates' job ids: a row is a job's first (its marker's) or one
  // of its parts, and the jobs that wait for their parts are candidates
  // all along; of the retired rows, those of the jobs not indexed yet (a
  // row's job id is the first column of its table's content).
  if (candidates > 0 || filter.waiting) {
    const std::string indexed = std::string(
        "SELECT job_id FROM jobs_fts_indexed WHERE rowid IN (SELECT value FROM json_each(?1)) UNION SELECT job_id "
        "FROM jobs_fts_parts WHERE rowid IN (SELECT value FROM json_each(?1))") +
        (filter.waiting ? " UNION SELECT job_id FROM jobs_fts_pending" : "");
    auto ids = retired ? query_text_cached(connection,
                                           fmt::format("SELECT json_group_array(job_id) FROM ({} UNION SELECT c.c0 "
                                                       "FROM retired_jobs_fts_content c WHERE c.id IN (SELECT value "
                                                       "FROM json_each(?2)) AND NOT EXISTS(SELECT 1 FROM "
                                                       "jobs_fts_indexed u WHERE u.job_id=c.c0))",
                                                       indexed),
                                           {std::string_view(rowids), std::string_view(retired_ids)})
                       : query_text_cached(connection, fmt::format("SELECT json_group_array(job_id) FROM ({})", indexed),
                                           {std::string_view(rowids)});
    if (!ids) return fail(std::move(ids.error()));
    filter.candidates = ids->value_or("[]");
  }
  // Few candidates are looked up one by one and sorted; more are met while
  // walking the jobs in the list's order, which stops with the page. The
  // walk tests a job's id against the candidates before it reads the job
  // (the "+" keeps the id's index from driving the statement), so passing
  // a job costs a small part of reading one: the walk wins once the jobs
  // it passes for a page (the page times the jobs per candidate) cost less
  // than reading every candidate, at about the square root of the jobs.
  auto looked_up = jobs_at_least(candidates * candidates);
  if (!looked_up) return fail(std::move(looked_up.error()));
  const std::string among =
      fmt::format("{}jobs.id IN (SELECT value FROM json_each(?{}))", *looked_up ? "" : "+", parameter);
  if (retired) {
    // A candidate without a marker is tested by the list on its indexed text.
    filter.condition = fmt::format(
        "{} AND ({} OR NOT EXISTS(SELECT 1 FROM jobs_fts_indexed u WHERE u.job_id=jobs.id))", among, holds);
  } else {
    filter.condition = with_unindexed(among + " AND " + holds, filter.unindexed, lowered, parameter + 1);
    filter.reads_data = filter.unindexed;
  }
  return std::optional<TextFilter>(std::move(filter));
}

Result<bool> filter_stands(Connection& connection, const TextFilter& filter) {
  if (filter.reads_data) return false;
  auto pending = rebuild_pending(connection);
  if (!pending) return fail(std::move(pending.error()));
  if (*pending != filter.unindexed) return false;
  auto waiting = parts_waiting(connection);
  if (!waiting) return fail(std::move(waiting.error()));
  if (*waiting != filter.waiting) return false;
  auto shards = index_shards(connection);
  if (!shards) return fail(std::move(shards.error()));
  return shard_starts(*shards) == filter.shard_starts;
}

}  // namespace tovu::storage::db::search

namespace tovu::storage::db {

namespace {

constexpr std::string_view kSnapshotEventsSql =
    "SELECT data FROM events WHERE id IN (SELECT ids.value FROM jobs j, "
    "json_each(j.data,'$.event_ids') ids WHERE COALESCE(json_extract(j.data,'$.deleted'),0)=0) "
    "ORDER BY created_at DESC, id DESC";

}  // namespace

boost::asio::awaitable<Result<std::vector<domain::model::jobs::EventRecord>>>
Database::snapshot_events() const {
  // Every job's event list is read once, and each listed event is found by
  // its key; equal times keep the newest id first. The events whose mail is
  // hidden (promotions, verification-code mails) stay out, one whose
  // mail cannot be told shows the placeholder, and the codes kept for a
  // message are masked in it, as in every other view.
  auto work = [](Connection& connection) -> Result<std::vector<domain::model::jobs::EventRecord>> {
    auto events =
        json_rows(connection, kSnapshotEventsSql, &domain::model::jobs::EventRecord::from_text);
    if (!events) return fail(std::move(events.error()));
    const auto visible = queries::visibility();
    auto keeping = withheld_codes::events_keeping_codes(connection);
    if (!keeping) return fail(std::move(keeping.error()));
    std::vector<domain::model::jobs::EventRecord> shown;
    shown.reserve(events->size());
    for (auto& event : *events) {
      auto keep = visible->keep_event(connection, event);
      if (!keep) return fail(std::move(keep.error()));
      if (!*keep) continue;
      auto mixed = visible->mixed_unknown(connection, event);
      if (!mixed) return fail(std::move(mixed.error()));
      if (*mixed) {
        event.title = std::string(jobs_store::kHistoricalMailTitle);
        event.body = std::string(jobs_store::kHistoricalMailBody);
      }
      if (keeping->contains(event.id)) {
        auto codes = withheld_codes::held_by_events(connection, {event.id});
        if (!codes) return fail(std::move(codes.error()));
        withheld_codes::mask_event(event, *codes);
      }
      shown.push_back(std::move(event));
    }
    return shown;
  };
  co_return co_await call(std::move(work));
}

}  // namespace tovu::storage::db
