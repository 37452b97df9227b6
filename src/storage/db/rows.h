// The row readers of the storage calls: small readers that run on the
// database thread with the call's connection, inside its frame and
// transaction, and never open a transaction of their own.
//
//   auto runs = db::json_rows(connection, "SELECT data FROM automation_runs",
//                             &AutomationRun::from_json);
//
// `json_rows` decodes column 0 of every row of a statement without
// parameters into a record; the first SQL, column or decoding error fails
// the whole read (no partial list). The single-row readers answer no value
// when there is no row; callers that need a row pass kNoRows on.
#ifndef TOVU_STORAGE_DB_ROWS_H_
#define TOVU_STORAGE_DB_ROWS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/error.h"
#include "storage/db/connection.h"

namespace tovu::storage::db {

// Column 0 of every row the prepared (and bound) statement still gives,
// each turned into a record by `decode`: Result<R>(std::string_view). The
// first column or decoding error fails the whole read.
template <class Decode>
auto decoded_rows(Statement& statement, Decode decode)
    -> Result<std::vector<typename std::invoke_result_t<Decode&, std::string_view>::value_type>> {
  using R = typename std::invoke_result_t<Decode&, std::string_view>::value_type;
  std::vector<R> records;
  for (;;) {
    auto row = statement.step();
    if (!row) return fail(std::move(row.error()));
    if (!*row) return records;
    auto text = statement.text(0);
    if (!text) return fail(std::move(text.error()));
    auto record = decode(std::string_view(*text));
    if (!record) return fail(std::move(record.error()));
    records.push_back(std::move(*record));
  }
}

// Column 0 of every row the statement still gives, as text.
Result<std::vector<std::string>> text_rows(Statement& statement);

// `decoded_rows` of a statement without parameters.
template <class Decode>
auto json_rows(Connection& connection, std::string_view sql, Decode decode) {
  using Rows = decltype(decoded_rows(std::declval<Statement&>(), decode));
  auto statement = Statement::prepare(connection, sql);
  if (!statement) return Rows(fail(std::move(statement.error())));
  if (auto none = statement->expect_parameters(0); !none) return Rows(fail(std::move(none.error())));
  return decoded_rows(*statement, std::move(decode));
}

// "SELECT value FROM meta WHERE key=?1".
Result<std::optional<std::string>> meta_row(Connection& connection, std::string_view key);

// "SELECT data FROM jobs WHERE id=?1": the job's JSON text.
Result<std::optional<std::string>> query_job(Connection& connection, std::string_view id);

// The data texts of a source's jobs that are not final (completed,
// cancelled, skipped or expired), in row order.
Result<std::vector<std::string>> open_job_texts(Connection& connection, std::string_view source_id);

// One row of the Messages database's `message` table.
struct MessageRow {
  std::int64_t rowid = 0;
  std::optional<std::string> guid;
  std::optional<std::string> service;
  std::optional<std::int64_t> date;
  std::optional<std::int64_t> is_from_me;
};

// Up to 100 rows after `after_rowid`, in ROWID order.
Result<std::vector<MessageRow>> message_rows(Connection& connection, std::int64_t after_rowid);

}  // namespace tovu::storage::db

#endif  // TOVU_STORAGE_DB_ROWS_H_
