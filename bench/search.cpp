// Searching the job list at the size seven days of history reach: 10,000
// jobs and 20,000 events (two a job, the shared history of
// seeded_database.h), every job in the full-text index, and at ten times
// that. A search of three characters or more takes its candidates from the
// trigram index; one of one or two characters from a scan of the lowered
// indexed texts, or tests the jobs as it walks them. Each search answers
// the first page (50 jobs, newest first) and the number of matches, as the
// message list asks; the old scan with SQLite's lower() stands beside it.
// The status snapshot's event list (every event of a job that is not
// deleted) is measured on the same history.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/runtime/runtime.h"
#include "domain/model/jobs/event_record.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/search.h"
#include "seeded_database.h"

namespace {

namespace db = tovu::storage::db;
using tovu::domain::model::jobs::EventRecord;

struct History {
  explicit History(int jobs) : seeded(tovu::bench::shared_history_file(jobs)) {}
  tovu::bench::SeededDatabase seeded;
  db::Database* database = seeded.database.get();

  // The first page of matches and their number.
  std::int64_t search(const std::string& text) {
    auto found = database->call_blocking([&text](db::Connection& c) -> tovu::Result<std::int64_t> {
      auto filter = db::search::text_filter(c, text, 1);
      if (!filter) return tovu::fail(std::move(filter.error()));
      if (!*filter) return tovu::fail("blank search");
      return page_and_count(c, (*filter)->condition, {(*filter)->candidates, (*filter)->term});
    });
    if (!found) throw std::runtime_error(found.error().message);
    return *found;
  }

  // A filter of one parameter (the old pattern scan).
  std::int64_t filtered(const std::string& condition, const std::string& value) {
    auto found = database->call_blocking([&](db::Connection& c) -> tovu::Result<std::int64_t> {
      return page_and_count(c, condition, {value});
    });
    if (!found) throw std::runtime_error(found.error().message);
    return *found;
  }

  static tovu::Result<std::int64_t> page_and_count(db::Connection& c, const std::string& condition,
                                                   std::initializer_list<std::string_view> values) {
    {
      const std::string where = " FROM jobs WHERE is_deleted=0 AND is_archived=0 AND " + condition;
      auto page = db::Statement::prepare(
          c, "SELECT data" + where + " ORDER BY created_at DESC, id DESC LIMIT 50");
      if (!page) return tovu::fail(std::move(page.error()));
      if (auto bound = page->bind_texts(values); !bound) return tovu::fail(bound.error());
      for (;;) {
        auto row = page->step();
        if (!row) return tovu::fail(std::move(row.error()));
        if (!*row) break;
        auto data = page->text(0);
        benchmark::DoNotOptimize(data);
      }
      auto count = db::Statement::prepare(c, "SELECT COUNT(*)" + where);
      if (!count) return tovu::fail(std::move(count.error()));
      if (auto bound = count->bind_texts(values); !bound) return tovu::fail(bound.error());
      if (auto row = count->step(); !row) return tovu::fail(std::move(row.error()));
      auto matches = count->integer(0);
      if (!matches) return tovu::fail(std::move(matches.error()));
      return *matches;
    }
  }
};

History& history(int jobs = 10'000) {
  if (jobs == 10'000) {
    static History ten_thousand(jobs);
    return ten_thousand;
  }
  static History hundred_thousand(100'000);
  return hundred_thousand;
}

void BM_Search(benchmark::State& state, const char* text) {
  History& data = history();
  std::int64_t matches = 0;
  for (auto _ : state) {
    matches = data.search(text);
    benchmark::DoNotOptimize(matches);
  }
  state.counters["matches"] = static_cast<double>(matches);
}

// The same short-text scan with SQLite's own lower(), which maps ASCII
// only: what lowering the indexed texts with the full mapping costs.
void BM_AsciiLowerScan(benchmark::State& state, const char* text) {
  History& data = history();
  const std::string condition =
      "jobs.id IN (SELECT job_id FROM jobs_fts WHERE lower(content) LIKE ?1 ESCAPE '\\')";
  const std::string pattern = db::search::like_substring_pattern(text);
  std::int64_t matches = 0;
  for (auto _ : state) {
    matches = data.filtered(condition, pattern);
    benchmark::DoNotOptimize(matches);
  }
  state.counters["matches"] = static_cast<double>(matches);
}

// Trigram phrases: a piece of text found in about half of the jobs, a word
// found in 100 of them, and one found nowhere.
// The work runs on the database thread, so wall time is the measure.
BENCHMARK_CAPTURE(BM_Search, trigram_common, "kalo")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Search, trigram_rare, "zeppelin")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Search, trigram_absent, "zzzqqq")->Unit(benchmark::kMillisecond)->UseRealTime();
// Short texts fall back to the LIKE scan of every indexed text.
BENCHMARK_CAPTURE(BM_Search, fallback_accented_capital, "ÉC")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Search, fallback_cjk, "发票")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_AsciiLowerScan, fallback_cjk, "发票")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same searches over 100,000 jobs and 200,000 events.
void BM_SearchHundredThousand(benchmark::State& state, const char* text) {
  History& data = history(100'000);
  std::int64_t matches = 0;
  for (auto _ : state) {
    matches = data.search(text);
    benchmark::DoNotOptimize(matches);
  }
  state.counters["matches"] = static_cast<double>(matches);
}
BENCHMARK_CAPTURE(BM_SearchHundredThousand, trigram_common, "kalo")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_SearchHundredThousand, trigram_rare, "zeppelin")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_SearchHundredThousand, fallback_cjk, "发票")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The events of the jobs that are not deleted, newest first.
void BM_SnapshotEvents(benchmark::State& state) {
  History& data = history();
  std::size_t events = 0;
  for (auto _ : state) {
    auto listed = tovu::runtime::block_on(data.database->snapshot_events());
    if (!listed) throw std::runtime_error(listed.error().message);
    events = listed->size();
  }
  state.counters["events"] = static_cast<double>(events);
}
BENCHMARK(BM_SnapshotEvents)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
