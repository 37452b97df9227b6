// The background workers' storage work on the job store's fixture of
// 10,000 jobs with 20,000 events:
//   - the hourly history sweep when one more hour of history became old
//     (goal 100 ms), and the sweep after the retention period was lowered
//     so that half of the fixture is old (goal 2 s);
//   - for comparison, old events tested against every job's event list
//     (json_each over all jobs) instead of the job_events side table, on
//     100 old events;
//   - the storage calls of an idle summary pass (recovery sweep, re-read
//     expiry, batch claim, backlog flag, candidates) and of an idle
//     translation pass with 100 failed translations listed (the running
//     summary test, the list, the claims the worker still asks for), goal
//     10 ms each.
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

#include "domain/model/clock.h"
#include "domain/model/jobs/event_record.h"
#include "domain/model/jobs/job.h"
#include "domain/model/jobs/source.h"
#include "seeded_database.h"
#include "storage/db/briefing_delivery.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/external_batches.h"
#include "storage/db/job_rows.h"
#include "storage/db/summary_pass.h"
#include "app/scheduler/translation/worker.h"
#include "base/runtime/runtime.h"

namespace {

namespace db = tovu::storage::db;
namespace jobs = tovu::domain::model::jobs;

constexpr std::int64_t kDay = 86'400'000;
constexpr std::int64_t kHour = 3'600'000;
constexpr int kJobs = 10'000;

// 10,000 ended jobs with two events each, spread evenly over `span` ms up
// to `now`; the first `failed_translations` carry a failed translation.
auto history(std::int64_t now, std::int64_t span, int failed_translations = 0) {
  return [=](db::Connection& c) {
    return db::transaction(c, [&]() -> tovu::Result<void> {
      jobs::Source source;
      source.id = "src";
      source.name = "Bench";
      source.kind = "webhook";
      source.enabled = true;
      source.sensitivity = "normal";
      source.summary_enabled = true;
      if (auto put = db::execute(c, "INSERT INTO sources(id,data) VALUES(?1,?2)", {source.id, source.to_text()});
          !put) {
        return put;
      }
      for (int i = 0; i < kJobs; ++i) {
        const std::int64_t at = now - span + static_cast<std::int64_t>(i) * (span / kJobs);
        jobs::Job job;
        job.id = "job-" + std::to_string(i);
        job.source_id = source.id;
        job.source_name = source.name;
        job.kind = "event";
        job.priority = "normal";
        job.sensitivity = "normal";
        job.title = "Message " + std::to_string(i);
        job.text = "Summary of message " + std::to_string(i);
        job.status = "completed";
        job.created_at = at;
        job.updated_at = at;
        job.ready_at = at;
        job.output_language = "zh";
        if (i < failed_translations) {
          job.content.input_key = "in-" + std::to_string(i);
          job.content.translation_key = "key";
          job.content.translation_state = "failed";
          job.status = "queued";
        }
        for (int e = 0; e < 2; ++e) {
          auto event = tovu::bench::put_history_event(c, source, job.id, job.title, i, e, at);
          if (!event) return tovu::fail(std::move(event.error()));
          job.event_ids.push_back(event->id);
        }
        if (auto written = db::write_job(c, job); !written) return written;
      }
      return tovu::Result<void>();
    });
  };
}

tovu::runtime::Runtime& bench_runtime() {
  static auto* runtime = tovu::runtime::Runtime::create()->release();  // lives to the end
  return *runtime;
}

template <class T>
T await(boost::asio::awaitable<T> call) {
  return tovu::runtime::block_on(bench_runtime(), std::move(call));
}

void sweep(const db::Database& database, std::int64_t cutoff, std::int64_t now) {
  auto swept = await(database.sweep_history(cutoff, now));
  if (!swept) throw std::runtime_error(swept.error().message);
}

// Seven days of history at the hour that ages: each iteration sweeps the
// next hour.
void BM_HourlySweepOfAnHourOfNewlyOldData(benchmark::State& state) {
  const std::int64_t now = tovu::domain::model::now_ms();
  tovu::bench::SeededDatabase seeded(history(now, 7 * kDay));
  std::int64_t cutoff = now - 7 * kDay;
  sweep(*seeded.database, cutoff, now);
  for (auto _ : state) {
    cutoff += kHour;
    sweep(*seeded.database, cutoff, now);
  }
}
BENCHMARK(BM_HourlySweepOfAnHourOfNewlyOldData)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(24);

// Fourteen days of history when the period drops to seven.
void BM_SweepAfterTheRetentionPeriodWasHalved(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    const std::int64_t now = tovu::domain::model::now_ms();
    auto seeded = std::make_unique<tovu::bench::SeededDatabase>(history(now, 14 * kDay));
    state.ResumeTiming();
    sweep(*seeded->database, now - 7 * kDay, now);
    state.PauseTiming();
    seeded.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SweepAfterTheRetentionPeriodWasHalved)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// 100 old events that no job lists, beside the 10,000 jobs (each rolled
// back, so every iteration deletes the same rows).
void old_events(benchmark::State& state, const std::string& test) {
  const std::int64_t now = tovu::domain::model::now_ms();
  tovu::bench::SeededDatabase seeded(history(now, 7 * kDay));
  auto loose = seeded.database->call_blocking([](db::Connection& c) -> tovu::Result<void> {
    for (int i = 0; i < 100; ++i) {
      if (auto put = db::execute(c, "INSERT INTO events(id,source_id,created_at,data) VALUES(?1,'src',1,'{}')",
                                 {"loose-" + std::to_string(i)});
          !put) {
        return put;
      }
    }
    return {};
  });
  if (!loose) throw std::runtime_error(loose.error().message);
  const std::string sql = "DELETE FROM events WHERE created_at<2 AND " + test;
  for (auto _ : state) {
    auto ran = seeded.database->call_blocking([&](db::Connection& c) -> tovu::Result<void> {
      if (auto begun = c.execute_batch("BEGIN"); !begun) return begun;
      auto deleted = db::execute_changes(c, sql);
      (void)c.execute_batch("ROLLBACK");
      if (!deleted) return tovu::fail(std::move(deleted.error().message));
      if (*deleted != 100) return tovu::fail("expected 100 deletions");
      return {};
    });
    if (!ran) throw std::runtime_error(ran.error().message);
  }
}
void BM_OldEventsTestedAgainstEveryJobsList(benchmark::State& state) {
  old_events(state, "NOT EXISTS (SELECT 1 FROM jobs j, json_each(j.data,'$.event_ids') ids WHERE ids.value=events.id)");
}
BENCHMARK(BM_OldEventsTestedAgainstEveryJobsList)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
void BM_OldEventsTestedAgainstTheSideTable(benchmark::State& state) {
  old_events(state, "NOT EXISTS (SELECT 1 FROM job_events je WHERE je.event_id=events.id)");
}
BENCHMARK(BM_OldEventsTestedAgainstTheSideTable)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_IdleSummaryPassStorageCalls(benchmark::State& state) {
  const std::int64_t now = tovu::domain::model::now_ms();
  tovu::bench::SeededDatabase seeded(history(now, 7 * kDay));
  const db::Database& database = *seeded.database;
  for (auto _ : state) {
    const std::int64_t at = tovu::domain::model::now_ms();
    auto recovered = await(database.recover_jobs(at));
    auto reloads = await(database.expire_mail_reloads(at));
    auto batch = await(database.claim_batches(at));
    auto backlog = await(database.read([](db::Connection& c) { return db::briefings::backlog_pending(c); }));
    // The first page of the candidates, as a pass reads it.
    auto candidates = await(database.summary_candidates(std::nullopt, 64));
    if (!recovered || !reloads || !batch || !backlog || !candidates) throw std::runtime_error("pass failed");
    benchmark::DoNotOptimize(candidates->jobs.size());
  }
}
BENCHMARK(BM_IdleSummaryPassStorageCalls)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_IdleTranslationPassWithOneHundredFailed(benchmark::State& state) {
  const std::int64_t now = tovu::domain::model::now_ms();
  tovu::bench::SeededDatabase seeded(history(now, 7 * kDay, 100));
  const db::Database& database = *seeded.database;
  for (auto _ : state) {
    auto running = await(database.summary_attempt_active());
    auto listed = await(database.translation_jobs());
    if (!running || !listed || listed->size() != 100) throw std::runtime_error("listing failed");
    for (const jobs::Job& job : *listed) {
      if (!tovu::app::scheduler::translation::worth_claiming(job, "key")) continue;
      auto claim = await(database.claim_translation(job.id, job.content.input_key, "key", now));
      if (!claim || *claim) throw std::runtime_error("a failed translation was claimed");
    }
  }
}
BENCHMARK(BM_IdleTranslationPassWithOneHundredFailed)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
