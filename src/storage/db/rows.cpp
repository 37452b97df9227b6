/*
 * Reads stored texts and message records on the caller's connection; a lookup by key yields at
 * most one text, and a list read that fails yields nothing it had gathered.
 */
#include "storage/db/rows.h"

namespace tovu::storage::db {

Result<std::optional<std::string>> meta_row(Connection& connection, std::string_view key) {
  return query_text_cached(connection, "SELECT value FROM meta WHERE key=?1", {key});
}

Result<std::vector<std::string>> text_rows(Statement& statement) {
  // The result type is spelled out because decoded_rows takes the element type from its
  // value_type. The text is copied since the view lasts for one row only.
  return decoded_rows(statement, [](std::string_view text) -> Result<std::string> {
    return std::string(text);
  });
}

Result<std::optional<std::string>> query_job(Connection& connection, std::string_view id) {
  return query_text_cached(connection, "SELECT data FROM jobs WHERE id=?1", {id});
}

Result<std::vector<std::string>> open_job_texts(Connection& connection,
                                                std::string_view source_id) {
  // Statuses are excluded, not listed, so a job in any other status counts as open; a new final
  // status has to be added here.
  auto statement = Statement::prepare(
      connection,
      "SELECT data FROM jobs WHERE source_id=?1 AND status NOT IN "
      "('completed','cancelled','skipped','expired')");
  if (!statement) return fail(std::move(statement.error()));
  if (auto bound = statement->bind_texts({source_id}); !bound) return fail(std::move(bound.error()));
  return text_rows(*statement);
}

Result<std::vector<MessageRow>> message_rows(Connection& connection, std::int64_t after_rowid) {
  // Pages by key: if the last row had rowid 9, the next call passes 9 and gets rows from 10 on. A
  // full page of 100 may have more behind it.
  auto statement = Statement::prepare(
      connection,
      "SELECT ROWID,guid,service,date,is_from_me FROM message WHERE ROWID>?1 ORDER BY ROWID LIMIT "
      "100");
  if (!statement) return fail(std::move(statement.error()));
  if (auto bound = statement->bind_int(1, after_rowid); !bound) return fail(std::move(bound.error()));
  std::vector<MessageRow> rows;
  for (;;) {
    auto row = statement->step();
    if (!row) return fail(std::move(row.error()));
    if (!*row) return rows;
    MessageRow out;
    auto rowid = statement->integer(0);
    if (!rowid) return fail(std::move(rowid.error()));
    out.rowid = *rowid;
    // Columns go by their place in the SELECT. Those after ROWID may be NULL, which stays distinct
    // from 0 or an empty text.
    auto guid = statement->optional_text(1);
    if (!guid) return fail(std::move(guid.error()));
    out.guid = std::move(*guid);
    auto service = statement->optional_text(2);
    if (!service) return fail(std::move(service.error()));
    out.service = std::move(*service);
    auto date = statement->optional_integer(3);
    if (!date) return fail(std::move(date.error()));
    out.date = *date;
    auto from_me = statement->optional_integer(4);
    if (!from_me) return fail(std::move(from_me.error()));
    out.is_from_me = *from_me;
    rows.push_back(std::move(out));
  }
}

}  // namespace tovu::storage::db
