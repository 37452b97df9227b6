#include "storage/db/log_copier.h"

#include <pthread.h>

#include <system_error>
#include <utility>

#include "base/log.h"
#include "storage/db/slow_calls.h"

namespace tovu::storage::db {

Result<std::unique_ptr<LogCopier>> LogCopier::start(const std::filesystem::path& path) {
  auto opened = Connection::open(path, OpenMode::read_write_create);
  if (!opened) return fail(std::move(opened.error()));
  if (auto timeout = opened->set_busy_timeout(5000); !timeout) return fail(std::move(timeout.error()));
  // A first read opens the log and its index, so that every copy finds
  // them (a connection that never read has no log to copy).
  if (auto read = opened->execute_batch("SELECT count(*) FROM sqlite_master"); !read) {
    return fail(std::move(read.error()));
  }
  std::unique_ptr<LogCopier> copier(new LogCopier(std::move(*opened)));
  try {
    copier->thread_ = std::thread([raw = copier.get()] { raw->run(); });
  } catch (const std::system_error& error) {
    return fail(error.code().message(), error.code().value());
  }
  return copier;
}

LogCopier::~LogCopier() {
  {
    auto state = state_.lock_anyway();
    state->stopping = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
  connection_.close();
}

void LogCopier::wake() {
  {
    auto state = state_.lock_anyway();
    state->wanted = true;
  }
  changed_.notify_all();
}

void LogCopier::run() {
  pthread_setname_np(pthread_self(), "tovu-log-copy");
  SlowCalls slow;
  for (;;) {
    {
      auto state = state_.lock_anyway();
      while (!state->wanted && !state->stopping) state.wait(changed_);
      if (state->stopping) return;
      state->wanted = false;
    }
    try {
      const auto start = SlowCalls::Clock::now();
      if (auto copied = connection_.checkpoint(); !copied) log::warn("STORAGE_CHECKPOINT_FAILED; detail=redacted");
      slow.held(start, SlowCalls::Clock::now(), kLogCopy);
    } catch (...) {
      // Only the note could throw (its memory); the next copy comes anyway.
    }
  }
}

}  // namespace tovu::storage::db
