// The database of a benchmark program: a fresh directory of its own, the
// file opened by the database thread and seeded once by `seed` (a
// Result<void>(Connection&) run as one storage call), all removed when the
// program ends.
#ifndef TOVU_BENCH_SEEDED_DATABASE_H_
#define TOVU_BENCH_SEEDED_DATABASE_H_

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

#include "domain/model/jobs/event_record.h"
#include "domain/model/jobs/source.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"

namespace tovu::bench {

struct SeededDatabase {
  std::filesystem::path dir;
  std::unique_ptr<storage::db::Database> database;

  template <class Seed>
  explicit SeededDatabase(Seed seed) {
    std::string pattern = (std::filesystem::temp_directory_path() / "tovu-bench-XXXXXX").native();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
    dir = pattern;
    auto opened = storage::db::Database::open(dir / "tovu.sqlite");
    if (!opened) throw std::runtime_error(opened.error().message);
    database = std::make_unique<storage::db::Database>(std::move(*opened));
    auto seeded = database->call_blocking(std::move(seed));
    if (!seeded) throw std::runtime_error(seeded.error().message);
  }
  SeededDatabase(const SeededDatabase&) = delete;
  SeededDatabase& operator=(const SeededDatabase&) = delete;
  ~SeededDatabase() {
    auto exit = database->worker_exit();
    database.reset();
    (void)storage::db::await_worker_exit(*exit, std::chrono::seconds(10));
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
};

// Event `e` of the history job `job_id` (message `i`), stored at `at`.
inline Result<domain::model::jobs::EventRecord> put_history_event(storage::db::Connection& c,
                                                                  const domain::model::jobs::Source& source,
                                                                  const std::string& job_id, const std::string& title,
                                                                  int i, int e, std::int64_t at) {
  domain::model::jobs::EventRecord event;
  event.id = job_id + "-e" + std::to_string(e);
  event.source_id = source.id;
  event.source = source.name;
  event.source_kind = source.kind;
  event.title = title;
  event.body = "Body of message " + std::to_string(i) + " part " + std::to_string(e) +
               ", with enough words to look like a notification.";
  event.conversation_id = "conversation-" + std::to_string(i % 500);
  event.priority = "normal";
  event.sensitivity = "normal";
  event.created_at = at;
  if (auto put = storage::db::execute_bound(c, "INSERT INTO events(id,source_id,created_at,data) VALUES(?1,?2,?3,?4)",
                                            {event.id, source.id, at, event.to_text()});
      !put) {
    return fail(std::move(put.error()));
  }
  return event;
}

}  // namespace tovu::bench

#endif  // TOVU_BENCH_SEEDED_DATABASE_H_
