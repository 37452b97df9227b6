// Both flavours of the status snapshot over the control socket, on a data
// directory of 10,000 jobs and 20,000 events: the time of one answer, its
// size, and whether the full one stays under the 16 MiB answer limit
// (counter "fits_limit", 1 or 0).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/snapshot/snapshot.h"
#include "base/json/write.h"
#include "control/protocol.h"
#include "domain/model/jobs/event_record.h"
#include "domain/model/jobs/job.h"
#include "storage/db/connection.h"
#include "storage/db/job_rows.h"

#include "control_server.h"

namespace {

using namespace tovu;
namespace db = storage::db;

constexpr int kJobs = 10'000;
constexpr int kEventsPerJob = 2;
constexpr std::int64_t kStart = 1'760'000'000'000;

Result<void> seed(db::Connection& connection) {
  return db::transaction(connection, [&]() -> Result<void> {
    for (int i = 0; i < kJobs; ++i) {
      domain::model::jobs::Job job;
      job.id = "job-" + std::to_string(i);
      job.source_id = "mail";
      job.source_name = "Mail";
      job.kind = "event";
      job.status = i % 4 == 0 ? "queued" : "completed";
      job.priority = job.sensitivity = "normal";
      job.created_at = job.updated_at = job.ready_at = kStart + i * 60'000;
      job.title = "Message " + std::to_string(i) + " about the quarterly report";
      job.text = "A summary of message " + std::to_string(i) + " that is spoken to the user in full.";
      for (int e = 0; e < kEventsPerJob; ++e) {
        domain::model::jobs::EventRecord event;
        event.id = "event-" + std::to_string(i) + "-" + std::to_string(e);
        event.source_id = "mail";
        event.source = "Mail";
        event.source_kind = "mail";
        event.title = job.title;
        event.body = std::string(400, 'b');
        event.priority = event.sensitivity = "normal";
        event.created_at = job.created_at + e;
        if (auto added = db::execute_bound(
                connection, "INSERT INTO events(id,source_id,created_at,data) VALUES(?1,?2,?3,?4)",
                {event.id, event.source_id, event.created_at, event.to_text()});
            !added) {
          return added;
        }
        job.event_ids.push_back(event.id);
      }
      if (auto written = db::write_job(connection, job); !written) return written;
    }
    return {};
  });
}

bench::Server& server() {
  static bench::Server* made = [] {
    auto* made = new bench::Server();
    auto seeded = runtime::block_on(*made->runtime, made->state->core->db().call(seed));
    bench::check(seeded.has_value(), "seed");
    return made;
  }();
  return *made;
}

constexpr std::string_view kFull = "get_snapshot";

void snapshot(benchmark::State& state, std::string_view method) {
  auto& s = server();
  auto client = s.client();
  std::size_t bytes = 0;
  std::optional<std::string> refused;
  for (auto _ : state) {
    auto answer = runtime::block_on(*s.runtime, control::client::call(client, std::string(method), json::Value::object()));
    state.PauseTiming();
    if (answer) {
      bytes = json::write_compact(*answer).size();
    } else if (!refused) {
      // Refused over the socket (an answer above the limit): the size is the
      // one the builder produced.
      refused = answer.error().message;
      auto built = runtime::block_on(*s.runtime, app::snapshot::build(*s.state->core, method == kFull));
      if (built) bytes = json::write_compact(*built).size();
    }
    state.ResumeTiming();
  }
  state.counters["answer_bytes"] = static_cast<double>(bytes);
  state.counters["fits_limit"] = !refused && bytes <= control::kMaxContent ? 1 : 0;
  if (refused) state.SetLabel(*refused);
}

void BM_GetSnapshot(benchmark::State& state) { snapshot(state, "get_snapshot"); }
BENCHMARK(BM_GetSnapshot)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_WorkspaceGet(benchmark::State& state) { snapshot(state, "workspace.get"); }
BENCHMARK(BM_WorkspaceGet)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
