// Control round trips over one authenticated connection on a real Unix
// socket: "actions.list" (no storage) against a bare frame echo of the same
// request and answer sizes, "service.status", and one 16 MiB chunked answer.
// Target: the median round trip at most 3 times the bare echo's.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <boost/asio/local/connect_pair.hpp>
#include <boost/asio/local/stream_protocol.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/core/core.h"
#include "app/events.h"
#include "app/host/core_options.h"
#include "app/shutdown.h"
#include "base/json/write.h"
#include "base/runtime/runtime.h"
#include "control/client.h"
#include "control/dispatch.h"
#include "control/leases.h"
#include "control/server/connection.h"
#include "control/server/names.h"
#include "control/server/state.h"
#include "storage/env_file/store.h"
#include "storage/paths.h"
#include "storage/private_files.h"

#include "control_server.h"

namespace {

namespace asio = boost::asio;
namespace fs = std::filesystem;
using namespace tovu;
using Clock = std::chrono::steady_clock;

using tovu::bench::Server;

// Built on the first call and never deleted, so the runtime and its accept loop stay up until the
// process ends. Benchmarks call this before their timed loop, which keeps the start-up out of the
// samples.
Server& server() {
  static Server* made = [] {
    auto* made = new Server();
    // The handler ignores the method and parameters it is given: each request that dispatch passes
    // to it gets the same text of kMaxContent less 64 bytes. BM_Chunked16MiB relies on this for
    // "get_snapshot".
    control::dispatch::install([](app::core::Core&, std::string, json::Value) -> asio::awaitable<control::dispatch::Answer> {
      co_return json::Value(std::string(control::kMaxContent - 64, 'x'));
    });
    return made;
  }();
  return *made;
}

// Takes the samples by mutable reference because finding the median reorders them. With no samples
// it adds no counters, as there is no middle element to read.
void report(benchmark::State& state, std::vector<double>& micros) {
  if (micros.empty()) return;
  // A partial sort is enough to put the middle sample in place. An even count yields the upper
  // middle: of 4 samples, index 2, the third smallest.
  std::nth_element(micros.begin(), micros.begin() + micros.size() / 2, micros.end());
  state.counters["median_us"] = micros[micros.size() / 2];
  // kIsRate divides the iterations by the elapsed time, which is wall time here because the
  // benchmarks ask for UseRealTime.
  state.counters["round_trips_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

template <class Call>
void timed(benchmark::State& state, Call call) {
  std::vector<double> micros;
  // Room for 65,536 samples up front, so that shorter runs never reallocate inside the loop. The
  // push itself falls after the second clock reading and so outside the sample.
  micros.reserve(1 << 16);
  for (auto _ : state) {
    const auto start = Clock::now();
    call();
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  report(state, micros);
}

// The texts of one "actions.list" exchange, for the echo to match.
std::pair<std::string, std::string> actions_list_texts() {
  json::Object request;
  request.emplace("expected_revision", nullptr);
  request.emplace("id", 2);
  request.emplace("jsonrpc", "2.0");
  request.emplace("method", "actions.list");
  request.emplace("params", json::Value::object());
  request.emplace("request_key", nullptr);
  const json::Value reply = control::success(json::Value(2), control::server::actions_list());
  return {json::write_compact(json::Value(std::move(request))), json::write_compact(reply)};
}

// Answers each frame with the same reply without looking at it, until a read fails, the peer
// closes or a write fails. The stream is held by reference, so the caller must keep it alive until
// this coroutine has ended.
asio::awaitable<void> echo(control::Stream& stream, std::string reply) {
  for (;;) {
    auto frame = co_await control::read_frame(stream);
    if (!frame || !*frame) co_return;
    if (!co_await control::write_frame_text(stream, reply)) co_return;
  }
}

void BM_BareEcho(benchmark::State& state) {
  auto& s = server();
  auto [request, reply] = actions_list_texts();
  control::Stream near(s.runtime->executor()), far(s.runtime->executor());
  asio::local::connect_pair(near, far);
  auto echoing = s.runtime->spawn(echo(far, reply), "echo");
  timed(state, [&] {
    // Each trip enters the runtime through its own block_on, as call_method does, so both medians
    // carry that cost. The lambda's captures stay valid because the closure lives until block_on
    // returns.
    runtime::block_on(*s.runtime, [&]() -> asio::awaitable<void> {
      auto sent = co_await control::write_frame_text(near, request);
      auto back = co_await control::read_frame(near);
      benchmark::DoNotOptimize(back);
      (void)sent;
    }());
  });
  // Closing the near end is what ends the echo's read loop; joining first would wait forever. The
  // join must come before the return, since the echo still refers to the local far stream.
  near.close();
  echoing.join_blocking();
}
BENCHMARK(BM_BareEcho)->UseRealTime();

void call_method(benchmark::State& state, const char* method) {
  auto& s = server();
  // Connected once, before the timing starts, so the samples hold only calls on an open
  // connection.
  auto client = s.client();
  timed(state, [&] {
    auto answer = runtime::block_on(*s.runtime, control::client::call(client, method, json::Value::object()));
    if (!answer) state.SkipWithError(answer.error().message.c_str());
    benchmark::DoNotOptimize(answer);
  });
}

void BM_ActionsList(benchmark::State& state) { call_method(state, "actions.list"); }
BENCHMARK(BM_ActionsList)->UseRealTime();

void BM_ServiceStatus(benchmark::State& state) { call_method(state, "service.status"); }
BENCHMARK(BM_ServiceStatus)->UseRealTime();

// One answer of 16 MiB less 64 bytes of text: 64 chunk frames of hex.
void BM_Chunked16MiB(benchmark::State& state) { call_method(state, "get_snapshot"); }
BENCHMARK(BM_Chunked16MiB)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
