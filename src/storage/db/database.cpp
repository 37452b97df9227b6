#include "storage/db/database.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "base/context/context.h"
#include "base/log.h"
#include "base/memory.h"
#include "base/runtime/thread_role.h"
#include "domain/model/settings/settings.h"
#include "domain/ui_language/system_language.h"
#include "storage/config_file.h"
#include "storage/db/connection.h"
#include "storage/db/log_copier.h"
#include "storage/db/queries/counts_cache.h"
#include "storage/db/rows.h"
#include "storage/db/schema.h"
#include "storage/db/search.h"
#include "storage/db/search_index.h"
#include "storage/db/slow_calls.h"
#include "storage/env_file/store.h"
#include "storage/replay_fence/fence.h"

namespace tovu::storage::db {

namespace {

thread_local bool on_database_thread = false;

// Held by the database thread from its first step to its very end: its
// release marks the file closed and wakes the waiters, unless the exit lock
// was broken by an earlier holder.
class WorkerExitGuard {
 public:
  explicit WorkerExitGuard(std::shared_ptr<WorkerExit> exit) : exit_(std::move(exit)) {}
  WorkerExitGuard(const WorkerExitGuard&) = delete;
  WorkerExitGuard& operator=(const WorkerExitGuard&) = delete;
  ~WorkerExitGuard() {
    auto held = exit_->exited.lock();
    if (!held) return;
    **held = true;
    exit_->changed.notify_all();
  }

 private:
  std::shared_ptr<WorkerExit> exit_;
};

// The write-ahead log is copied back into the database file by the log
// copier (log_copier.h), on its own connection and thread: the thread only
// wakes it, never inside the commit that happens to take the log past the
// engine's usual 1,000 pages, and never waits for the copy's disk syncs.
// The copier is woken once the log has that length, after the thread has
// had no request for a moment (so that the copy's syncs meet no caller's
// commit); between the steps of the search index, which write much while
// requests come, at a quarter of that; for a log that never sees a quiet
// moment, after the request that takes it past the engine's length. When
// the copier could not start, the thread copies at those moments itself.
constexpr int kLogCopyPages = 1000;
constexpr int kLogCopyPagesBetweenSteps = 256;
constexpr int kLogCopyPagesAnyway = 1024;
constexpr auto kQuietBeforeLogCopy = std::chrono::milliseconds(100);
// A step of the search index's rebuild holds the thread about this long
// before the requests that came meanwhile are served; after a request the
// steps wait for a quiet moment, so that a caller's calls one after another
// (the service's own start, an item on its way to its sound) meet no step
// between them, but under requests that never pause a step still runs this
// often: a request waits at most a step, and the rebuild of 100,000 jobs
// takes some of the thread's time all along.
constexpr auto kRebuildStep = std::chrono::milliseconds(10);
constexpr auto kQuietBeforeRebuildStep = std::chrono::milliseconds(10);
constexpr auto kRebuildStepAnyway = std::chrono::milliseconds(30);

// The search index's segments are merged between requests (search_index.h
// merge_step), a step of about a rebuild step's length at a time, after
// the requests that changed rows: once the thread has had no request for a
// moment, or under requests that never pause this often, so that the
// merging keeps up with the writes and FTS5 never has to merge a whole
// level inside one of them; between the rebuild's steps, one merge step
// after each step of the rebuild. Until no level is left to merge.
constexpr auto kMergeStep = std::chrono::milliseconds(10);
constexpr auto kQuietBeforeMerge = std::chrono::milliseconds(2);
constexpr auto kMergeAnyway = std::chrono::milliseconds(30);
constexpr const char* kIndexMerge = "search index merge";

// After some work, once the thread has had no request for a moment, at
// most once a second, the pages the allocator keeps free go back to the
// system when the process holds a few megabytes more of its own memory
// than it did after the last release that gave some back: the memory a
// large call or the rebuild used does not stay with the process. Telling
// that is one read of the process's page counts, whatever the heap holds,
// so a check that finds nothing new costs nothing (counting the
// allocator's free pages walks its every free piece, which on a large heap
// takes milliseconds). A release that gave nothing back (the memory is
// still in use) is tried again after twice the pause, up to a minute. The
// workers' passes ask the thread something about every second, so the
// moment is short; between the search index's steps, which leave no
// moment, it is before a step.
constexpr auto kQuietBeforeRelease = std::chrono::milliseconds(100);
constexpr auto kReleasePause = std::chrono::seconds(1);
constexpr auto kLongestReleasePause = std::chrono::seconds(60);
constexpr std::size_t kGrownBytes = 8u << 20;
// The work name of the release in the slow-call line.
constexpr const char* kMemoryRelease = "memory release";

// The requests in the order the thread takes them. A client's call goes
// before the background calls queued ahead of it, so that a client waits
// for the request or the step under way and for other clients' calls, not
// for every call the service's workers queued meanwhile (each of them a
// window of work that a loaded machine stretches); after kClientsInARow
// clients' calls taken while a background call waited, that one is taken,
// so that clients never hold the service's own work back for long. Each
// kind keeps the order it was sent in.
class RequestQueue {
 public:
  static constexpr int kClientsInARow = 8;

  explicit RequestQueue(runtime::ChannelReceiver<QueuedRequest> channel) : channel_(std::move(channel)) {}

  // The next request, waiting for one until `deadline`: then `timed_out` is
  // set and nothing is taken. Nothing once the channel is closed and every
  // request was taken.
  std::optional<Request> take_until(std::chrono::steady_clock::time_point deadline, bool& timed_out) {
    timed_out = false;
    collect();
    if (clients_.empty() && background_.empty()) {
      auto queued = channel_.receive_blocking_until(deadline, timed_out);
      if (!queued) return std::nullopt;
      keep(std::move(*queued));
      collect();
    }
    return pick();
  }

  // The same, waiting as long as it takes.
  std::optional<Request> take() {
    collect();
    if (clients_.empty() && background_.empty()) {
      auto queued = channel_.receive_blocking();
      if (!queued) return std::nullopt;
      keep(std::move(*queued));
      collect();
    }
    return pick();
  }

  // Refuses further requests; what is queued is dropped unanswered.
  void close() {
    channel_ = {};
    clients_.clear();
    background_.clear();
  }

 private:
  void keep(QueuedRequest queued) {
    (queued.client ? clients_ : background_).push_back(std::move(queued.work));
  }
  void collect() {
    while (auto queued = channel_.try_receive()) keep(std::move(*queued));
  }
  std::optional<Request> pick() {
    std::deque<Request>* from = &background_;
    if (!clients_.empty() && (background_.empty() || in_a_row_ < kClientsInARow)) {
      in_a_row_ = background_.empty() ? 0 : in_a_row_ + 1;
      from = &clients_;
    } else {
      in_a_row_ = 0;
    }
    if (from->empty()) return std::nullopt;
    std::optional<Request> next(std::move(from->front()));
    from->pop_front();
    return next;
  }

