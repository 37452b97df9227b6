// Copies the write-ahead log of a database file back into the file on a
// connection and thread of its own, so that the thread that writes never
// waits for a copy's disk syncs: a PASSIVE checkpoint of a second
// connection waits for no writer or reader of the first.
//
//   auto copier = db::LogCopier::start(path);   // after the log is in use
//   if (copier) (*copier)->wake();             // a copy is due
//   ...
//   copier->reset();                           // before the writer closes
//
// A wake while a copy runs asks for one more after it. A copy that fails
// logs STORAGE_CHECKPOINT_FAILED; one that takes 5 ms or more shows in the
// copier's own STORAGE_CALL_SLOW lines as "write-ahead log checkpoint". Its
// end waits for the copy under way and closes its connection: the owner
// ends it before its own connection closes, so that the last one to close
// copies the whole log back and removes it, and no copy runs on a file
// that is then moved or replaced.
#ifndef TOVU_STORAGE_DB_LOG_COPIER_H_
#define TOVU_STORAGE_DB_LOG_COPIER_H_

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <thread>

#include "base/error.h"
#include "base/sync/guarded.h"
#include "storage/db/connection.h"

namespace tovu::storage::db {

// The work name of a copy in the slow-call lines.
inline constexpr const char* kLogCopy = "write-ahead log checkpoint";

class LogCopier {
 public:
  // Opens the copier's connection to the database file at `path` (in WAL
  // mode already) and starts its thread, "tovu-log-copy".
  static Result<std::unique_ptr<LogCopier>> start(const std::filesystem::path& path);

  LogCopier(const LogCopier&) = delete;
  LogCopier& operator=(const LogCopier&) = delete;
  // Waits for the copy under way (one only asked for is not made), ends
  // the thread and closes the connection.
  ~LogCopier();

  // Asks for a copy; never waits for one.
  void wake();

 private:
  struct State {
    bool wanted = false;    // a copy was asked for and has not begun
    bool stopping = false;  // the owner ends the copier
  };

  explicit LogCopier(Connection connection) : connection_(std::move(connection)) {}
  void run();

  sync::Guarded<State> state_;
  std::condition_variable changed_;  // on state_: a wake or the end
  Connection connection_;            // the thread's alone once it runs
  std::thread thread_;
};

}  // namespace tovu::storage::db

#endif  // TOVU_STORAGE_DB_LOG_COPIER_H_
