// The mail review list at its widest: 50 stored runs of 5,000 analysed
// members each, every run delivered (its summary job made), so that the
// review list shows all 50 with their jobs. Measured: get_mail_reviews
// through the dispatcher on a started core, the first call after the core
// started and every later one (target 100 ms), the time the store took to
// write (its triggers keep the members' states and the runs' totals), and
// the calls one list entry makes on one run, for where the time goes; and
// the one-time fill of the runs' totals in a store made before them.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "control/dispatch.h"
#include "control_server.h"
#include "review_store.h"
#include "storage/db/database.h"
#include "storage/db/mail_review.h"
#include "storage/db/review_delivery.h"
#include "storage/db/review_member_states.h"
#include "storage/db/review_reuse.h"

namespace {

namespace db = tovu::storage::db;
using tovu::bench::reviews::run_of;

constexpr int kRuns = 50;
constexpr std::uint32_t kMembers = 5'000;

struct Store {
  tovu::bench::Server server;
  double seed_ms = 0;   // storing the runs and their members, in one transaction
  double first_ms = 0;  // the first list after the store was made

  Store() {
    const auto seeding = std::chrono::steady_clock::now();
    auto seeded = server.state->core->db().call_blocking([](db::Connection& c) {
      return db::transaction(c, [&]() -> tovu::Result<void> {
        for (int i = 0; i < kRuns; ++i) {
          if (auto done = tovu::bench::reviews::store(c, run_of("run-" + std::to_string(i), 1000 + i), kMembers);
              !done) {
            return done;
          }
        }
        return {};
      });
    });
    tovu::bench::check(seeded.has_value(), "seed");
    seed_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - seeding).count();
    auto& db = server.state->core->db();
    for (int i = 0; i < kRuns; ++i) {
      auto stored = tovu::runtime::block_on(*server.runtime, db.load_review("run-" + std::to_string(i)));
      tovu::bench::check(stored.has_value(), "load");
      auto done = tovu::runtime::block_on(*server.runtime, db.deliver_review_summary(std::move(*stored), "normal"));
      tovu::bench::check(done.has_value(), "deliver");
    }
    const auto began = std::chrono::steady_clock::now();
    list();
    first_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
  }

  void list() {
    auto answer = tovu::runtime::block_on(*server.runtime, tovu::control::dispatch::dispatch(
                                                               *server.state->core, "get_mail_reviews",
                                                               tovu::json::Value::object()));
    tovu::bench::check(answer && answer->as_array()->size() == kRuns, "list");
    tovu::bench::check(!answer->as_array()->front().find("summary_job")->is_null(), "summary job");
    benchmark::DoNotOptimize(answer);
  }
};

Store& store() {
  static Store* made = new Store();  // lives to the end
  return *made;
}

void BM_GetMailReviews(benchmark::State& state) {
  auto& s = store();
  for (auto _ : state) s.list();
  state.counters["first_ms"] = s.first_ms;
  state.counters["seed_ms"] = s.seed_ms;
}
BENCHMARK(BM_GetMailReviews)->Unit(benchmark::kMillisecond);

// The one-time fill of the runs' totals when a store made before them is
// opened, undone after each iteration.
void BM_FillRunTotals(benchmark::State& state) {
  auto& s = store();
  for (auto _ : state) {
    auto filled = s.server.state->core->db().call_blocking([](db::Connection& c) -> tovu::Result<void> {
      if (auto begun = c.execute_batch("SAVEPOINT fill;DROP TABLE mail_review_run_states;"); !begun) return begun;
      auto done = db::review_member_states::migrate_runs(c);
      if (auto undone = c.execute_batch("ROLLBACK TO fill;RELEASE fill;"); !undone) return undone;
      return done;
    });
    tovu::bench::check(filled.has_value(), "fill");
  }
}
BENCHMARK(BM_FillRunTotals)->Unit(benchmark::kMillisecond)->Iterations(3);

tovu::bench::Server& server() { return store().server; }
const bool kEntryCalls = (tovu::bench::reviews::register_entry_calls(server), true);

}  // namespace
