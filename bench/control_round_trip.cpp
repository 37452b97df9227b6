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
#include "app/host/core_options.h"
#include "base/json/write.h"
#include "base/runtime/runtime.h"
#include "control/client.h"
#include "control/dispatch.h"
#include "control/events.h"
#include "control/leases.h"
#include "control/server/connection.h"
#include "control/server/names.h"
#include "control/server/state.h"
#include "service/shutdown.h"
#include "storage/env_file/store.h"
#include "storage/paths.h"
#include "storage/private_files.h"

namespace {

namespace asio = boost::asio;
namespace fs = std::filesystem;
using namespace tovu;
using Clock = std::chrono::steady_clock;

void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(what);
}

// One service core and control server for the whole program (the
// environment store is process-wide).
struct Server {
  fs::path dir;
  std::unique_ptr<runtime::Runtime> runtime;
  std::shared_ptr<control::server::ServerState> state;
  std::optional<asio::local::stream_protocol::acceptor> listener;
  std::optional<service::ShutdownReceiver> shutdown;

  Server() {
    std::string pattern = "/tmp/tovu-bench-XXXXXX";
    check(::mkdtemp(pattern.data()) != nullptr, "mkdtemp");
    dir = pattern;
    static fs::path made;
    made = dir;
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(made, ignored);
    });
    check(storage::paths::set_service_data_dir(dir).has_value(), "data dir");
    auto env = storage::env_file::EnvStore::open(dir, {}, {});
    check(env && storage::env_file::set_global(*env).has_value(), "environment");
    check(storage::private_files::directory(dir / "control").has_value(), "control dir");
    check(storage::private_files::directory(dir / "logs").has_value(), "logs dir");
    const std::string token(48, 'k');
    check(storage::private_files::write(dir / "control/owner.token", token, std::nullopt).has_value(), "token");
    runtime = std::move(*runtime::Runtime::create());
    app::host::CoreOptions options;
    options.data_dir = dir;
    options.resources_dir = dir;
    options.log_dir = dir / "logs";
    auto core = runtime::block_on(*runtime, app::core::Core::start(std::move(options)));
    check(core.has_value(), "core");
    auto [sender, receiver] = service::make_shutdown();
    shutdown.emplace(std::move(receiver));
    state = std::make_shared<control::server::ServerState>();
    state->owner_token = token;
    state->core = *core;
    state->events = std::make_shared<control::events::Events>(128);
    state->shutdown = sender;
    state->leases = std::make_shared<control::leases::Leases>();
    state->request_tasks.emplace(*runtime);
    listener.emplace(runtime->executor(), asio::local::stream_protocol::endpoint((dir / "control/owner.sock").string()));
    runtime->spawn(accept(*listener, state), "accept");
    control::dispatch::install([](app::core::Core&, std::string, json::Value) -> asio::awaitable<control::dispatch::Answer> {
      co_return json::Value(std::string(control::kMaxContent - 64, 'x'));
    });
  }

  static asio::awaitable<void> accept(asio::local::stream_protocol::acceptor& listener,
                                      std::shared_ptr<control::server::ServerState> state) {
    for (;;) {
      auto socket = co_await listener.async_accept(asio::use_awaitable);
      state->request_tasks->spawn(serve(std::move(socket), state), "connection");
    }
  }
  static asio::awaitable<void> serve(control::Stream socket, std::shared_ptr<control::server::ServerState> state) {
    (void)co_await control::server::connection::run(std::move(socket), state, std::nullopt);
  }

  control::client::Client client() {
    auto connected = runtime::block_on(*runtime, control::client::connect(dir));
    check(connected.has_value(), "connect");
    return std::move(*connected);
  }
};

Server& server() {
  static Server* made = new Server();
  return *made;
}

void report(benchmark::State& state, std::vector<double>& micros) {
  if (micros.empty()) return;
  std::nth_element(micros.begin(), micros.begin() + micros.size() / 2, micros.end());
  state.counters["median_us"] = micros[micros.size() / 2];
  state.counters["round_trips_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

template <class Call>
void timed(benchmark::State& state, Call call) {
  std::vector<double> micros;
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
    runtime::block_on(*s.runtime, [&]() -> asio::awaitable<void> {
      auto sent = co_await control::write_frame_text(near, request);
      auto back = co_await control::read_frame(near);
      benchmark::DoNotOptimize(back);
      (void)sent;
    }());
  });
  near.close();
  echoing.join_blocking();
}
BENCHMARK(BM_BareEcho)->UseRealTime();

void call_method(benchmark::State& state, const char* method) {
  auto& s = server();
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
