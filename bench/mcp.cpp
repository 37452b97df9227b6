// The MCP server as a coding agent meets it: `tovu --data-dir D mcp` kept
// running against a running service (--background --no-workers, the three
// tool families granted), timed from writing one `tools/call` line to
// reading its answer:
//   BM_McpPresenceStatus  tovu_presence_status: the permission query and
//                         workspace.get, two control connections; goal 20 ms.
//   BM_McpSpeak           tovu_speak: one connection, agent.receive and its
//                         job write; goal 20 ms.
// Where the time goes, from this process with the same client:
//   BM_ControlConnect     connect, authenticate and close, no request.
//   BM_ControlRequest     one request on an open connection: arg 0
//                         agent.permissions, 1 workspace.get, 2 agent.receive.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/json/parse.h"
#include "base/process/process.h"
#include "base/runtime/runtime.h"
#include "base/uuid.h"
#include "control/client.h"
#include "integrations/agent_hooks/signals.h"

// Each benchmark builds its own Service, so it runs against a fresh data directory and a service
// process of its own, started and granted before the timed loop. The tool benchmarks go through
// time_tool, which adds one McpServer child and sends it the same JSON line in each iteration. The
// control benchmarks leave that child out and drive the control client on a runtime they create.
// Both paths collect samples in milliseconds and hand them to report_median after the loop.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A service on a fresh data directory, with the MCP families granted.
class Service {
 public:
  Service() {
    // mkdtemp replaces the X's in place, so the template has to be a writable array and not a
    // string literal.
    char name[] = "/tmp/tv-bm-XXXXXX";
    dir_ = ::mkdtemp(name);
    fs::create_directories(dir_ / "r");
    tovu::process::Command service;
    service.program = std::string(TOVU_LIBEXEC_DIR) + "/tovu-service";
    service.arguments = {"--data-dir", data().string(), "--resources", (dir_ / "r").string(), "--background",
                         "--no-workers"};
    service.environment = tovu::process::copy_environment({"PATH", "HOME", "LANG"});
    auto child = tovu::process::spawn(service);
    if (!child) throw std::runtime_error("spawn");
    child_.emplace(std::move(*child));
    // Polls until the service answers: up to 600 tries with 50 ms of sleep after each failure,
    // about 30 seconds plus the calls themselves. The loop does not say how it ended, so the read
    // after it decides whether start-up failed.
    for (int i = 0; i < 600 && !call("settings.get", tovu::json::Value::object()); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    auto settings = call("settings.get", tovu::json::Value::object());
    if (!settings) throw std::runtime_error("service did not start");
    auto patch = tovu::json::parse(
        R"({"patch":{"agents":{"mcp_reminders":true,"mcp_presence":true,"mcp_playback":true}}})");
    // The update carries the revision just read, so that read has to come first.
    auto granted = call("update_settings", *patch, "bench-grant", settings->find("revision")->as_u64());
    if (!granted) throw std::runtime_error(granted.error().message);
  }
  ~Service() {
    ::kill(child_->pid(), SIGTERM);
    (void)child_->wait(tovu::process::Clock::now() + std::chrono::seconds(10));
    // The directory goes only after the wait for the service's exit. The error_code overload keeps
    // a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  fs::path data() const { return dir_ / "d"; }

  // Opens a new connection for each call and blocks until the answer. A failed connect and a
  // failed request both come back as an error result, which lets the constructor use it as its
  // readiness probe.
  tovu::Result<tovu::json::Value> call(std::string method, tovu::json::Value params,
                                       std::optional<std::string> key = std::nullopt,
                                       std::optional<std::uint64_t> revision = std::nullopt) {
    // The lambda captures nothing and takes its arguments by value, so the coroutine frame owns
    // them across each suspension.
    auto once = [](fs::path data, std::string method, tovu::json::Value params, std::optional<std::string> key,
                   std::optional<std::uint64_t> revision) -> boost::asio::awaitable<tovu::Result<tovu::json::Value>> {
      auto client = co_await tovu::control::client::connect(data);
      if (!client) co_return tovu::fail(client.error());
      co_return co_await tovu::control::client::call(*client, method, std::move(params), key, revision);
    };
    return tovu::runtime::block_on(once(data(), std::move(method), std::move(params), std::move(key), revision));
  }

 private:
  fs::path dir_;
  // Empty until the spawn in the constructor body succeeds.
  std::optional<tovu::process::Child> child_;
};

// `tovu --data-dir D mcp` on two pipes.
class McpServer {
 public:
  explicit McpServer(const fs::path& data) {
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // The child must not keep the parent's ends. With its own copy of the write end of its input
    // it would never see end of file when the destructor closes to_.
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string program = std::string(TOVU_LIBEXEC_DIR) + "/tovu";
    // argv points into this string and program, so both must live until posix_spawn returns.
    const std::string dir = data.string();
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("--data-dir"), const_cast<char*>(dir.c_str()),
                    const_cast<char*>("mcp"), nullptr};
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ) != 0) throw std::runtime_error("spawn");
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    // The child's ends are closed here by now, so the child's exit shows up in exchange as a read
    // of 0 instead of a hang.
    to_ = in[1];
    from_ = out[0];
    // The handshake is sent and its answer consumed here, which keeps process start-up out of the
    // samples and leaves the first timed exchange its own answer.
    exchange(R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"clientInfo":{"name":"claude-code"}}})");
  }
  // Closing the input is what tells the child to end, so it must come before the wait.
  ~McpServer() {
    ::close(to_);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    ::close(from_);
  }

  // Writes one line and reads the answer line.
  std::string exchange(const std::string& request) {
    const std::string line = request + "\n";
    if (::write(to_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) throw std::runtime_error("write");
    // Buffered bytes are searched before reading more. If one read brings "A\nB", "A" is returned
    // and "B" stays for the next call. Ids are not compared, so requests must go one at a time.
    for (;;) {
      const auto end = pending_.find('\n');
      if (end != std::string::npos) {
        std::string answer = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        return answer;
      }
      char chunk[65536];
      const ssize_t got = ::read(from_, chunk, sizeof chunk);
      if (got <= 0) throw std::runtime_error("tovu mcp ended");
      pending_.append(chunk, static_cast<std::size_t>(got));
    }
  }

 private:
  pid_t pid_ = -1;
  int to_ = -1;
  int from_ = -1;
  // Bytes received after the last line handed out.
  std::string pending_;
};

