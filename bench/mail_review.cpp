// The mail review store at history scale: 200 stored runs of 100 analysed
// members each, every run delivered (its summary job made), so that the
// review list shows 50 runs each with its job. Measured: get_mail_reviews
// through the dispatcher on a started core (target 500 ms), and the finish
// of one run of 500 analysed members through deliver_review_summary, its
// job made anew each time (target 100 ms).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "control/dispatch.h"
#include "control_server.h"
#include "review_store.h"
#include "domain/mail_policy/analysis.h"
#include "domain/mail_policy/records.h"
#include "domain/mail_review/keys.h"
#include "domain/mail_review/review_item.h"
#include "domain/mail_review/review_run.h"
#include "domain/record/record.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/mail_review.h"
#include "storage/db/review_delivery.h"
#include "storage/db/review_reuse.h"

namespace {

namespace db = tovu::storage::db;
namespace record = tovu::domain::record;
using tovu::domain::mail_review::ReviewRun;
using tovu::bench::reviews::run_of;

// With the large run, 201 are stored, so a list of 50 entries leaves out 151 of them.
constexpr int kRuns = 200;
constexpr std::uint32_t kMembers = 100;
constexpr std::uint32_t kLargeRun = 500;

// Stores the runs in one transaction and delivers them afterwards, since deliver loads each run
// back by its id.
struct Store {
  tovu::bench::Server server;

  Store() {
    auto seeded = server.state->core->db().call_blocking([](db::Connection& c) {
      return db::transaction(c, [&]() -> tovu::Result<void> {
        for (int i = 0; i < kRuns; ++i) {
          if (auto done = tovu::bench::reviews::store(c, run_of("run-" + std::to_string(i), 1000 + i), kMembers); !done) return done;
        }
        // The large run is stored but not delivered here; BM_DeliverLargeRun does that itself.
        return tovu::bench::reviews::store(c, run_of("large", 1), kLargeRun);
      });
    });
    tovu::bench::check(seeded.has_value(), "seed");
    for (int i = 0; i < kRuns; ++i) deliver("run-" + std::to_string(i));
  }

  // Blocks until the run is loaded, then until its delivery is done. The loaded run is moved into
  // deliver_review_summary, so another delivery needs another load.
  void deliver(const std::string& id) {
    auto& db = server.state->core->db();
    auto stored = tovu::runtime::block_on(*server.runtime, db.load_review(id));
    tovu::bench::check(stored.has_value(), "load");
    auto done = tovu::runtime::block_on(*server.runtime, db.deliver_review_summary(std::move(*stored), "normal"));
    tovu::bench::check(done.has_value(), "deliver");
  }
};

// The first call pays for the seeding, so a benchmark calls this before its timed loop.
Store& store() {
  static Store* made = new Store();  // lives to the end
  return *made;
}

void BM_GetMailReviews(benchmark::State& state) {
  auto& s = store();
  auto& core = *s.server.state->core;
  for (auto _ : state) {
    auto answer = tovu::runtime::block_on(
        *s.server.runtime, tovu::control::dispatch::dispatch(core, "get_mail_reviews", tovu::json::Value::object()));
    // The && keeps a failed answer from being read as an array.
    tovu::bench::check(answer && answer->as_array()->size() == 50, "list");
    tovu::bench::check(!answer->as_array()->front().find("summary_job")->is_null(), "summary job");
    benchmark::DoNotOptimize(answer);
  }
}
BENCHMARK(BM_GetMailReviews)->Unit(benchmark::kMillisecond);

tovu::bench::Server& server() { return store().server; }
// The function server is handed over, not its result, so this initializer does not itself build
// the store. The comma expression gives the constant its value.
const bool kEntryCalls = (tovu::bench::reviews::register_entry_calls(server), true);

void BM_DeliverLargeRun(benchmark::State& state) {
  auto& s = store();
  auto& db = s.server.state->core->db();
  for (auto _ : state) {
    state.PauseTiming();
    auto cleared = db.call_blocking([](db::Connection& c) {
      // Both subqueries find the job through mail_review_delivery, so the row there goes last;
      // deleted first, it would leave the job and the scope row behind.
      return c.execute_batch(
          "DELETE FROM jobs WHERE id IN (SELECT job_id FROM mail_review_delivery WHERE run_id='large');"
          "DELETE FROM mail_review_scope_delivery WHERE job_id IN (SELECT job_id FROM mail_review_delivery WHERE "
          "run_id='large');DELETE FROM mail_review_delivery WHERE run_id='large';");
    });
    tovu::bench::check(cleared.has_value(), "clear");
    // Loaded anew for each iteration, as the delivery consumes the run, and with the timer paused,
    // so that the delivery alone is measured.
    auto stored = tovu::runtime::block_on(*s.server.runtime, db.load_review("large"));
    tovu::bench::check(stored.has_value(), "load");
    state.ResumeTiming();
    auto done = tovu::runtime::block_on(*s.server.runtime, db.deliver_review_summary(std::move(*stored), "normal"));
    tovu::bench::check(done.has_value(), "deliver");
  }
}
BENCHMARK(BM_DeliverLargeRun)->Unit(benchmark::kMillisecond);

}  // namespace
