// The windows of a return briefing's build, each in its own transaction
// as the delivery runs them, over the shared history (`jobs` jobs) with
// 2,500 webhook jobs waiting for their summary (50 briefings of 50): the
// ones whose last attempt found no AI service (a return timeline: the
// members keep their status and take a ready time) or ones never tried (an
// ordinary briefing: the members become its members); `mails` mails read
// and announced before beside them. Each run gathers them in a fresh copy
// of the history. The counters give, for the windows that write a
// briefing (`write_*`) and for the others (`other_*`), the median and
// longest time each held the database thread (wall) and its CPU time.
// Target: a window's cost does not grow with the mail history, and no
// window holds the thread 100 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "domain/model/jobs/job.h"
#include "mail_history.h"
#include "seeded_database.h"
#include "storage/db/briefing_delivery.h"
#include "storage/db/briefings.h"
#include "storage/db/connection.h"
#include "storage/db/job_rows.h"
#include "storage/db/withheld_codes.h"

namespace {

namespace db = tovu::storage::db;
using tovu::Result;
using tovu::domain::model::jobs::EventRecord;
using tovu::domain::model::jobs::Job;
using tovu::bench::event_of;
using tovu::bench::job_of;
using tovu::bench::keep_mails;
using tovu::bench::thread_cpu_ms;

constexpr int kWaiting = 2'500;

Result<void> hold_backlog(db::Connection& c, bool timeline) {
  return db::transaction(c, [&]() -> Result<void> {
    if (auto source = tovu::bench::add_flood_source(c); !source) return source;
    std::mt19937 random(11);
    const std::vector<std::string> vocabulary = tovu::bench::history_words(random);
    std::uniform_int_distribution<std::size_t> pick(0, vocabulary.size() - 1);
    const auto words = [&](int count) {
      std::string text;
      for (int i = 0; i < count; ++i) text += (text.empty() ? "" : " ") + vocabulary[pick(random)];
      return text;
    };
    for (int i = 0; i < kWaiting; ++i) {
      const std::int64_t at = 1'770'000'000'000 + i * 1'000LL;
      EventRecord event = event_of("flood-" + std::to_string(i), "flood", "Flood", "webhook", at);
      event.title = words(5);
      event.body = words(40);
      const bool coded = i % 10 == 3;
      const std::string code = std::to_string(551000 + i % 1000);
      if (coded) event.body += " Your sign-in code is " + code + ".";
      if (auto put = tovu::bench::insert_event(c, event); !put) return put;
      if (coded) {
        if (auto kept = db::withheld_codes::add_for_event(c, event.id, {code}); !kept) return kept;
      }
      Job job = job_of("flood-job-" + std::to_string(i), "event", "pending_summary", event);
      job.original_text = event.body;
      if (timeline) {
        job.ready_at = at + 30'000;
        job.summary_retry.attempts = 1;
        job.summary_retry.failure_kind = "connection";
        job.wait_reason = "summary_retry_scheduled";
      }
      if (auto written = db::write_job(c, job); !written) return written;
    }
    return db::briefings::set_pending(c);
  });
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void BM_ReturnBriefingWindows(benchmark::State& state) {
  const int jobs = static_cast<int>(state.range(0));
  const bool timeline = state.range(1) != 0;
  const int mails = static_cast<int>(state.range(2));
  std::vector<double> write_wall, write_cpu, other_wall, other_cpu;
  std::size_t made_total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    tovu::bench::SeededDatabase copy(tovu::bench::shared_history_file(jobs));
    auto held = copy.database->call_blocking([timeline, mails](db::Connection& c) -> Result<void> {
      if (auto kept = keep_mails(c, mails); !kept) return kept;
      return hold_backlog(c, timeline);
    });
    if (!held) {
      state.SkipWithError(held.error().message.c_str());
      return;
    }
    state.ResumeTiming();
    db::briefings::ReturnBriefingBuild build;
    while (!build.ended()) {
      struct Window {
        std::size_t made = 0;
        double cpu = 0;
        double wall = 0;
      };
      auto window = copy.database->call_blocking([&build](db::Connection& c) -> Result<Window> {
        const double cpu = thread_cpu_ms();
        const auto began = std::chrono::steady_clock::now();
        auto made = db::transaction(c, db::CommitWait::none, [&] { return build.step(c); });
        if (!made) return tovu::fail(std::move(made.error()));
        return Window{made->size(), thread_cpu_ms() - cpu,
                      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count()};
      });
      if (!window) {
        state.SkipWithError(window.error().message.c_str());
        return;
      }
      const double wall = window->wall;
      if (window->made == 0) {
        other_wall.push_back(wall);
        other_cpu.push_back(window->cpu);
      } else {
        write_wall.push_back(wall);
        write_cpu.push_back(window->cpu);
        made_total += window->made;
      }
    }
    state.PauseTiming();
    copy.close();
    state.ResumeTiming();
  }
  state.counters["briefings"] = static_cast<double>(made_total) / static_cast<double>(state.iterations());
  const auto report = [&](const std::string& name, const std::vector<double>& values) {
    state.counters[name + "_median_ms"] = median(values);
    state.counters[name + "_max_ms"] = values.empty() ? 0 : *std::max_element(values.begin(), values.end());
  };
  report("write_wall", write_wall);
  report("write_cpu", write_cpu);
  report("other_wall", other_wall);
  report("other_cpu", other_cpu);
}

}  // namespace

BENCHMARK(BM_ReturnBriefingWindows)
    ->ArgNames({"jobs", "timeline", "mails"})
    ->Args({100'000, 1, 0})
    ->Args({100'000, 0, 0})
    ->Args({100'000, 1, 20'000})
    ->Args({100'000, 1, 50'000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
