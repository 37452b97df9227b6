// The GUI's request path (GuiClient::request over its shared "gui"
// connection) beside a plain control::client::call of the same request, in
// the same run, against the in-process control server with 10,000 jobs:
// "actions.list", the snapshot, and 8 requests at once.
// Target: the median "actions.list" through the GUI path at most 1.5 times
// the plain call's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/gui_client/gui_client.h"
#include "control/client.h"
#include "control/shared_client.h"

#include "control_server.h"
#include "job_history.h"

namespace {

namespace asio = boost::asio;
using namespace tovu;
using Clock = std::chrono::steady_clock;

// A shell without a window: page events go nowhere.
class NoShell : public app::gui_client::Shell {
 public:
  void emit(std::string_view, json::Value) override {}
  std::optional<app::gui_client::WindowState> window_state() override {
    return app::gui_client::WindowState{.visible = true, .focused = true, .minimized = false};
  }
  void show_and_focus() override {}
  void request_exit(int) override {}
};

// The first call builds, seeds and warms the server, and later calls return the same one, so all
// benchmarks here share its jobs and its runtime. It is never deleted, so the reference stays
// valid even while other statics are destroyed at exit.
bench::Server& server() {
  static bench::Server* made = [] {
    auto* made = new bench::Server();
    auto seeded = runtime::block_on(*made->runtime, made->state->core->db().call(bench::seed_job_history));
    bench::check(seeded.has_value(), "seed");
    // The first snapshot of a fresh history warms its caches; neither side pays it.
    auto warm = made->client();
    bench::check(runtime::block_on(*made->runtime, control::client::call(warm, "workspace.get", json::Value::object()))
                     .has_value(),
                 "warm-up");
    return made;
  }();
  return *made;
}

// Calls server() inside its own initializer, so the server exists before the client that connects
// to it. It returns only once subscribed() is true, which keeps the client's start-up out of the
// timed loops.
std::shared_ptr<app::gui_client::GuiClient>& gui() {
  static std::shared_ptr<app::gui_client::GuiClient> client = [] {
    auto& s = server();
    auto made = app::gui_client::GuiClient::create(
        *s.runtime, s.dir, app::gui_client::Options{.connect = control::shared_connector(*s.runtime)});
    // Given before start(), and equal to what NoShell::window_state() reports, so both sources
    // agree on a visible, focused window.
    made->observe_window(app::gui_client::WindowState{.visible = true, .focused = true, .minimized = false}, nullptr);
    made->start(std::make_shared<NoShell>());
    while (!made->subscribed()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return made;
  }();
  return client;
}

// Takes its own sample around each call, because the library reports a mean and the target is set
// on the median. The counter covers the samples of one run of the benchmark function.
template <class Call>
void timed(benchmark::State& state, Call call) {
  std::vector<double> micros;
  for (auto _ : state) {
    const auto start = Clock::now();
    call();
    // The elapsed time is computed before push_back runs, so growth of the vector is not part of
    // the sample.
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  // Only the middle element has to be in its sorted place. With samples 9, 3, 7, 1, 5 index 2
  // yields 5; with an even count, such as 1, 3, 5, 7, it yields the upper middle value, also 5.
  std::nth_element(micros.begin(), micros.begin() + micros.size() / 2, micros.end());
  state.counters["median_us"] = micros[micros.size() / 2];
}

void plain(benchmark::State& state, const char* method) {
  auto& s = server();
  // Made once, outside the timed lambda, so every iteration reuses this client.
  auto client = s.client();
  timed(state, [&] {
    auto answer = runtime::block_on(*s.runtime, control::client::call(client, method, json::Value::object()));
    bench::check(answer.has_value(), method);
  });
}

void through_gui(benchmark::State& state, const char* method) {
  auto& s = server();
  auto client = gui();
  timed(state, [&] {
    auto answer = runtime::block_on(*s.runtime, client->request(method, json::Value::object()));
    bench::check(answer.has_value(), method);
  });
}

void BM_PlainActionsList(benchmark::State& state) { plain(state, "actions.list"); }
void BM_GuiActionsList(benchmark::State& state) { through_gui(state, "actions.list"); }
void BM_PlainWorkspaceGet(benchmark::State& state) { plain(state, "workspace.get"); }
// Paired with BM_PlainWorkspaceGet: the two method names differ, but both ask for the snapshot.
void BM_GuiGetSnapshot(benchmark::State& state) { through_gui(state, "get_snapshot"); }

// 8 requests at once: over 8 plain connections, or the one gui connection.
asio::awaitable<void> plain_one(control::client::Client& client, std::atomic<int>& done) {
  auto answer = co_await control::client::call(client, "actions.list", json::Value::object());
  bench::check(answer.has_value(), "plain");
  // The last touch of the caller's locals: once the count reads 8, the caller may leave the scope
  // that holds it.
  ++done;
}

// Takes the pointer by value, so the coroutine frame shares ownership of the client while the
// request runs.
asio::awaitable<void> gui_one(std::shared_ptr<app::gui_client::GuiClient> client, std::atomic<int>& done) {
  auto answer = co_await client->request("actions.list", json::Value::object());
  bench::check(answer.has_value(), "gui");
  ++done;
}

void BM_PlainEightAtOnce(benchmark::State& state) {
  auto& s = server();
  std::vector<control::client::Client> clients;
  // Filled completely before any spawn, since plain_one holds references into this vector and
  // growth would invalidate them.
  for (int i = 0; i < 8; ++i) clients.push_back(s.client());
  timed(state, [&] {
    std::atomic<int> done = 0;
    for (auto& client : clients) s.runtime->spawn(plain_one(client, done));
    while (done.load() < 8) std::this_thread::yield();
  });
}

void BM_GuiEightAtOnce(benchmark::State& state) {
  auto& s = server();
  auto client = gui();
  // One sample spans the whole batch, from the first spawn to the eighth answer, not a single
  // request.
  timed(state, [&] {
    std::atomic<int> done = 0;
    for (int i = 0; i < 8; ++i) s.runtime->spawn(gui_one(client, done));
    while (done.load() < 8) std::this_thread::yield();
  });
}

// Real time is needed because the benchmark thread mostly waits for work done on the runtime,
// which its own CPU time would miss.
BENCHMARK(BM_PlainActionsList)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GuiActionsList)->UseRealTime()->Unit(benchmark::kMicrosecond);
// The unit applies to the library's time column only; median_us stays in microseconds, so 2 ms
// there corresponds to about 2000.
BENCHMARK(BM_PlainWorkspaceGet)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GuiGetSnapshot)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainEightAtOnce)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GuiEightAtOnce)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
