/*
 * Wraps the SQLite C API in owning types whose operations answer with a Result. Connection::open
 * sets the engine options, opens the file and registers the SQL functions. Statement::prepare
 * compiles one statement, the bind functions fill its parameters, step or run drives it, and the
 * typed readers refuse a column of another type. The free helpers chain these steps for a single
 * use; their cached variants borrow a statement from the connection's list, and the Cached handle
 * gives it back when it dies. Reported engine failures pass through engine_failure, which attaches
 * the store fault; failures found here carry a message only.
 */
#include "storage/db/connection.h"

#include <sqlite3.h>

#include <fmt/format.h>

#include <string.h>

#include <algorithm>
#include <limits>
#include <new>
#include <string>

#include "base/json/cursor.h"
#include "base/log.h"
#include "base/text/unicode.h"
#include "storage/db/pair_tokenizer.h"
#include "storage/db/store_health.h"

namespace tovu::storage::db {

namespace {

// Bounds the idle statements of one connection. Connection::cached searches them one after
// another, so a much larger number would slow each lookup.
constexpr std::size_t kCacheCapacity = 32;

// A statement inside a transaction keeps the pages it changes in its own
// journal, so that it alone can be undone. SQLite moves that journal to a
// temporary file once it passes 64 KiB and keeps the file for the rest of
// the transaction, so that every later statement of a long transaction
// writes each page it changes to the file. Up to this size it stays in
// memory (and is emptied after each statement). No more than 120 KiB: the
// journal's memory is written out in blocks of this size when it moves to
// the file, and this SQLite (3.40) writes at most 128 KiB to a file at
// once, so that a larger block fails the statement as "database or disk
// is full".
constexpr int kStatementJournalInMemory = 120 << 10;

// Set once, before the first connection starts SQLite (afterwards SQLite
// refuses the setting and keeps its default).
void configure_sqlite() {
  // A function-local static is initialized once for the process, even when several threads open
  // their first connection together.
  static const int configured = sqlite3_config(SQLITE_CONFIG_STMTJRNL_SPILL, kStatementJournalInMemory);
  (void)configured;
}

const char* type_name(int type) {
  switch (type) {
    case SQLITE_INTEGER:
      return "Integer";
    case SQLITE_FLOAT:
      return "Real";
    case SQLITE_TEXT:
      return "Text";
    case SQLITE_BLOB:
      return "Blob";
    default:
      return "Null";
  }
}

std::string column_name(sqlite3_stmt* statement, int column) {
  // The engine gives NULL when it runs out of memory, and a std::string must not be built from
  // that.
  const char* name = sqlite3_column_name(statement, column);
  return name ? name : "";
}

// Meant to be called before the column is read in another form: after a conversion SQLite no
// longer defines the type it reports.
std::unexpected<Error> type_error(sqlite3_stmt* statement, int column) {
  return fail(fmt::format("Invalid column type {} at index: {}, name: {}",
                          type_name(sqlite3_column_type(statement, column)), column,
                          column_name(statement, column)));
}

// The errno of the store's last failed system call, as its files keep it:
// the write-ahead log's, where commits write, else the database file's (0
// when neither has one). The engine's own sqlite3_system_errno reads errno
// only on some of its paths, and later than the failed call.
int last_file_errno(sqlite3* connection) {
  int error = 0;
  sqlite3_file* log = nullptr;
  // The log's error counts only if each step succeeds: the journal pointer is found, the file is
  // open (pMethods is null for one that is not) and its errno is not 0. Otherwise the database
  // file is asked.
  if (sqlite3_file_control(connection, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) == SQLITE_OK && log &&
      log->pMethods && log->pMethods->xFileControl(log, SQLITE_FCNTL_LAST_ERRNO, &error) == SQLITE_OK && error != 0) {
    return error;
  }
  if (sqlite3_file_control(connection, "main", SQLITE_FCNTL_LAST_ERRNO, &error) != SQLITE_OK) return 0;
  return error;
}

// The store's fault behind an engine failure; none for a failure of the
// statement or its caller (a constraint, a type, misuse, a busy lock).
StoreFault engine_fault(sqlite3* connection, int rc) {
  // The low byte of a result code is its primary code. SQLITE_IOERR_WRITE is 778, which is 10 + 3
  // * 256, and 778 & 0xff gives 10, SQLITE_IOERR.
  switch (rc & 0xff) {
    case SQLITE_FULL:
      return StoreFault::no_space;
    case SQLITE_READONLY:
      return StoreFault::read_only;
    case SQLITE_IOERR:
      // An I/O error has many causes, so here errno decides the fault; without a connection there
      // is none to read and 0 is passed.
      return store_health::fault_of_errno(connection ? last_file_errno(connection) : 0);
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return StoreFault::damaged;
    case SQLITE_CANTOPEN:
      return StoreFault::cannot_open;
    default:
      return StoreFault::none;
  }
}

std::unexpected<Error> engine_failure(std::string message, sqlite3* connection, int rc) {
  Error error(std::move(message));
  error.store_fault = engine_fault(connection, rc);
  return std::unexpected(std::move(error));
}

std::unexpected<Error> engine_error(sqlite3* connection, int rc) {
  const char* message = connection ? sqlite3_errmsg(connection) : nullptr;
  // After a misuse the connection's message may belong to an earlier call, so the general text of
  // the code is taken instead. The same text serves when there is no connection.
  if (!message || rc == SQLITE_MISUSE) message = sqlite3_errstr(rc);
  // The message is copied into a std::string before engine_fault makes further calls on the
  // connection, since those may replace the engine's buffer.
  return engine_failure(message ? message : "unknown SQLite error", connection, rc);
}

// unicode_lower(text): the full Unicode lower-case mapping of the text, the
// one the search pattern is lowered with (SQLite's own lower() maps ASCII
// only). NULL stays NULL; other values are taken in their text form.
void unicode_lower(sqlite3_context* context, int, sqlite3_value** arguments) {
  if (sqlite3_value_type(arguments[0]) == SQLITE_NULL) {
    sqlite3_result_null(context);
    return;
  }
  // The text is asked for before its size: sqlite3_value_text converts the value to UTF-8, and
  // sqlite3_value_bytes then counts the converted bytes. A number 12 thus arrives as the two bytes
  // "12".
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(arguments[0]));
  if (!bytes) {
    sqlite3_result_error_nomem(context);
    return;
  }
  const auto size = static_cast<std::size_t>(sqlite3_value_bytes(arguments[0]));
  // An exception must not travel through SQLite's C frames, so a failed allocation becomes the
  // function's error result.
  try {
    const std::string lowered = text::to_lower(std::string_view(bytes, size));
    // SQLITE_TRANSIENT makes the engine copy the bytes, which is needed because `lowered` is gone
    // at the end of this block.
    sqlite3_result_text64(context, lowered.data(), lowered.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  } catch (const std::bad_alloc&) {
    sqlite3_result_error_nomem(context);
  }
}

// strings_hold(json, part): strings_hold below; NULL when either is NULL.
void strings_hold_of(sqlite3_context* context, int, sqlite3_value** arguments) {
  if (sqlite3_value_type(arguments[0]) == SQLITE_NULL || sqlite3_value_type(arguments[1]) == SQLITE_NULL) {
    sqlite3_result_null(context);
    return;
  }
  const auto* json = reinterpret_cast<const char*>(sqlite3_value_text(arguments[0]));
  const auto json_size = static_cast<std::size_t>(sqlite3_value_bytes(arguments[0]));
  const auto* part = reinterpret_cast<const char*>(sqlite3_value_text(arguments[1]));
  const auto part_size = static_cast<std::size_t>(sqlite3_value_bytes(arguments[1]));
  // A null pointer passes as empty text when the size is 0; with a size above 0 it is reported as
  // a failed allocation.
  if ((!json && json_size > 0) || (!part && part_size > 0)) {
    sqlite3_result_error_nomem(context);
    return;
  }
  try {
    const bool held = strings_hold(std::string_view(json ? json : "", json_size),
                                   std::string_view(part ? part : "", part_size));
    sqlite3_result_int(context, held ? 1 : 0);
  } catch (const std::bad_alloc&) {
    sqlite3_result_error_nomem(context);
  }
}

// text_contains(text, part): 1 when the bytes of `part` occur in those of
// `text` (an empty part occurs everywhere), else 0; NULL when either is
// NULL. The byte search of the C library, many times faster than instr()
// over long texts.
void text_contains(sqlite3_context* context, int, sqlite3_value** arguments) {
  if (sqlite3_value_type(arguments[0]) == SQLITE_NULL ||
      sqlite3_value_type(arguments[1]) == SQLITE_NULL) {
    sqlite3_result_null(context);
    return;
  }
  const void* text = sqlite3_value_text(arguments[0]);
  const auto text_size = static_cast<std::size_t>(sqlite3_value_bytes(arguments[0]));
  const void* part = sqlite3_value_text(arguments[1]);
  const auto part_size = static_cast<std::size_t>(sqlite3_value_bytes(arguments[1]));
  if ((!text && text_size > 0) || (!part && part_size > 0)) {
    sqlite3_result_error_nomem(context);
    return;
  }
  // An empty part is answered before memmem is called, so no null pointer reaches it. A null text
  // has size 0 and cannot hold a part that is not empty. The bytes are compared as they are,
  // without folding case.
  const bool found = part_size == 0 || (text && ::memmem(text, text_size, part, part_size));
  sqlite3_result_int(context, found ? 1 : 0);
}

// The SQL functions and the tokenizer of this system, on every connection
// it opens.
int register_functions(sqlite3* handle) {
  // SQLITE_DETERMINISTIC promises the same result for the same arguments, so the engine may reuse
  // one. SQLITE_INNOCUOUS keeps the functions callable from views and triggers where the schema is
  // not trusted, which is how read_only_outside opens a file.
  constexpr int kFlags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
  // The name is passed as a C string, so these name constants must be NUL-terminated.
  int rc = sqlite3_create_function_v2(handle, kUnicodeLower.data(), 1, kFlags, nullptr,
                                      &unicode_lower, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return rc;
  rc = sqlite3_create_function_v2(handle, kTextContains.data(), 2, kFlags, nullptr, &text_contains,
                                  nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return rc;
  rc = sqlite3_create_function_v2(handle, kStringsHold.data(), 2, kFlags, nullptr, &strings_hold_of, nullptr,
                                  nullptr, nullptr);
  if (rc != SQLITE_OK) return rc;
  return register_pair_tokenizer(handle);
}

}  // namespace

std::string search_form(std::string_view text) {
  std::string form = text::to_lower(text);
  // strings_hold makes the same replacement of NUL by a space in its fast pass; the two have to
  // stay alike, or its answer would depend on which pass a string took.
  std::replace(form.begin(), form.end(), '\0', ' ');
  return form;
}

// Looks for `part` in the lowered form of each string of the JSON text, member names included.
// `part` itself is not lowered, so it has to come in search form. In {"Name":"Ada"} the part "ada"
// misses "name" and is found in "ada". JSON that cannot be read answers true, so a filter built on
// this keeps such a text. An empty part is found in any string, but a text without strings still
// answers false.
bool strings_hold(std::string_view json, std::string_view part) {
  const bool ascii_part =
      std::all_of(part.begin(), part.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  // The two special letters checked below lower into "i" and "k", so a part without either letter
  // cannot gain a match from them.
  const bool lowers_into_ascii = part.find_first_of("ik") != std::string_view::npos;
  std::string form;
  std::string scratch;
  json::Cursor cursor(json);
  // Outside its strings a JSON text holds no quote: each one found there
  // opens a string, which ends at the next quote that no backslash escapes.
  for (std::size_t at = json.find('"'); at != std::string_view::npos;) {
    // This may be an escaped quote. If so, its backslash lies inside the piece, and the test below
    // hands the string to the lexer, which finds the real end.
    const std::size_t quote = json.find('"', at + 1);
    if (quote == std::string_view::npos) return true;
    std::string_view piece = json.substr(at + 1, quote - at - 1);
    std::size_t next = quote + 1;
    if (piece.find('\\') != std::string_view::npos) {
      // Escapes are read by the lexer.
      cursor.rewind(at);
      // The view that comes back may point into `scratch`, so `piece` is good only until the next
      // string is parsed.
      auto read = cursor.parse_string_view(scratch);
      if (!read) return true;
      piece = *read;
      // The lexer's position replaces the quote found above, which may have been an escaped one in
      // the middle of the string.
      next = cursor.index();
    }
    // ASCII lowered in one pass, the other bytes kept: that holds an
    // ASCII part wherever the search form does, but where a letter lowers
    // into ASCII ("İ" into "i" and a dot, the Kelvin sign into "k"); any
    // other text through search_form.
    form.resize(piece.size());
    // Collects the bits of all bytes, so that one comparison after the loop tells whether any byte
    // was 0x80 or above.
    unsigned char wide = 0;
    for (std::size_t i = 0; i < piece.size(); ++i) {
      const auto c = static_cast<unsigned char>(piece[i]);
      wide |= c;
      // 'a' - 'A' is 32, so 'B' (66) becomes 'b' (98). Bytes from 0x80 up stay as they are, which
      // keeps the length equal to that of the piece.
      form[i] = static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : (c == 0 ? ' ' : c));
    }
    constexpr std::string_view kDottedCapitalI = "\u0130";
    constexpr std::string_view kKelvinSign = "\u212A";
    // For the piece "ÄB" and the part "b" the piece is wide, but the part is ASCII without "i" or
    // "k", so the fast form "Äb" is enough. For the part "ä" the full lowering is needed, since
    // the fast pass left "Ä" alone.
    if (wide >= 0x80 && (!ascii_part || (lowers_into_ascii && (piece.find(kDottedCapitalI) != std::string_view::npos ||
                                                              piece.find(kKelvinSign) != std::string_view::npos)))) {
      form = search_form(piece);
    }
    if (::memmem(form.data(), form.size(), part.data(), part.size())) return true;
    // The search goes on behind the closing quote; otherwise that quote would be taken for the
    // start of another string.
    at = json.find('"', next);
  }
  return false;
}

// An idle statement, already reset and unbound, kept under the exact SQL text it was prepared
// from. Erasing an entry finalizes its statement.
struct Connection::CacheEntry {
  std::string sql;
  Statement statement;
};

Result<Connection> Connection::open(const std::filesystem::path& path, OpenMode mode) {
  const std::string& name = path.native();
  // SQLite takes the path as a C string and would open the name cut off at the NUL, which is a
  // different file.
  if (name.find('\0') != std::string::npos) return fail("path contains a NUL byte");
  int flags = 0;
  switch (mode) {
    case OpenMode::read_write_create:
      // With SQLITE_OPEN_NOMUTEX the engine does not lock the connection, so callers must not use
      // it from two threads at once. SQLITE_OPEN_URI lets a name that begins with "file:" be read
      // as a URI.
      flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
      break;
    case OpenMode::read_only_no_follow:
      // SQLITE_OPEN_NOFOLLOW makes the open fail when the path contains a symbolic link.
      flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW;
      break;
    case OpenMode::read_only_outside:
      flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX;
      break;
  }
  configure_sqlite();
  sqlite3* handle = nullptr;
  const int rc = sqlite3_open_v2(name.c_str(), &handle, flags, nullptr);
  if (rc != SQLITE_OK) {
    // A failed open usually still yields a handle. Its message has to be read before the close,
    // and the close is needed to free it; closing a null handle does nothing.
    auto error = engine_error(handle, rc);
    sqlite3_close_v2(handle);
    return error;
  }
  // Later calls on this handle answer with primary result codes only.
  sqlite3_extended_result_codes(handle, 0);
  if (mode == OpenMode::read_only_outside) {
    // A file from elsewhere: its views and triggers call no function with
    // side effects, and no statement may corrupt it by design.
    int rc_config = sqlite3_db_config(handle, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    if (rc_config == SQLITE_OK) rc_config = sqlite3_db_config(handle, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    if (rc_config != SQLITE_OK) {
      auto error = engine_error(handle, rc_config);
      sqlite3_close_v2(handle);
      return error;
    }
  }
  if (const int registered = register_functions(handle); registered != SQLITE_OK) {
    auto error = engine_error(handle, registered);
    sqlite3_close_v2(handle);
    return error;
  }
  // From here the Connection owns the handle and its destructor closes it; the failure returns
  // above have to close it themselves.
  Connection connection;
  connection.handle_ = handle;
  // The list lives on the heap so that its address survives a move of the Connection: a Cached
  // handle keeps a pointer to it. Such a handle must be gone before the Connection is.
  connection.cache_ = std::make_unique<std::list<CacheEntry>>();
  return connection;
}

Connection::Connection() = default;

// The source is left without a handle, so its destructor closes nothing and the engine handle
// keeps one owner.
Connection::Connection(Connection&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)),
      cache_(std::move(other.cache_)),
      log_(std::move(other.log_)),
      uncounted_changes_(std::exchange(other.uncounted_changes_, 0)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
  if (this != &other) {
    // The old handle and the statements cached for it are released before the new ones are taken
    // over.
    close();
    handle_ = std::exchange(other.handle_, nullptr);
    cache_ = std::move(other.cache_);
    log_ = std::move(other.log_);
    uncounted_changes_ = std::exchange(other.uncounted_changes_, 0);
  }
  return *this;
}

Connection::~Connection() { close(); }

void Connection::close() {
  if (cache_) cache_->clear();  // finalizes the cached statements first
  // If a Statement outside the cache is still alive, sqlite3_close_v2 does not fail as busy; the
  // engine keeps the handle until that statement is finalized.
  if (handle_) sqlite3_close_v2(handle_);
  handle_ = nullptr;
}

void Connection::defer_checkpoints() {
  // The hook below stores the raw address of this state. It is allocated separately, so it stays
  // put when the Connection is moved, and a second call reuses it and keeps its counts.
  if (!log_) log_ = std::make_unique<LogState>();
  // A log hook of its own replaces the engine's automatic checkpoint; the
  // engine calls it after each commit that reached the log.
  sqlite3_wal_hook(
      handle_,
      [](void* state, sqlite3*, const char*, int count) {
        auto* log = static_cast<LogState*>(state);
        // The engine passes the size of the whole log in pages, not the share of this commit, so
        // the value is assigned and not added.
        log->pages = count;
        ++log->commits;
        return SQLITE_OK;
      },
      log_.get());
}

Result<void> Connection::checkpoint() {
  int logged = 0;
  int copied = 0;
  // A passive checkpoint copies what it can without waiting for readers or writers, so success
  // does not mean that the whole log was copied.
  const int rc = sqlite3_wal_checkpoint_v2(handle_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logged, &copied);
  // Cleared before the result is looked at, so a failed checkpoint clears it too; the next commit
  // sets it to the log's real size again.
  if (log_) log_->pages = 0;
  if (rc != SQLITE_OK) return engine_failure(sqlite3_errmsg(handle_), handle_, rc);
  return {};
}

// Runs the statements of the text in turn and drops their rows. A failure stops the rest; without
// an open transaction the statements before it remain done.
Result<void> Connection::execute_batch(std::string_view sql) {
  // sqlite3_exec needs a terminating NUL, which a string_view does not promise.
  const std::string text(sql);
  char* message = nullptr;
  const int rc = sqlite3_exec(handle_, text.c_str(), nullptr, nullptr, &message);
  if (rc != SQLITE_OK) {
    // The message belongs to the engine, so it is copied before sqlite3_free releases it.
    std::string error = message ? message : sqlite3_errstr(rc);
    sqlite3_free(message);
    return engine_failure(std::move(error), handle_, rc);
  }
  return {};
}

Result<void> Connection::set_busy_timeout(int milliseconds) {
  const int rc = sqlite3_busy_timeout(handle_, milliseconds);
  if (rc != SQLITE_OK) return engine_error(handle_, rc);
  return {};
}

// A closed or moved-from connection counts as having no transaction open.
bool Connection::is_autocommit() const { return handle_ == nullptr || sqlite3_get_autocommit(handle_) != 0; }

// FULL is the engine's own level, which syncs the log at every commit;
// NORMAL syncs it only before the log is copied back.
Result<void> Connection::set_commit_wait(CommitWait wait) {
  return execute_batch(wait == CommitWait::disk ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
}

// Returns nothing, so a failure to set the level back shows only in the log.
void Connection::wait_for_disk_again() {
  if (auto back = set_commit_wait(CommitWait::disk); !back) log::error("STORAGE_COMMIT_WAIT_UNSET; detail=redacted");
}

std::int64_t Connection::changes() const { return sqlite3_changes64(handle_); }

std::int64_t Connection::total_changes() const { return sqlite3_total_changes64(handle_) - uncounted_changes_; }

// `before` is what total_changes() answered at the start of the stretch to leave out. With before
// = 100 and 30 rows changed since, total_changes() gives 130, 30 is added to the uncounted ones,
// and total_changes() answers 100 again.
void Connection::leave_changes_uncounted(std::int64_t before) { uncounted_changes_ += total_changes() - before; }

std::string Connection::last_error() const { return sqlite3_errmsg(handle_); }

Result<Connection::Cached> Connection::cached(std::string_view sql) {
  for (auto it = cache_->begin(); it != cache_->end(); ++it) {
    if (it->sql == sql) {
      // The statement is moved out of the list and not shared, so asking for the same text while
      // it is in use prepares a second one instead of disturbing the first. The match is on the
      // exact text, spaces included.
      Cached cached(cache_.get(), std::move(it->sql), std::move(it->statement));
      cache_->erase(it);
      return cached;
    }
  }
  auto statement = Statement::prepare(*this, sql);
  if (!statement) return fail(std::move(statement.error()));
  return Cached(cache_.get(), std::string(sql), std::move(*statement));
}

Connection::Cached::Cached(Cached&& other) noexcept
    : cache_(std::exchange(other.cache_, nullptr)),
      sql_(std::move(other.sql_)),
      statement_(std::move(other.statement_)) {}

Connection::Cached::~Cached() {
  // A moved-from handle has no list any more and gives nothing back.
  if (!cache_ || !statement_.raw()) return;
  // A statement that is not reset can hold its read of the database open, and old bindings would
  // reach the next user, so both are cleared before it is parked.
  statement_.reset();
  cache_->push_front(CacheEntry{std::move(sql_), std::move(statement_)});
  // Entries return at the front, so the back holds the one unused for longest. The 33rd entry
  // pushes that one out and so finalizes it.
  if (cache_->size() > kCacheCapacity) cache_->pop_back();
}

Result<Statement> Statement::prepare(Connection& connection, std::string_view sql) {
  sqlite3_stmt* handle = nullptr;
  const char* tail = nullptr;
  // The length is passed along, so the text needs no terminating NUL.
  const int rc = sqlite3_prepare_v2(connection.raw(), sql.data(), static_cast<int>(sql.size()),
                                    &handle, &tail);
  if (rc != SQLITE_OK) return engine_error(connection.raw(), rc);
  // Empty text, or text with only a comment, compiles without an error but yields no statement.
  if (!handle) return fail("the statement text holds no statement");
  // Wrapped before the tail is checked, so that the failure return below finalizes it.
  Statement statement(handle, connection.raw());
  if (tail && tail != sql.data() + sql.size()) {
    std::string_view rest(tail, sql.data() + sql.size() - tail);
    // Only whitespace and semicolons may follow: "SELECT 1; " passes, "SELECT 1; SELECT 2" is
    // refused, and so is a comment after the semicolon.
    if (rest.find_first_not_of(" \t\r\n;") != std::string_view::npos) {
      return fail("Multiple statements provided");
    }
  }
  return statement;
}

Statement::Statement(Statement&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)),
      connection_(other.connection_) {}

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    if (handle_) sqlite3_finalize(handle_);
    handle_ = std::exchange(other.handle_, nullptr);
    connection_ = other.connection_;
  }
  return *this;
}

Statement::~Statement() {
  if (handle_) sqlite3_finalize(handle_);
}

int Statement::parameter_count() const { return sqlite3_bind_parameter_count(handle_); }

Result<void> Statement::check_bind(int rc) {
  // Indexes start at 1, so 0 and anything above the count end here with a message that names the
  // count.
  if (rc == SQLITE_RANGE) {
    return fail(fmt::format("Invalid parameter index; the statement has {} parameters",
                            parameter_count()));
  }
  if (rc != SQLITE_OK) return engine_error(connection_, rc);
  return {};
}

Result<void> Statement::bind_text(int index, std::string_view value) {
  // The engine copies the bytes, so `value` may go away as soon as this returns.
  return check_bind(sqlite3_bind_text64(handle_, index, value.data(), value.size(),
                                        SQLITE_TRANSIENT, SQLITE_UTF8));
}

Result<void> Statement::bind_int(int index, std::int64_t value) {
  return check_bind(sqlite3_bind_int64(handle_, index, value));
}

Result<void> Statement::bind_null(int index) { return check_bind(sqlite3_bind_null(handle_, index)); }

Result<void> Statement::bind_blob(int index, std::span<const std::uint8_t> bytes) {
  // An empty span may have no data pointer; SQLite would bind NULL for it.
  static const std::uint8_t kEmpty = 0;
  return check_bind(sqlite3_bind_blob64(handle_, index, bytes.empty() ? &kEmpty : bytes.data(),
                                        bytes.size(), SQLITE_TRANSIENT));
}

Result<void> Statement::bind_optional_text(int index, const std::optional<std::string>& value) {
  return value ? bind_text(index, *value) : bind_null(index);
}

Result<void> Statement::expect_parameters(int count) const {
  // SQLite treats a parameter left unbound as NULL without complaint, so a wrong count is made an
  // error here. The engine reports the highest index, so ?1 used twice counts once.
  const int needed = parameter_count();
  if (needed != count) {
    return fail(fmt::format("Wrong number of parameters passed to query. Got {}, needed {}", count,
                            needed));
  }
  return {};
}

Result<void> Statement::bind_texts(std::initializer_list<std::string_view> values) {
  if (auto count = expect_parameters(static_cast<int>(values.size())); !count) return count;
  int index = 1;
  for (std::string_view value : values) {
    if (auto bound = bind_text(index++, value); !bound) return bound;
  }
  return {};
}

Result<bool> Statement::step() {
  const int rc = sqlite3_step(handle_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // The error is read before the reset, which then ends the failed run so that the statement can
  // be used again.
  auto error = engine_error(connection_, rc);
  sqlite3_reset(handle_);
  return error;
}

Result<void> Statement::run() {
  for (;;) {
    auto row = step();
    if (!row) return fail(std::move(row.error()));
    if (!*row) return {};
  }
}

void Statement::reset() {
  sqlite3_reset(handle_);
  sqlite3_clear_bindings(handle_);
}

bool Statement::is_null(int column) const { return sqlite3_column_type(handle_, column) == SQLITE_NULL; }

Result<std::vector<std::uint8_t>> Statement::blob(int column) const {
  if (sqlite3_column_type(handle_, column) != SQLITE_BLOB) return type_error(handle_, column);
  const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(handle_, column));
  const int size = sqlite3_column_bytes(handle_, column);
  // For a blob of length zero the engine gives a null pointer; that is an empty value, not an
  // error.
  if (!bytes || size <= 0) return std::vector<std::uint8_t>();
  return std::vector<std::uint8_t>(bytes, bytes + size);
}

Result<std::string> Statement::text(int column) const {
  // No conversion takes place: a number stored in the column is an error here, not its text.
  if (sqlite3_column_type(handle_, column) != SQLITE_TEXT) return type_error(handle_, column);
  // Fetched before the size, which then counts the bytes of this form. The result is copied
  // because the engine's buffer lasts only until the next step.
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(handle_, column));
  const int size = sqlite3_column_bytes(handle_, column);
  return std::string(bytes ? bytes : "", static_cast<std::size_t>(size));
}

Result<std::optional<std::string>> Statement::optional_text(int column) const {
  if (is_null(column)) return std::optional<std::string>();
  auto value = text(column);
  if (!value) return fail(std::move(value.error()));
  return std::optional<std::string>(std::move(*value));
}

Result<std::int64_t> Statement::integer(int column) const {
  if (sqlite3_column_type(handle_, column) != SQLITE_INTEGER) return type_error(handle_, column);
  return static_cast<std::int64_t>(sqlite3_column_int64(handle_, column));
}

Result<std::optional<std::int64_t>> Statement::optional_integer(int column) const {
  if (is_null(column)) return std::optional<std::int64_t>();
  auto value = integer(column);
  if (!value) return fail(std::move(value.error()));
  return std::optional<std::int64_t>(*value);
}

Result<std::uint32_t> Statement::u32(int column) const {
  auto value = integer(column);
  if (!value) return fail(std::move(value.error()));
  // 4294967295 is the largest value let through; 4294967296 and -1 are refused instead of being
  // cut to 32 bits.
  if (*value < 0 || *value > std::numeric_limits<std::uint32_t>::max()) {
    return fail(fmt::format("Integer {} out of range at index {}", *value, column));
  }
  return static_cast<std::uint32_t>(*value);
}

Result<std::uint64_t> Statement::u64(int column) const {
  auto value = integer(column);
  if (!value) return fail(std::move(value.error()));
  // Only the sign needs a check, because SQLite integers are signed 64-bit values and fit once
  // they are not negative.
  if (*value < 0) return fail(fmt::format("Integer {} out of range at index {}", *value, column));
  return static_cast<std::uint64_t>(*value);
}

Result<bool> Statement::boolean(int column) const {
  auto value = integer(column);
  if (!value) return fail(std::move(value.error()));
  return *value != 0;
}

namespace {

Result<Statement> prepared(Connection& connection, std::string_view sql,
                           std::initializer_list<std::string_view> params) {
  auto statement = Statement::prepare(connection, sql);
  if (!statement) return statement;
  if (auto bound = statement->bind_texts(params); !bound) return fail(std::move(bound.error()));
  return statement;
}

}  // namespace

Result<void> execute(Connection& connection, std::string_view sql,
                     std::initializer_list<std::string_view> params) {
  auto statement = prepared(connection, sql, params);
  if (!statement) return fail(std::move(statement.error()));
  return statement->run();
}

Result<std::int64_t> execute_changes(Connection& connection, std::string_view sql,
                                     std::initializer_list<std::string_view> params) {
  if (auto done = execute(connection, sql, params); !done) return fail(std::move(done.error()));
  // The engine keeps this count from the last INSERT, UPDATE or DELETE that finished, so it means
  // something only when `sql` is one of these.
  return connection.changes();
}

namespace {

// The first row's column 0 of a bound statement, or no value without a row.
Result<std::optional<std::string>> first_text(Statement& statement) {
  auto row = statement.step();
  if (!row) return fail(std::move(row.error()));
  if (!*row) return std::optional<std::string>();
  // A NULL in the column is an error here, because text() accepts only a text value;
  // first_nullable_text is the one that reads NULL as no value.
  auto value = statement.text(0);
  if (!value) return fail(std::move(value.error()));
  return std::optional<std::string>(std::move(*value));
}

// Column 0 of the statement's first row, no value for no row or NULL.
Result<std::optional<std::string>> first_nullable_text(Statement& statement) {
  auto row = statement.step();
  if (!row) return fail(std::move(row.error()));
  if (!*row) return std::optional<std::string>();
  return statement.optional_text(0);
}

}  // namespace

Result<std::optional<std::string>> query_text(Connection& connection, std::string_view sql,
                                              std::initializer_list<std::string_view> params) {
  auto statement = prepared(connection, sql, params);
  if (!statement) return fail(std::move(statement.error()));
  return first_text(*statement);
}

Result<std::optional<bool>> query_bool(Connection& connection, std::string_view sql,
                                       std::initializer_list<std::string_view> params) {
  auto statement = prepared(connection, sql, params);
  if (!statement) return fail(std::move(statement.error()));
  auto row = statement->step();
  if (!row) return fail(std::move(row.error()));
  if (!*row) return std::optional<bool>();
  auto value = statement->boolean(0);
  if (!value) return fail(std::move(value.error()));
  return std::optional<bool>(*value);
}

Result<std::set<std::string>> column_names(Connection& connection, std::string_view pragma_sql) {
  auto statement = Statement::prepare(connection, pragma_sql);
  if (!statement) return fail(std::move(statement.error()));
  std::set<std::string> names;
  for (;;) {
    auto row = statement->step();
    if (!row) return fail(std::move(row.error()));
    if (!*row) return names;
    auto name = statement->text(1);
    if (!name) return fail(std::move(name.error()));
    names.insert(std::move(*name));
  }
}

Result<bool> table_exists(Connection& connection, std::string_view table) {
  // Views do not count, since only entries of type 'table' are matched. EXISTS yields one row with
  // 0 or 1, so the fallback to false below is a formality.
  auto exists = query_bool(connection,
                           "SELECT EXISTS(SELECT 1 FROM sqlite_master WHERE type='table' AND name=?1)",
                           {table});
  if (!exists) return fail(std::move(exists.error()));
  return exists->value_or(false);
}

bool loaded_table_exists(Connection& connection, const char* table) {
  // Without a column name the call only tells whether the table exists, and no SQL has to be
  // compiled for it. Any other failure reads as false too.
  return sqlite3_table_column_metadata(connection.raw(), "main", table, nullptr, nullptr, nullptr, nullptr, nullptr,
                                       nullptr) == SQLITE_OK;
}

Result<Statement> prepare_bound(Connection& connection, std::string_view sql,
                                std::initializer_list<Param> params) {
  auto statement = Statement::prepare(connection, sql);
  if (!statement) return statement;
  if (auto bound = bind_params(*statement, params); !bound) return fail(std::move(bound.error()));
  return statement;
}

Result<void> bind_params(Statement& statement, std::initializer_list<Param> params) {
  if (auto count = statement.expect_parameters(static_cast<int>(params.size())); !count) {
    return count;
  }
  int index = 1;
  for (const Param& param : params) {
    Result<void> bound;
    // A Param that holds neither a number nor a text is bound as NULL, which is how an absent
    // optional value reaches the row.
    if (const auto* number = std::get_if<std::int64_t>(&param)) {
      bound = statement.bind_int(index, *number);
    } else if (const auto* text = std::get_if<std::string_view>(&param)) {
      bound = statement.bind_text(index, *text);
    } else {
      bound = statement.bind_null(index);
    }
    if (!bound) return bound;
    ++index;
  }
  return {};
}

Result<void> execute_bound(Connection& connection, std::string_view sql,
                           std::initializer_list<Param> params) {
  auto statement = prepare_bound(connection, sql, params);
  if (!statement) return fail(std::move(statement.error()));
  return statement->run();
}

Result<void> execute_cached(Connection& connection, std::string_view sql,
                            std::initializer_list<Param> params) {
  auto statement = connection.cached(sql);
  if (!statement) return fail(std::move(statement.error()));
  // When this fails, the Cached handle still returns the statement to the list with its bindings
  // cleared, so a half-bound one is not reused.
  if (auto bound = bind_params(**statement, params); !bound) return bound;
  return (*statement)->run();
}

Result<std::optional<std::string>> query_text_cached(Connection& connection, std::string_view sql,
                                                     std::initializer_list<Param> params) {
  auto statement = connection.cached(sql);
  if (!statement) return fail(std::move(statement.error()));
  if (auto bound = bind_params(**statement, params); !bound) return fail(std::move(bound.error()));
  // first_text copies the value into a string before the Cached handle resets the statement on
  // return.
  return first_text(**statement);
}

Result<std::optional<std::string>> query_nullable_text_cached(Connection& connection, std::string_view sql,
                                                              std::initializer_list<Param> params) {
  auto statement = connection.cached(sql);
  if (!statement) return fail(std::move(statement.error()));
  if (auto bound = bind_params(**statement, params); !bound) return fail(std::move(bound.error()));
  return first_nullable_text(**statement);
}

Result<std::optional<std::string>> query_nullable_text(Connection& connection, std::string_view sql,
                                                       std::initializer_list<Param> params) {
  auto statement = prepare_bound(connection, sql, params);
  if (!statement) return fail(std::move(statement.error()));
  return first_nullable_text(*statement);
}

Result<std::optional<std::int64_t>> query_nullable_integer(Connection& connection,
                                                           std::string_view sql,
                                                           std::initializer_list<Param> params) {
  auto statement = prepare_bound(connection, sql, params);
  if (!statement) return fail(std::move(statement.error()));
  auto row = statement->step();
  if (!row) return fail(std::move(row.error()));
  if (!*row) return std::optional<std::int64_t>();
  // No row and a NULL in the first row both come back as no value, so a caller cannot tell them
  // apart.
  return statement->optional_integer(0);
}

}  // namespace tovu::storage::db
