// One SQLite connection and its statements, with every failure as the
// display text of the error.
//
//   auto db = db::Connection::open(path, db::OpenMode::read_write_create);
//   auto statement = db::Statement::prepare(*db, "SELECT value FROM meta WHERE key=?1");
//   statement->bind_texts({"schema_version"});
//   if (auto row = statement->step(); row && *row) value = statement->text(0);
//
// Errors of the engine carry SQLite's own message; the checks of this layer
// (a wrong number of parameters, a column of the wrong type, no row) carry
// the fixed texts of the k* constants. Columns are read strictly by their
// stored type: text only from TEXT, integers only from INTEGER, bytes only
// from BLOB; a NULL where a value is required is a type error. The
// connection keeps a cache of up to 16 prepared statements for the callers
// that ask for one (`cached`). Every connection carries the SQL function
// unicode_lower(text), the full Unicode lower-case mapping of text::to_lower
// (lower() of SQLite maps ASCII only), and text_contains(text, part), a byte
// search of a text, and the FTS5 tokenizer of pair_tokenizer.h.
// The SQLite header stays in the .cpp: `sqlite3` is only named here.
#ifndef TOVU_STORAGE_DB_CONNECTION_H_
#define TOVU_STORAGE_DB_CONNECTION_H_

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <list>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/error.h"

struct sqlite3;
struct sqlite3_stmt;

namespace tovu::storage::db {

inline constexpr std::string_view kNoRows = "Query returned no rows";
// The name of the SQL function that lower-cases text as text::to_lower does.
inline constexpr std::string_view kUnicodeLower = "unicode_lower";
// The name of the SQL function text_contains(text, part): whether the bytes
// of `part` occur in `text` (1 or 0).
inline constexpr std::string_view kTextContains = "text_contains";
// The name of the SQL function strings_hold(json, part): strings_hold below
// (1 or 0).
inline constexpr std::string_view kStringsHold = "strings_hold";

// The form a text takes in the search index's rows, and a search text in
// the terms it is compared with: lowered by text::to_lower, with every
// U+0000 made a space (search_index.h says why).
std::string search_form(std::string_view text);
// Whether a string of the JSON text (a key or a value, its escapes read)
// holds `part` in its search form; also true for a text whose strings do
// not read, so that only a well-formed text is ever passed over.
bool strings_hold(std::string_view json, std::string_view part);

enum class OpenMode {
  // Read-write, create, URI file names, no SQLite-level mutex (0x8046): the
  // database thread's connection, the log copier's and the backup copy of
  // an upgrade.
  read_write_create,
  // Read only, never through a symbolic link: the recovery check.
  read_only_no_follow,
  // Read only, no SQLite-level mutex, symbolic links followed, for a
  // database file that another program owns (the Messages store): the
  // schema is not trusted (trusted_schema OFF) and defensive mode is on.
  read_only_outside,
};

class Statement;

// Whether a commit waits until the disk holds it. The connection's own
// rule is to wait. A change that a power cut may take back without harm (a
// job's step on the way to its sound, which the next pass takes again), or
// one whose caller syncs the log before it answers (Database::sync_log),
// need not: the log keeps commits in their order, so the next commit that
// waits, or a sync of the log, makes it durable too, and a crash of the
// process alone loses nothing.
enum class CommitWait { disk, none };

class Connection {
 public:
  static Result<Connection> open(const std::filesystem::path& path, OpenMode mode);

  Connection();
  Connection(Connection&& other) noexcept;
  Connection& operator=(Connection&& other) noexcept;
  ~Connection();

  sqlite3* raw() const { return handle_; }
  bool is_open() const { return handle_ != nullptr; }
  void close();

  // Runs every statement of the text, one after another.
  Result<void> execute_batch(std::string_view sql);
  Result<void> set_busy_timeout(int milliseconds);

  // Outside a transaction.
  bool is_autocommit() const;
  // The wait of the commits from now on (see CommitWait); the connection
  // opens waiting for the disk. wait_for_disk_again sets that back and
  // logs when it cannot: the commit before it stands either way.
  Result<void> set_commit_wait(CommitWait wait);
  void wait_for_disk_again();
  // Rows changed by the last INSERT, UPDATE or DELETE.
  std::int64_t changes() const;
  // Rows changed since the connection opened, by every statement and
  // trigger (FTS5's commands count theirs too), but for those of upkeep
  // that changes nothing any reader sees (the search index's merges): what
  // tells a reader of the store that it changed.
  std::int64_t total_changes() const;
  // Leaves the rows changed since the reading `before` of total_changes
  // out of it: the upkeep's.
  void leave_changes_uncounted(std::int64_t before);
  // The engine's message for its last failure.
  std::string last_error() const;

