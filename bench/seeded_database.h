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

}  // namespace tovu::bench

#endif  // TOVU_BENCH_SEEDED_DATABASE_H_
