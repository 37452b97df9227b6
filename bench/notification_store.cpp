// The notification store's backlog work on the 10,000-job / 20,000-event
// history with 1,000 more jobs held: 500 queued notifications of one
// application from 50 senders (batch merging gathers them ten to a sender)
// and 500 webhook jobs waiting for their summaries (a return briefing
// groups them, the notification jobs are merged first). Each run works
// inside a transaction that is rolled back, so every run sees the same
// backlog. Target: 250 ms each.
#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "base/json/parse.h"
#include "domain/model/jobs/job.h"
#include "domain/model/jobs/source.h"
#include "seeded_database.h"
#include "storage/db/briefing_delivery.h"
#include "storage/db/connection.h"
#include "storage/db/job_rows.h"
#include "storage/db/notification_batches.h"

namespace {

namespace db = tovu::storage::db;
using tovu::Result;
using tovu::domain::model::jobs::Job;
using tovu::domain::model::jobs::Source;

constexpr int kHistory = 10'000;
constexpr int kHeld = 500;  // of each kind

Result<void> put_source(db::Connection& c, Source source) {
  return db::execute(c, "INSERT INTO sources(id,data) VALUES(?1,?2)", {source.id, source.to_text()});
}

Source source(std::string id, std::string kind, bool summaries, std::string config) {
  Source s;
  s.id = std::move(id);
  s.name = s.id;
  s.kind = std::move(kind);
  s.enabled = true;
  s.summary_enabled = summaries;
  s.sensitivity = "normal";
  s.config = *tovu::json::parse(config);
  return s;
}

Result<void> hold_backlog(db::Connection& c) {
  return db::transaction(c, [&]() -> Result<void> {
    const Source chat = source("chat", "notification", false, R"({"bundle_id":"org.chat"})");
    const Source hooks = source("hooks", "webhook", true, "{}");
    for (const Source* s : {&chat, &hooks}) {
      if (auto put = put_source(c, *s); !put) return put;
    }
    for (int i = 0; i < 2 * kHeld; ++i) {
      const bool notice = i < kHeld;
      const Source& from = notice ? chat : hooks;
      const std::string id = (notice ? "notice-" : "hook-") + std::to_string(i);
      auto event = tovu::bench::put_history_event(c, from, id, "Sender " + std::to_string(i % 50), i, 0,
                                                  1'770'000'000'000 + i);
      if (!event) return tovu::fail(std::move(event.error()));
      if (notice) {
        // Captured with its sender, as the notification reader stores it.
        event->conversation_id = R"(["notification_sender","Sender )" + std::to_string(i % 50) + R"("])";
        if (auto keyed = db::execute(c, "UPDATE events SET data=?1 WHERE id=?2", {event->to_text(), event->id});
            !keyed) {
          return keyed;
        }
      }
      Job job;
      job.id = id;
      job.source_id = from.id;
      job.source_name = from.name;
      job.kind = "event";
      job.status = notice ? "queued" : "pending_summary";
      job.priority = job.sensitivity = "normal";
      job.created_at = job.updated_at = job.ready_at = event->created_at;
      job.title = event->title;
      job.text = notice ? "said something" : "";
      job.event_ids = {event->id};
      job.original_text = event->body;
      if (auto written = db::write_job(c, job); !written) return written;
    }
    return db::execute(c, "INSERT INTO meta(key,value) VALUES('backlog_pending','true'),('backlog_episode','ep')");
  });
}

tovu::bench::SeededDatabase& database() {
  static auto* seeded = [] {
    auto* made = new tovu::bench::SeededDatabase(tovu::bench::shared_history_file(kHistory));
    auto held = made->database->call_blocking(hold_backlog);
    if (!held) throw std::runtime_error(held.error().message);
    return made;
  }();
  return *seeded;
}

// `work` inside a transaction that is then rolled back.
template <class F>
void rolled_back(benchmark::State& state, F work) {
  auto& db = *database().database;
  for (auto _ : state) {
    auto ran = db.call_blocking([&](db::Connection& c) -> Result<std::size_t> {
      if (auto begun = c.execute_batch("BEGIN"); !begun) return tovu::fail(std::move(begun.error()));
      auto done = work(c);
      (void)c.execute_batch("ROLLBACK");
      return done;
    });
    if (!ran) {
      state.SkipWithError(ran.error().message.c_str());
      return;
    }
    state.counters["made"] = static_cast<double>(*ran);
  }
}

void BM_ConsolidatePending(benchmark::State& state) {
  rolled_back(state, [](db::Connection& c) -> Result<std::size_t> {
    if (auto merged = db::notification_batches::consolidate_pending(c); !merged) {
      return tovu::fail(std::move(merged.error()));
    }
    auto left = db::query_text(c, "SELECT CAST(COUNT(*) AS TEXT) FROM jobs WHERE source_id='chat'");
    if (!left) return tovu::fail(std::move(left.error()));
    return std::stoul(left->value_or("0"));
  });
}

void BM_BuildReturnBriefing(benchmark::State& state) {
  rolled_back(state, [](db::Connection& c) -> Result<std::size_t> {
    auto made = db::briefings::build_return_briefing(c);
    if (!made) return tovu::fail(std::move(made.error()));
    return made->size();
  });
}

// The same build reading every backlog job whole (the reference reading).
void BM_BuildReturnBriefingReadingEveryJob(benchmark::State& state) {
  rolled_back(state, [](db::Connection& c) -> Result<std::size_t> {
    auto made = db::briefings::build_return_briefing(c, db::briefings::BacklogRead::every);
    if (!made) return tovu::fail(std::move(made.error()));
    return made->size();
  });
}

}  // namespace

BENCHMARK(BM_ConsolidatePending)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildReturnBriefing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildReturnBriefingReadingEveryJob)->Unit(benchmark::kMillisecond);