  // A prepared statement from the connection's cache (prepared on first
  // use); it goes back to the cache, reset, when the handle is dropped.
  class Cached;
  Result<Cached> cached(std::string_view sql);

  // From now on no commit copies the write-ahead log back into the
  // database file (the engine's own rule does at 1,000 pages): the owner
  // calls `checkpoint` when it suits it, guided by `log_pages`.
  void defer_checkpoints();
  // The log's length in pages after the last commit (0 until one commits
  // after `defer_checkpoints`, and again after each `checkpoint` or
  // `forget_log_pages`).
  int log_pages() const { return log_ ? log_->pages : 0; }
  // Counts the log's pages from 0 again, as `checkpoint` does: for an
  // owner whose copies run on another connection (log_copier.h), once it
  // asked for one.
  void forget_log_pages() {
    if (log_) log_->pages = 0;
  }
  // The commits the log took since `defer_checkpoints` (each one that
  // succeeded, and only those).
  std::uint64_t commits() const { return log_ ? log_->commits : 0; }
  // Copies into the database file what no reader still needs of the log,
  // without waiting for any reader; the log starts again from its
  // beginning at the next commit once all of it was copied.
  Result<void> checkpoint();

 private:
  struct CacheEntry;
  friend class Cached;
  sqlite3* handle_ = nullptr;
  std::unique_ptr<std::list<CacheEntry>> cache_;
  struct LogState {
    int pages = 0;
    std::uint64_t commits = 0;
  };
  std::unique_ptr<LogState> log_;  // set by the log hook of defer_checkpoints
  std::int64_t uncounted_changes_ = 0;
};

class Statement {
 public:
  static Result<Statement> prepare(Connection& connection, std::string_view sql);

  Statement() = default;
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;
  ~Statement();

  int parameter_count() const;
  Result<void> bind_text(int index, std::string_view value);  // from 1
  Result<void> bind_int(int index, std::int64_t value);
  Result<void> bind_null(int index);
  Result<void> bind_optional_text(int index, const std::optional<std::string>& value);
  Result<void> bind_blob(int index, std::span<const std::uint8_t> bytes);
  // Binds every value as text, in order; a count that differs from the
  // statement's parameters fails with the wrong-number message.
  Result<void> bind_texts(std::initializer_list<std::string_view> values);
  // Fails unless the statement has exactly `count` parameters.
  Result<void> expect_parameters(int count) const;

  // True while a row is ready, false when the statement is done.
  Result<bool> step();
  // Steps to the end, ignoring rows.
  Result<void> run();
  void reset();

  bool is_null(int column) const;
  Result<std::string> text(int column) const;
  Result<std::optional<std::string>> optional_text(int column) const;
  Result<std::int64_t> integer(int column) const;
  Result<std::optional<std::int64_t>> optional_integer(int column) const;
  Result<std::uint32_t> u32(int column) const;
  Result<std::uint64_t> u64(int column) const;  // a non-negative integer
  Result<bool> boolean(int column) const;  // an integer: 0 is false
  Result<std::vector<std::uint8_t>> blob(int column) const;  // only from BLOB

  sqlite3_stmt* raw() const { return handle_; }

 private:
  friend class Connection;
  Statement(sqlite3_stmt* handle, sqlite3* connection) : handle_(handle), connection_(connection) {}
  Result<void> check_bind(int rc);

  sqlite3_stmt* handle_ = nullptr;
  sqlite3* connection_ = nullptr;
};

class Connection::Cached {
 public:
  Cached(Cached&& other) noexcept;
  Cached& operator=(Cached&&) = delete;
  ~Cached();
  Statement& operator*() { return statement_; }
  Statement* operator->() { return &statement_; }