// The goals are medians: each benchmark reports its own as median_ms.
void report_median(benchmark::State& state, std::vector<double>& ms) {
  std::sort(ms.begin(), ms.end());
  // For an even count this is the upper middle value: 200 samples give index 100, the 101st
  // smallest.
  if (!ms.empty()) state.counters["median_ms"] = ms[ms.size() / 2];
}

void time_tool(benchmark::State& state, const std::string& call) {
  Service service;
  McpServer server(service.data());
  std::vector<double> ms;
  for (auto _ : state) {
    const auto started = Clock::now();
    const std::string answer = server.exchange(call);
    // In seconds, as SetIterationTime expects; 0.015 is stored as 15 ms.
    const std::chrono::duration<double> took = Clock::now() - started;
    state.SetIterationTime(took.count());
    ms.push_back(took.count() * 1000);
    // Checked after the clock is read, so the search costs no measured time. A refused call stops
    // the run instead of counting as a fast sample.
    if (answer.find(R"("isError":false)") == std::string::npos) throw std::runtime_error(answer);
  }
  report_median(state, ms);
}

void BM_McpPresenceStatus(benchmark::State& state) {
  time_tool(state, R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"tovu_presence_status"}})");
}
BENCHMARK(BM_McpPresenceStatus)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_McpSpeak(benchmark::State& state) {
  // The two literals join into one line; a line break inside would split the request.
  time_tool(state, R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"tovu_speak",)"
                   R"("arguments":{"text":"The build is green.","project":"site"}}})");
}
BENCHMARK(BM_McpSpeak)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_ControlConnect(benchmark::State& state) {
  Service service;
  auto runtime = tovu::runtime::Runtime::create({.worker_threads = 1});
  auto connect = [](fs::path data) -> boost::asio::awaitable<bool> {
    // The client is local to the coroutine, so its teardown falls inside the sample too.
    auto client = co_await tovu::control::client::connect(data);
    co_return client.has_value();
  };
  std::vector<double> ms;
  for (auto _ : state) {
    const auto started = Clock::now();
    if (!tovu::runtime::block_on(**runtime, connect(service.data()))) throw std::runtime_error("connect");
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - started).count());
  }
  report_median(state, ms);
}
BENCHMARK(BM_ControlConnect)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_ControlRequest(benchmark::State& state) {
  Service service;
  auto runtime = tovu::runtime::Runtime::create({.worker_threads = 1});
  auto opened = [](fs::path data) -> boost::asio::awaitable<tovu::Result<tovu::control::client::Client>> {
    co_return co_await tovu::control::client::connect(data);
  };
  // Opened once before the loop, so the samples hold no connect or authentication.
  auto client = tovu::runtime::block_on(**runtime, opened(service.data()));
  if (!client) throw std::runtime_error(client.error().message);
  auto one = [](tovu::control::client::Client& client, int which) -> boost::asio::awaitable<bool> {
    tovu::json::Value params = tovu::json::Value::object();
    std::string method = which == 0 ? "agent.permissions" : "workspace.get";
    std::optional<std::string> key;
    if (which == 2) {
      method = "agent.receive";
      // A new key for each request keeps an iteration from repeating an earlier one. The signal
      // below carries the same key.
      key = "mcp:tovu_speak:" + tovu::uuid::generate_v4_hyphenated().value();
      params["signal"] =
          tovu::integrations::agent_hooks::direct(tovu::domain::agent::Client::claude, "site", *key).to_json_value();
      params["text"] = "The build is green.";
    }
    auto answer = co_await tovu::control::client::call(client, method, std::move(params), key);
    co_return answer.has_value();
  };
  std::vector<double> ms;
  for (auto _ : state) {
    const auto started = Clock::now();
    if (!tovu::runtime::block_on(**runtime, one(*client, static_cast<int>(state.range(0))))) {
      throw std::runtime_error("request");
    }
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - started).count());
  }
  report_median(state, ms);
}
BENCHMARK(BM_ControlRequest)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace
