// The local HTTP API under load from wrk on loopback, against `serve` on a
// real core with its request windows raised, and a bare Beast handler
// answering 200 as the floor, in the same run. POST /v1/events at 1 and 8
// connections (a Lua script makes the POST), GET /v1/health at 8, and a
// refusal by the client window (429). The three storage steps of a submit
// (token lookup, intake, activity mark) are timed on their own.
// Targets (Release): median POST -> 202 at most 5 ms at 1 connection; at
// least 300 events per second with p99 under 50 ms at 8 connections; health
// at least 5,000 requests per second and within 3x the bare handler.
#include <benchmark/benchmark.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "app/local_api.h"
#include "base/process/process.h"
#include "domain/model/clock.h"
#include "integrations/api/api.h"
#include "storage/db/tokens.h"

#include "../tests/support/source_record.h"
#include "control_server.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using namespace tovu;
using Clock = std::chrono::steady_clock;

constexpr std::string_view kToken = "tovu_bench_token_0123456789abcdef0123456789abcdef";

std::uint16_t free_port() {
  asio::io_context io;
  tcp::acceptor probe(io, {asio::ip::address_v4::loopback(), 0});
  return probe.local_endpoint().port();
}

// The durations of the intake calls the server made, in microseconds.
struct IntakeTimes {
  std::mutex mutex;
  std::vector<double> micros;
  double median() {
    std::lock_guard lock(mutex);
    if (micros.empty()) return 0;
    std::nth_element(micros.begin(), micros.begin() + micros.size() / 2, micros.end());
    return micros[micros.size() / 2];
  }
};

asio::awaitable<Result<storage::db::jobs_store::IngestResult>> timed_ingest(
    integrations::api::Ingest inner, IntakeTimes* times, domain::model::jobs::Source source,
    domain::model::jobs::Incoming item, std::string kind, std::optional<std::string> key) {
  const auto start = Clock::now();
  auto made = co_await inner(std::move(source), std::move(item), std::move(kind), std::move(key));
  const double micros = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
  std::lock_guard lock(times->mutex);
  times->micros.push_back(micros);
  co_return made;
}

// The core with a webhook source and `serve` on a port of its own.
struct Api {
  bench::Server& server;
  std::uint16_t port = 0;
  runtime::TaskHandle task;
  IntakeTimes intake;

  explicit Api(bench::Server& s) : server(s) {
    auto& core = *server.state->core;
    const auto source = testing::source_record("bench-hook", "webhook");
    bench::check(runtime::block_on(*server.runtime, core.db().save_source(source, std::string(kToken))).has_value(),
                 "source");
    port = free_port();
    {
      auto settings = core.settings().lock_anyway();
      settings->server.port = port;
      settings->server.host = "127.0.0.1";
      settings->server.enabled = true;
    }
    integrations::api::Limits limits;
    limits.per_client = 1'000'000'000;
    limits.per_source = 1'000'000'000;
    auto host = app::local_api::host(server.state->core);
    host.ingest = [inner = host.ingest, times = &intake](domain::model::jobs::Source source,
                                                         domain::model::jobs::Incoming item, std::string kind,
                                                         std::optional<std::string> key) {
      return timed_ingest(inner, times, std::move(source), std::move(item), std::move(kind), std::move(key));
    };
    task = server.runtime->spawn(integrations::api::serve(std::move(host), limits), "api");
    for (int i = 0; i < 200 && !core.runtime().lock_anyway()->api_running; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
};

Api& api() {
  static Api* made = new Api(*new bench::Server());
  return *made;
}

// The bare floor: HTTP/1.1 keep-alive, every request answered 200 "{}".
asio::awaitable<void> bare_connection(tcp::socket socket) {
  beast::flat_buffer buffer;
  for (;;) {
    http::request<http::string_body> request;
    boost::system::error_code error;
    co_await http::async_read(socket, buffer, request, asio::redirect_error(asio::use_awaitable, error));
    if (error) co_return;
    http::response<http::string_body> response(http::status::ok, 11);
    response.set(http::field::content_type, "application/json");
    response.body() = "{}";
    response.keep_alive(request.keep_alive());
    response.prepare_payload();
    co_await http::async_write(socket, response, asio::redirect_error(asio::use_awaitable, error));
    if (error || !request.keep_alive()) co_return;
  }
}

asio::awaitable<void> bare_accept(tcp::acceptor& acceptor, runtime::Runtime& on) {
  for (;;) {
    tcp::socket socket = co_await acceptor.async_accept(asio::use_awaitable);
    on.spawn(bare_connection(std::move(socket)), "bare");
  }
}

std::uint16_t bare_port() {
  static std::uint16_t port = [] {
    auto& s = api().server;
    auto* acceptor = new tcp::acceptor(s.runtime->executor(), {asio::ip::address_v4::loopback(), 0});
    s.runtime->spawn(bare_accept(*acceptor, *s.runtime), "bare-accept");
    return acceptor->local_endpoint().port();
  }();
  return port;
}

double to_ms(const std::string& number, const std::string& unit) {
  const double value = std::stod(number);
  if (unit == "us") return value / 1000;
  if (unit == "s") return value * 1000;
  return value;
}

// Runs wrk for 5 s and reports its rate and latency percentiles.
void run_wrk(benchmark::State& state, std::uint16_t port, const std::string& path, int connections,
             const std::string& script) {
  std::vector<std::string> args = {"-t", std::to_string(std::min(connections, 4)), "-c", std::to_string(connections),
                                   "-d", "5s", "--latency"};
  if (!script.empty()) {
    const std::string file = api().server.dir.string() + "/wrk.lua";
    std::ofstream(file) << script;
    args.push_back("-s");
    args.push_back(file);
  }
  args.push_back("http://127.0.0.1:" + std::to_string(port) + path);
  process::Command command;
  command.program = "/usr/bin/wrk";
  command.arguments = args;
  command.environment = process::copy_environment({"PATH"});
  command.output = process::Capture{};
  for (auto _ : state) {
    auto outcome = process::run(command, std::chrono::seconds(30));
    if (!outcome) {
      state.SkipWithError("wrk did not run");
      return;
    }
    const std::string& out = outcome->output;
    std::smatch match;
    if (std::regex_search(out, match, std::regex(R"(Requests/sec:\s+([0-9.]+))"))) {
      state.counters["requests_per_s"] = std::stod(match[1]);
    }
    for (const char* percentile : {"50", "90", "99"}) {
      const std::regex line(std::string(R"(\s)") + percentile + R"(%\s+([0-9.]+)(us|ms|s))");
      if (std::regex_search(out, match, line)) state.counters[std::string("p") + percentile + "_ms"] = to_ms(match[1], match[2]);
    }
    if (std::regex_search(out, match, std::regex(R"(Non-2xx or 3xx responses:\s+([0-9]+))"))) {
      state.counters["non_2xx"] = std::stod(match[1]);
    }
  }
}

std::string post_script() {
  return "wrk.method = \"POST\"\n"
         "wrk.body = '{\"text\":\"bench event\"}'\n"
         "wrk.headers[\"Content-Type\"] = \"application/json\"\n"
         "wrk.headers[\"Authorization\"] = \"Bearer " + std::string(kToken) + "\"\n";
}

std::string get_script() {
  return "wrk.headers[\"Authorization\"] = \"Bearer " + std::string(kToken) + "\"\n";
}

void BM_PostEvents(benchmark::State& state) {
  {
    std::lock_guard lock(api().intake.mutex);
    api().intake.micros.clear();
  }
  run_wrk(state, api().port, "/v1/events", static_cast<int>(state.range(0)), post_script());
  state.counters["server_intake_p50_ms"] = api().intake.median() / 1000;
}
BENCHMARK(BM_PostEvents)->Arg(1)->Arg(8)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_Health(benchmark::State& state) { run_wrk(state, api().port, "/v1/health", 8, get_script()); }
BENCHMARK(BM_Health)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_BareHandler(benchmark::State& state) { run_wrk(state, bare_port(), "/v1/health", 8, get_script()); }
BENCHMARK(BM_BareHandler)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// Without a token every request is a 401 after the client window; with the
// window at zero each one is a 429 before any storage call.
void BM_Refusal429(benchmark::State& state) {
  auto& a = api();
  const std::uint16_t port = free_port();
  integrations::api::Limits limits;
  limits.per_client = 0;
  // A second listener on its own port, with its own host view of the port.
  auto host = app::local_api::host(a.server.state->core);
  host.server = [port] {
    domain::model::settings::ServerSettings server;
    server.port = port;
    return server;
  };
  host.set_listener = [](const integrations::api::ListenerState&) {};
  host.listener = [] { return integrations::api::ListenerState{}; };
  auto task = a.server.runtime->spawn(integrations::api::serve(std::move(host), limits), "api-429");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  run_wrk(state, port, "/v1/health", 8, get_script());
  task.abort();
}
BENCHMARK(BM_Refusal429)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// The storage steps of one submit, each on its own.
template <class Step>
void timed(benchmark::State& state, Step step) {
  std::vector<double> micros;
  for (auto _ : state) {
    const auto start = Clock::now();
    step();
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  std::nth_element(micros.begin(), micros.begin() + micros.size() / 2, micros.end());
  state.counters["median_us"] = micros[micros.size() / 2];
}

void BM_TokenLookup(benchmark::State& state) {
  auto& a = api();
  const std::string hash = storage::db::token_hash(kToken);
  timed(state, [&] {
    auto found = runtime::block_on(*a.server.runtime, a.server.state->core->db().source_by_token(hash));
    benchmark::DoNotOptimize(found);
  });
}
BENCHMARK(BM_TokenLookup)->UseRealTime();

void BM_Intake(benchmark::State& state) {
  auto& a = api();
  auto& core = *a.server.state->core;
  auto source = runtime::block_on(*a.server.runtime, core.db().source("bench-hook"));
  bench::check(source && *source, "source");
  timed(state, [&] {
    domain::model::jobs::Incoming item;
    item.text = "bench event";
    auto made = runtime::block_on(*a.server.runtime, core.ingest(**source, std::move(item), "event", std::nullopt));
    if (!made) state.SkipWithError(made.error().message.c_str());
  });
}
BENCHMARK(BM_Intake)->UseRealTime();

void BM_ActivityMark(benchmark::State& state) {
  auto& a = api();
  timed(state, [&] {
    auto marked = runtime::block_on(*a.server.runtime, a.server.state->core->db().record_source_received(
                                                           "bench-hook", domain::model::now_ms()));
    benchmark::DoNotOptimize(marked);
  });
}
BENCHMARK(BM_ActivityMark)->UseRealTime();

}  // namespace