 private:
  friend class Connection;
  Cached(std::list<CacheEntry>* cache, std::string sql, Statement statement)
      : cache_(cache), sql_(std::move(sql)), statement_(std::move(statement)) {}
  std::list<CacheEntry>* cache_;
  std::string sql_;
  Statement statement_;
};

// A statement parameter of any type: NULL, an integer or a text.
using Param = std::variant<std::nullptr_t, std::int64_t, std::string_view>;
// An optional integer as a parameter, absent as NULL.
inline Param nullable(const std::optional<std::int64_t>& value) {
  return value ? Param(*value) : Param(nullptr);
}
inline Param nullable(const std::optional<std::string>& value) {
  return value ? Param(std::string_view(*value)) : Param(nullptr);
}

// Prepares the statement and binds the parameters in order; a count that
// differs from the statement's parameters fails with the wrong-number
// message.
Result<Statement> prepare_bound(Connection& connection, std::string_view sql,
                                std::initializer_list<Param> params);
// Binds the parameters in order (a reset statement, or a fresh one), with
// the wrong-number message for a count that differs.
Result<void> bind_params(Statement& statement, std::initializer_list<Param> params);
// Runs one statement with parameters of any type to its end.
Result<void> execute_bound(Connection& connection, std::string_view sql,
                           std::initializer_list<Param> params);
// `execute_bound`, `query_text` and `query_nullable_text` through the
// connection's statement cache, for the statements that every job write
// runs (a statement on `jobs` compiles its many triggers when prepared).
Result<void> execute_cached(Connection& connection, std::string_view sql,
                            std::initializer_list<Param> params);
Result<std::optional<std::string>> query_text_cached(Connection& connection, std::string_view sql,
                                                     std::initializer_list<Param> params);
Result<std::optional<std::string>> query_nullable_text_cached(Connection& connection, std::string_view sql,
                                                              std::initializer_list<Param> params);
// The first row's column 0, or no value when there is no row or it is NULL.
Result<std::optional<std::string>> query_nullable_text(Connection& connection, std::string_view sql,
                                                       std::initializer_list<Param> params);
Result<std::optional<std::int64_t>> query_nullable_integer(Connection& connection,
                                                           std::string_view sql,
                                                           std::initializer_list<Param> params);

// Runs one statement with text parameters to its end.
Result<void> execute(Connection& connection, std::string_view sql,
                     std::initializer_list<std::string_view> params = {});
// The number of rows the statement changed.
Result<std::int64_t> execute_changes(Connection& connection, std::string_view sql,
                                     std::initializer_list<std::string_view> params = {});

// Single-row readers: the first row's column 0 (text parameters), or no
// value when there is no row.
Result<std::optional<std::string>> query_text(Connection& connection, std::string_view sql,
                                              std::initializer_list<std::string_view> params = {});
Result<std::optional<bool>> query_bool(Connection& connection, std::string_view sql,
                                       std::initializer_list<std::string_view> params = {});

// The `name` column (column 1) of every row of a table pragma
// ("PRAGMA table_info(t)", "PRAGMA table_xinfo(t)").
Result<std::set<std::string>> column_names(Connection& connection, std::string_view pragma_sql);

// Whether a table of that name exists.
Result<bool> table_exists(Connection& connection, std::string_view table);
// The same, answered from the schema the connection has loaded, with no
// statement run: for checks that every job write makes.
bool loaded_table_exists(Connection& connection, const char* table);

// Runs `work` inside "BEGIN DEFERRED" ... "COMMIT". When the work or the
// commit fails, rolls back if the connection is still inside the
// transaction (an error of the rollback is ignored) and answers the failure.
template <class F>
auto transaction(Connection& connection, F&& work) -> decltype(work()) {
  if (auto begun = connection.execute_batch("BEGIN DEFERRED"); !begun) {
    return std::unexpected(std::move(begun.error()));
  }
  auto outcome = work();
  if (outcome) {
    if (auto committed = connection.execute_batch("COMMIT"); !committed) {
      outcome = std::unexpected(std::move(committed.error()));
    }
  }
  if (!connection.is_autocommit()) (void)connection.execute_batch("ROLLBACK");
  return outcome;
}

// `transaction` with the commit's wait chosen.
template <class F>
auto transaction(Connection& connection, CommitWait wait, F&& work) -> decltype(work()) {
  if (wait == CommitWait::disk) return transaction(connection, std::forward<F>(work));
  if (auto lighter = connection.set_commit_wait(CommitWait::none); !lighter) {
    return std::unexpected(std::move(lighter.error()));
  }
  auto outcome = transaction(connection, std::forward<F>(work));
  connection.wait_for_disk_again();
  return outcome;
}

// `transaction` for a work that may refuse after writes it must keep: the
// work answers Result<Result<T>>. An outer failure rolls back; otherwise
// the transaction commits and the inner answer (a result, or a refusal
// whose writes stay) is the call's, unless the commit fails.
template <class Outcome>
auto kept(Outcome outcome) -> typename Outcome::value_type {
  if (!outcome) return std::unexpected(std::move(outcome.error()));
  return std::move(*outcome);
}

template <class F>
auto transaction_keeping(Connection& connection, F&& work) -> typename decltype(work())::value_type {
  return kept(transaction(connection, std::forward<F>(work)));
}

}  // namespace tovu::storage::db

#endif  // TOVU_STORAGE_DB_CONNECTION_H_
