#include "storage/db/search.h"

#include <array>
#include <utility>

#include "base/text/unicode.h"
#include "base/text/utf8.h"
#include "storage/db/connection.h"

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
  if (auto tables = connection.execute_batch(
          "CREATE VIRTUAL TABLE IF NOT EXISTS jobs_fts USING fts5(job_id UNINDEXED, content, "
          "tokenize='trigram');"
          "CREATE TABLE IF NOT EXISTS jobs_fts_indexed(job_id TEXT PRIMARY KEY);");
      !tables) {
    return tables;
  }
  return {};
}

Result<void> prune_orphans(Connection& connection) {
  if (auto rows = connection.execute_batch(
          "DELETE FROM jobs_fts WHERE job_id NOT IN (SELECT id FROM jobs WHERE "
          "COALESCE(json_extract(data,'$.deleted'),0)=0)");
      !rows) {
    return rows;
  }
  return connection.execute_batch(
      "DELETE FROM jobs_fts_indexed WHERE job_id NOT IN (SELECT id FROM jobs WHERE "
      "COALESCE(json_extract(data,'$.deleted'),0)=0)");
}

std::optional<std::string> fts_trigram_query(std::string_view text) {
  const std::string_view trimmed = text::trim(text);
  if (text::scalar_count(trimmed) < 3) return std::nullopt;
  std::string phrase = "\"";
  for (char c : trimmed) {
    if (c == '"') phrase.push_back('"');
    phrase.push_back(c);
  }
  phrase.push_back('"');
  return phrase;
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

}  // namespace tovu::storage::db::search
