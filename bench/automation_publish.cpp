// Core::ingest of one item on a started core with 0, 10 and 100 automation
// rules, none of which listens to "message.received": the intake reads and
// decodes every rule on every item, and the rules may add at most 1 ms to
// an item at 100 rules. The 0-rule case runs first and last, so that the
// growth of the job table between the cases shows. The intake's time is
// mostly its commit; `publish_with_rules` is the publication alone, one
// storage call that reads the same rules and dispatches nothing.
#include <benchmark/benchmark.h>

#include <string>

#include "control_server.h"
#include "domain/model/clock.h"
#include "domain/model/jobs/automation.h"
#include "domain/model/jobs/incoming.h"
#include "domain/model/jobs/source.h"
#include "storage/db/automation.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"

namespace {

namespace bench = tovu::bench;
namespace jobs = tovu::domain::model::jobs;
namespace db = tovu::storage::db;

bench::Server& server() {
  static bench::Server* made = new bench::Server();
  return *made;
}

jobs::Source webhook() {
  jobs::Source source;
  source.id = "bench-hook";
  source.name = "Bench";
  source.kind = "webhook";
  source.enabled = true;
  source.sensitivity = "normal";
  source.config = tovu::json::Value::object();
  source.created_at = tovu::domain::model::now_ms();
  return source;
}

// The source, and exactly `count` rules for another event.
void prepare(const jobs::Source& source, int count) {
  auto done = server().state->core->db().call_blocking(
      [data = source.to_text(), count](db::Connection& c) -> tovu::Result<void> {
        if (auto put = db::execute(c, "INSERT OR REPLACE INTO sources(id,data) VALUES('bench-hook',?1)", {data});
            !put) {
          return put;
        }
        if (auto cleared = c.execute_batch("DELETE FROM automations;"); !cleared) return cleared;
        for (int i = 0; i < count; ++i) {
          jobs::AutomationRule rule;
          rule.revision = 1;
          rule.id = "rule-" + std::to_string(1000 + i);
          rule.name = "Summary hook " + std::to_string(i);
          rule.trigger = "summary.ready";
          rule.enabled = true;
          rule.executable = "/usr/local/bin/notify-summary";
          rule.args = {"--channel", "desk", "--verbose"};
          rule.timeout_seconds = 30;
          if (auto put = db::execute(c, "INSERT INTO automations(id,data) VALUES(?1,?2)", {rule.id, rule.write_json()});
              !put) {
            return put;
          }
        }
        return {};
      });
  bench::check(done.has_value(), "prepare");
}

void ingest_with_rules(benchmark::State& state) {
  auto& s = server();
  const jobs::Source source = webhook();
  prepare(source, static_cast<int>(state.range(0)));
  std::int64_t n = 0;
  for (auto _ : state) {
    jobs::Incoming item;
    item.title = "Build " + std::to_string(n);
    item.body = "Pipeline " + std::to_string(n++) + " finished without errors.";
    auto taken = tovu::runtime::block_on(*s.runtime, s.state->core->ingest(source, item, "event", std::nullopt));
    bench::check(taken.has_value(), "ingest");
  }
  state.counters["rules"] = static_cast<double>(state.range(0));
}

void publish_with_rules(benchmark::State& state) {
  auto& s = server();
  prepare(webhook(), static_cast<int>(state.range(0)));
  tovu::json::Value payload = tovu::json::Value::object();
  payload["job_id"] = "bench-job";
  payload["title"] = "Build";
  payload["text"] = "Pipeline finished without errors.";
  for (auto _ : state) {
    auto published = s.state->core->db().call_blocking([&payload](db::Connection& c) {
      return db::automation::publish(c, "message.received:bench", "message.received", std::string("bench-hook"),
                                     payload);
    });
    bench::check(published.has_value(), "publish");
  }
  state.counters["rules"] = static_cast<double>(state.range(0));
}

BENCHMARK(publish_with_rules)->Arg(0)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

BENCHMARK(ingest_with_rules)->Arg(0)->Arg(10)->Arg(100)->Arg(0)->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace
