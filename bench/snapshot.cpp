// Both flavours of the status snapshot over the control socket, on a data
// directory of 10,000 jobs and 20,000 events: the time of one answer, its
// size, and whether the full one stays under the 16 MiB answer limit
// (counter "fits_limit", 1 or 0).
#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <string_view>

#include "app/snapshot/snapshot.h"
#include "base/json/write.h"
#include "control/protocol.h"

#include "control_server.h"
#include "job_history.h"

namespace {

using namespace tovu;

bench::Server& server() {
  static bench::Server* made = [] {
    auto* made = new bench::Server();
    auto seeded = runtime::block_on(*made->runtime, made->state->core->db().call(bench::seed_job_history));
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