  runtime::ChannelReceiver<QueuedRequest> channel_;
  std::deque<Request> clients_;
  std::deque<Request> background_;
  int in_a_row_ = 0;  // clients' calls taken while a background call waited
};

struct Startup {
  runtime::OneShotSender<Result<void>> opened;
  runtime::ChannelReceiver<QueuedRequest> requests;
  std::filesystem::path path;
  std::shared_ptr<WorkerExit> exit;
  std::shared_ptr<std::atomic<bool>> rebuilding;
  LanguageProbe probe;
  bool existed = false;
};

void worker_main(Startup startup) {
  WorkerExitGuard guard(startup.exit);
  on_database_thread = true;
  // Digests run on this thread: its OpenSSL state is freed before the exit
  // is reported, so an owner that saw the thread gone finds nothing of it
  // left (a process that exits right then leaks nothing).
  struct OpenSslThreadStop {
    ~OpenSslThreadStop() { OPENSSL_thread_stop(); }
  } openssl_stop;
  pthread_setname_np(pthread_self(), "tovu-database");
  Connection connection;
  try {
    auto opened = Connection::open(startup.path, OpenMode::read_write_create);
    Result<void> ready;
    if (!opened) {
      ready = fail(std::move(opened.error()));
    } else {
      connection = std::move(*opened);
      ready = connection.set_busy_timeout(5000);
      if (ready) ready = apply_schema(connection, startup.path, startup.existed, startup.probe);
    }
    bool rebuilding = false;  // the search index's rebuild under way
    bool stepping = false;    // its steps, or the removal of the retired tables after it
    if (ready) {
      auto pending = search::rebuild_pending(connection);
      auto steps = search::steps_pending(connection);
      if (pending && steps) {
        rebuilding = *pending;
        stepping = *steps;
      } else {
        ready = fail(std::move(pending ? steps.error() : pending.error()));
      }
    }
    if (!ready) {
      startup.opened.send(std::move(ready));
      connection.close();
      return;
    }
    connection.defer_checkpoints();
    // Ended before the connection closes, also when a fault unwinds.
    std::unique_ptr<LogCopier> copier;
    if (auto started = LogCopier::start(startup.path); started) {
      copier = std::move(*started);
    } else {
      log::warn("STORAGE_LOG_COPIER_UNAVAILABLE; detail=redacted");
    }
    startup.rebuilding->store(rebuilding, std::memory_order_release);
    search::SettledIndex settled;
    const auto settled_at_open = search::merge_step(connection, SlowCalls::Clock::now(), settled);
    startup.opened.send({});
    RequestQueue requests(std::move(startup.requests));
    SlowCalls slow;
    const auto copy_log = [&] {
      if (copier) {
        connection.forget_log_pages();
        copier->wake();
        return;
      }
      const auto start = SlowCalls::Clock::now();
      if (auto copied = connection.checkpoint(); !copied) log::warn("STORAGE_CHECKPOINT_FAILED; detail=redacted");
      slow.held(start, SlowCalls::Clock::now(), kLogCopy);
    };
    // The rebuild's steps run once no request has come for a moment, and
    // the log is copied back between them. A step that fails leaves the
    // rest to the next start; searches stay right meanwhile.
    search::RebuildCursor rebuild_cursor;
    // The open counts as a request: its owner's first calls come next.
    SlowCalls::Clock::time_point last_request = SlowCalls::Clock::now();
    SlowCalls::Clock::time_point last_step = last_request;
    bool between_pieces = false;  // a memory release or a log copy just ran, and a step is due
    bool worked = true;  // since the last release
    SlowCalls::Clock::time_point last_release = last_request;
    // The least the process held since the last release that gave some
    // back (or the open), and when a release may be tried again.
    std::size_t held_after = memory::resident_anonymous_bytes();
    // The pages a call frees stay with the allocator until this gives them
    // back, so that a call that writes a long text does not fault them all
    // in again at every turn.
    memory::keep_freed_pages();
    SlowCalls::Clock::time_point retry_at = last_request;
    SlowCalls::Clock::duration retry_pause = kReleasePause;
    const auto release_memory = [&] {
      const auto start = SlowCalls::Clock::now();
      const std::size_t held = memory::resident_anonymous_bytes();
      if (held >= held_after + kGrownBytes && start >= retry_at) {
        memory::release_free_pages();
        const std::size_t after = memory::resident_anonymous_bytes();
        if (after + kGrownBytes <= held) {
          held_after = after;
          retry_pause = kReleasePause;
        } else {
          retry_pause = std::min<SlowCalls::Clock::duration>(retry_pause * 2, kLongestReleasePause);
        }
        retry_at = SlowCalls::Clock::now() + retry_pause;
      } else {
        held_after = std::min(held_after, held);
      }
      slow.held(start, SlowCalls::Clock::now(), kMemoryRelease);
    };
    // Whether the index may have segments to merge (a store from before may
    // hold whole levels of them): told before the first request, so that
    // the first merge step, which finds out, does not come between a
    // caller's first calls.
    bool merging = !settled_at_open || *settled_at_open;
    bool merge_turn = false;  // between the rebuild's steps, a merge step is next
    SlowCalls::Clock::time_point last_merge = last_request;
    const auto merge_index = [&] {
      const auto start = SlowCalls::Clock::now();
      auto more = search::merge_step(connection, start + kMergeStep, settled);
      if (!more) log::warn("SEARCH_INDEX_MERGE_FAILED; detail=redacted");
      // A failed step waits for the next write to try again.
      merging = more && *more;
      last_merge = SlowCalls::Clock::now();
      slow.held(start, last_merge, kIndexMerge);
      if (connection.log_pages() >= kLogCopyPagesAnyway) copy_log();
    };
    for (;;) {
      std::optional<Request> request;
      if (stepping) {
        worked = true;
        bool step = SlowCalls::Clock::now() >= last_step + kRebuildStepAnyway;
        if (!step) {
          request = requests.take_until(
              std::min(last_request + kQuietBeforeRebuildStep, last_step + kRebuildStepAnyway), step);
        } else if (std::exchange(between_pieces, false)) {
          // A request that came while a piece ran goes before the next one.
          request = requests.take_until(SlowCalls::Clock::now(), step);
        }
        if (step) {
          // One piece at a time, with a request waiting served after each,
          // so that it waits for one piece only: a large call among the
          // steps gives its memory back here, the log is copied back, then
          // the index goes on.
          if (SlowCalls::Clock::now() >= last_release + kReleasePause) {
            release_memory();
            last_release = SlowCalls::Clock::now();
            between_pieces = true;
            continue;
          }
          if (connection.log_pages() >= kLogCopyPagesBetweenSteps) {
            copy_log();
            between_pieces = true;
            continue;
          }
          if (merging && std::exchange(merge_turn, false)) {
            merge_index();
            between_pieces = true;
            continue;
          }
          // The parts of long rows first: until they are in, searches test
          // their jobs' texts themselves.
          auto waiting = search::parts_waiting(connection);
          const bool parts = waiting && *waiting;
          auto more = parts ? search::parts_step(connection, kRebuildStep)
                            : search::rebuild_step(connection, rebuild_cursor, kRebuildStep);
          last_step = SlowCalls::Clock::now();
          merging = true;
          merge_turn = true;
          if (!more) {
            log::warn(parts ? "SEARCH_INDEX_PARTS_STOPPED; detail=redacted"
                            : "SEARCH_INDEX_REBUILD_STOPPED; detail=redacted");
            stepping = false;
            continue;
          }
          auto left = search::steps_pending(connection);
          stepping = left && *left;
          if (rebuilding) {
            // The steps that remove the retired tables come after the rebuild.
            auto pending = search::rebuild_pending(connection);
            rebuilding = stepping && (!pending || *pending);
            if (!rebuilding) startup.rebuilding->store(false, std::memory_order_release);
          }
          continue;
        }
      } else if (merging) {
        bool due = SlowCalls::Clock::now() >= last_merge + kMergeAnyway;
        if (!due) request = requests.take_until(SlowCalls::Clock::now() + kQuietBeforeMerge, due);
        if (due) {
          worked = true;
          merge_index();
          continue;
        }
      } else if (connection.log_pages() >= kLogCopyPages) {
        bool quiet = false;
        request = requests.take_until(SlowCalls::Clock::now() + kQuietBeforeLogCopy, quiet);
        if (quiet) {
          copy_log();
          continue;
        }
      } else if (worked) {
        const auto now = SlowCalls::Clock::now();
        const bool due = now >= last_release + kReleasePause;
        bool quiet = false;
        request = requests.take_until(due ? now + kQuietBeforeRelease : last_release + kReleasePause, quiet);
        if (quiet) {
          if (due) {
            release_memory();
            last_release = SlowCalls::Clock::now();
            worked = false;
          }
          continue;
        }
      } else {
        request = requests.take();
      }
      if (!request) break;
      worked = true;
      const auto start = SlowCalls::Clock::now();
      const std::int64_t changes_before = connection.total_changes();
      running_work = nullptr;
      try {
        (*request)(connection);
        slow.held(start, SlowCalls::Clock::now(), running_work);
      } catch (...) {
        // The frame answers the faults of the work and of its checkpoint;
        // what still unwinds drops this request (its caller hears
        // kChannelClosed), and the thread serves the next one.
        if (!connection.is_autocommit()) (void)connection.execute_batch("ROLLBACK");
        log::error("STORAGE_REQUEST_FAILED; detail=unanswered");
      }
      last_request = SlowCalls::Clock::now();
      // A request that wrote may have written to the index.
      merging = merging || connection.total_changes() != changes_before;
      if (!stepping) {
        // A long text the request wrote waits for the rest of its rows.
        auto waiting = search::parts_waiting(connection);
        stepping = waiting && *waiting;
      }
      if (connection.log_pages() >= kLogCopyPagesAnyway) copy_log();
    }
    // The last connection to close copies the whole log back and removes it.
    copier.reset();
    requests.close();
  } catch (...) {
    // A fault of the start-up ends the thread: later calls find it gone.
  }
  startup.requests = {};
  connection.close();
}

}  // namespace

void refuse_blocking_storage_wait(std::string_view wait) noexcept {
  runtime::detail::refuse_blocking_wait(wait);
  if (!on_database_thread) return;
  log::error("STORAGE_BLOCKING_WAIT_ON_DATABASE_THREAD; detail=a blocking storage wait on the "
             "database thread");
  std::abort();
}

Result<void> await_worker_exit(WorkerExit& exit, std::chrono::milliseconds limit) {
  refuse_blocking_storage_wait("await_worker_exit");
  const auto deadline = std::chrono::steady_clock::now() + limit;
  auto held = exit.exited.lock("Database shutdown state unavailable");
  if (!held) return fail(std::move(held.error()));
  while (!**held) {
    if (held->wait_until(exit.changed, deadline) == std::cv_status::timeout && !**held) {
      return fail("Database still has an owner; keep execution stopped");
    }
    if (exit.exited.is_poisoned()) return fail("Database shutdown state unavailable");
  }
  return {};
}

Database::Database(runtime::ChannelSender<QueuedRequest> sender, std::shared_ptr<WorkerExit> exit,
                   std::shared_ptr<std::atomic<bool>> rebuilding, std::filesystem::path file)
    : sender_(std::move(sender)),
      exit_(std::move(exit)),
      counts_cache_(std::make_shared<queries::CountsCache>()),
      cells_{std::make_shared<FenceState>(), nullptr, std::make_shared<StoreHealth>()},
      rebuilding_(std::move(rebuilding)),
      file_(std::move(file)) {}

// A commit lives in the write-ahead log until the log is copied back, and
// the copy syncs the database file itself; so syncing the log makes every
// commit before it durable. Without a log file there is nothing to sync
// but the database file.
Result<void> Database::sync_log() const {
  refuse_blocking_storage_wait("Database::sync_log");
  std::filesystem::path log = file_;
  log += "-wal";
  int fd = ::open(log.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0 && errno == ENOENT) fd = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  // A log that cannot be synced is a fault of the store.
  const auto failed = [this](int error) {
    Error failure(std::error_code(error, std::generic_category()).message(), error);
    failure.store_fault = store_health::fault_of_errno(error);
    cells_.health->mark(failure.store_fault);
    return fail(std::move(failure));
  };
  if (fd < 0) return failed(errno);
  int synced = 0;
  do {
    synced = ::fdatasync(fd);
  } while (synced != 0 && errno == EINTR);
  const int error = synced == 0 ? 0 : errno;
  ::close(fd);
  if (error != 0) return failed(error);
  return {};
}

Result<Database> Database::open_profile(const std::filesystem::path& data_dir) {
  return open(data_dir / kDatabaseFileName, [] { return domain::ui_language::prefers_chinese(); });
}

Result<Database> Database::open_profile(const std::filesystem::path& data_dir, LanguageProbe probe) {
  return open(data_dir / kDatabaseFileName, std::move(probe));
}

Result<Database> Database::open(const std::filesystem::path& path, LanguageProbe probe) {
  refuse_blocking_storage_wait("Database::open");
  const std::filesystem::path parent = path.parent_path();
  if (!parent.empty()) {
    std::error_code error;
    std::filesystem::create_directories(parent, error);
    if (error) return fail(error.message(), error.value());
  }
  // The data directory's files are never followed through a symbolic link;
  // the directories above it may be reached through one.
  struct stat st {};
  bool existed = false;
  if (::lstat(path.c_str(), &st) == 0) {
    if (S_ISLNK(st.st_mode)) return fail(std::string(kDatabaseFileIsLink));
    existed = st.st_size != 0;
  }

  auto requests = runtime::make_channel<QueuedRequest>();
  auto opened = runtime::make_oneshot<Result<void>>();
  auto exit = std::make_shared<WorkerExit>();
  auto rebuilding = std::make_shared<std::atomic<bool>>(false);
  Startup startup{std::move(opened.sender), std::move(requests.receiver), path, exit, rebuilding,
                  std::move(probe), existed};
  try {
    std::thread(worker_main, std::move(startup)).detach();
  } catch (const std::system_error& error) {
    return fail(error.code().message(), error.code().value());
  }
  auto outcome = opened.receiver.receive_blocking();
  if (!outcome || !*outcome) {
    // The thread still closes the file and frees its OpenSSL state after it
    // answers; a caller that exits on the failure must not race that.
    (void)await_worker_exit(*exit, std::chrono::seconds(10));
    if (!outcome) return fail(std::string(kClosedBeforeReady));
    return fail(std::move(outcome->error()));
  }
  return Database(std::move(requests.sender), std::move(exit), std::move(rebuilding), path);
}

bool Database::send(Request request) const {
  return sender_.send(QueuedRequest{std::move(request), context::current_call() != nullptr});
}

bool Database::attach_config_files(config_file::SharedConfigFiles files) {
  if (cells_.config) return false;
  cells_.config = std::move(files);
  return true;
}

StoreFault Database::store_fault() const {
  if (const StoreFault own = cells_.health->fault(); own != StoreFault::none) return own;
  return cells_.config ? cells_.config->health().fault() : StoreFault::none;
}

boost::asio::awaitable<Result<std::optional<std::string>>> Database::meta_value(
    std::string key) const {
  // Once the configuration files are attached, the history password hash
  // lives in security.json.
  auto work = [key = std::move(key), files = cells_.config](
                  Connection& connection) -> Result<std::optional<std::string>> {
    if (files && key == kHistoryPasswordHashKey) return files->history_hash();
    return meta_row(connection, key);
  };
  co_return co_await read(std::move(work));
}

boost::asio::awaitable<Result<void>> Database::set_meta_value(std::string key,
                                                              std::string value) const {
  auto work = [key = std::move(key), value = std::move(value),
               files = cells_.config](Connection& connection) mutable -> Result<void> {
    if (files && key == kHistoryPasswordHashKey) return files->save_history_hash(std::move(value));
    return execute(connection,
                   "INSERT INTO meta(key,value) VALUES(?1,?2) ON CONFLICT(key) DO UPDATE SET "
                   "value=excluded.value",
                   {key, value});
  };
  co_return co_await call(std::move(work));
}

boost::asio::awaitable<Result<domain::model::settings::Settings>> Database::load_settings() const {
  using domain::model::settings::Settings;
  if (const auto& files = cells_.config) {
    // The document lives in config.toml; no SQL.
    auto work = [files](Connection&) -> Result<Settings> { return files->settings(); };
    co_return co_await read(std::move(work));
  }
  auto stored = co_await meta_value("settings");
  if (!stored) co_return fail(std::move(stored.error()));
  if (!*stored) co_return Settings{};
  co_return Settings::from_json_text(**stored);
}

}  // namespace tovu::storage::db
