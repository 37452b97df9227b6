#include "service/run_task.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

#include <atomic>
#include <thread>
#include <vector>

#include "app/core/core.h"
#include "base/runtime/change_signal.h"
#include "storage/env_file/store.h"
#include "storage/service_log.h"
#include "support/service_process.h"

namespace tovu::service {
namespace {

using namespace std::chrono_literals;
namespace asio = boost::asio;

// A request task that outlives its cancellation by half a second.
asio::awaitable<void> stubborn() {
  runtime::ChangeSignal never;
  try {
    co_await never.wait_changed(never.version());
  } catch (...) {
  }
  std::this_thread::sleep_for(500ms);
}

// A started core on a runtime of its own, with the service log and the
// environment store of a fresh data directory.
class RunTaskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = storage::service_log::init(data / "logs");
    ASSERT_TRUE(opened.has_value());
    log = *opened;
    auto env = storage::env_file::EnvStore::open(data, {}, {});
    ASSERT_TRUE(env.has_value());
    ASSERT_TRUE(storage::env_file::set_global(*env));
    runtime = std::move(*runtime::Runtime::create());
    auto started = runtime::block_on(*runtime, app::core::Core::start({.data_dir = data,
                                                                       .resources_dir = dir.path(),
                                                                       .log_dir = data / "logs",
                                                                       .env_path = data / ".env"}));
    ASSERT_TRUE(started.has_value()) << started.error().message;
    core = *started;
  }

  // The run task on the socket `socket_path`, its connections served by
  // `handler`, until `stop`.
  void serve(ConnectionHandler handler) {
    Listener listener(runtime->executor());
    listener.open();
    listener.bind(asio::local::stream_protocol::endpoint(socket_path.string()));
    auto [raise, receiver] = app::make_shutdown();
    sender.emplace(std::move(raise));
    app::tasks::BackgroundTasks requests(*runtime);
    run = runtime->spawn(run_task(RunTask{.listener = std::move(listener),
                                          .shutdown = std::move(receiver),
                                          .core = core,
                                          .log = log,
                                          .request_tasks = requests,
                                          .handler = std::move(handler)}),
                         "run");
  }
  void stop() {
    sender->raise();
    EXPECT_EQ(run.join_blocking(), runtime::TaskEnd::completed);
    log::set_sink(nullptr);
    run = {};
    core.reset();
    runtime->shutdown(5s);
  }

  testing::ShortTempDir dir;
  const std::filesystem::path data = dir.path() / "d";
  const std::filesystem::path socket_path = dir.path() / "s.sock";
  std::shared_ptr<storage::service_log::ServiceLog> log;
  std::unique_ptr<runtime::Runtime> runtime;
  std::shared_ptr<app::core::Core> core;
  std::optional<app::ShutdownSender> sender;
  runtime::TaskHandle run;
};

TEST_F(RunTaskTest, ARequestTaskThatOutlivesTheDrainDeadlineIsLoggedAndTheStopGoesOn) {

  Listener listener(runtime->executor());
  listener.open();
  listener.bind(asio::local::stream_protocol::endpoint((dir.path() / "s.sock").string()));
  auto [sender, receiver] = app::make_shutdown();
  app::tasks::BackgroundTasks requests(*runtime);
  requests.spawn(stubborn(), "request");
  auto run = runtime->spawn(run_task(RunTask{.listener = std::move(listener),
                                             .shutdown = std::move(receiver),
                                             .core = core,
                                             .log = log,
                                             .request_tasks = requests,
                                             .handler = &hold_connection,
                                             .drain_deadline = 200ms}),
                            "run");
  sender.raise();
  EXPECT_EQ(run.join_blocking(), runtime::TaskEnd::completed);
  log::set_sink(nullptr);
  const std::string text = testing::read_file(data / "logs/tovu-service.log");
  EXPECT_NE(text.find("[WARN] CONTROL_DRAIN_DEADLINE; effect=unknown\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("WORKER_DRAIN_DEADLINE"), std::string::npos);
  EXPECT_TRUE(core->shutting_down());
  run = {};
  core.reset();
  runtime->shutdown(5s);
}

// Answers one byte and closes.
asio::awaitable<void> greet(Socket socket, runtime::Limit::Permit permit) {
  (void)permit;
  boost::system::error_code error;
  co_await asio::async_write(socket, asio::buffer("k", 1), asio::redirect_error(asio::use_awaitable, error));
}

// Clients that connect without pause across several second ticks are each
// answered: no connection is taken and then dropped when a tick comes.
TEST_F(RunTaskTest, EveryConnectionAcrossTheTicksIsServed) {
  serve(&greet);
  ASSERT_TRUE(testing::eventually([&] {
    const int fd = testing::connect_unix(socket_path);
    if (fd >= 0) ::close(fd);
    return fd >= 0;
  }));

  std::atomic<int> served = 0;
  std::atomic<int> dropped = 0;
  const auto until = std::chrono::steady_clock::now() + 3500ms;
  std::vector<std::thread> clients;
  for (int i = 0; i < 4; ++i) {
    clients.emplace_back([&] {
      while (std::chrono::steady_clock::now() < until) {
        const int fd = testing::connect_unix(socket_path);
        if (fd < 0) continue;
        char byte = 0;
        (::read(fd, &byte, 1) == 1 && byte == 'k' ? served : dropped)++;
        ::close(fd);
      }
    });
  }
  for (auto& client : clients) client.join();
  EXPECT_EQ(dropped.load(), 0) << served.load() << " served";
  EXPECT_GT(served.load(), 0);
  stop();
}

// One frame of `text` on a raw descriptor.
void send_frame(int fd, std::string_view text) {
  const auto n = static_cast<std::uint32_t>(text.size());
  std::string frame{static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                    static_cast<char>(n)};
  frame += text;
  ASSERT_EQ(::write(fd, frame.data(), frame.size()), static_cast<ssize_t>(frame.size()));
}

// `count` connections to `socket_path`, once it accepts them.
std::vector<int> connected(const std::filesystem::path& socket_path, std::size_t count) {
  std::vector<int> fds;
  EXPECT_TRUE(testing::eventually([&] {
    const int fd = testing::connect_unix(socket_path);
    if (fd >= 0) fds.push_back(fd);
    return fd >= 0;
  }));
  while (fds.size() < count) fds.push_back(testing::connect_unix(socket_path));
  return fds;
}

// What the peer sends within `limit` until it closes: "" when nothing came
// (the connection is still open and silent).
std::string received(int fd, std::chrono::milliseconds limit) {
  std::string bytes;
  const auto until = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return bytes;
    pollfd ready{fd, POLLIN, 0};
    if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0) return bytes;
    char chunk[4096];
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got <= 0) return bytes.empty() ? "(closed)" : bytes;
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
}

// A connection past the 16 that are served is told that the service is
// busy, in answer to its request, and closed; once one of the 16 ends, a
// new connection is served again.
TEST_F(RunTaskTest, AConnectionPastTheLimitIsToldTheServiceIsBusy) {
  serve(&hold_connection);
  std::vector<int> held = connected(socket_path, kConnectionLimit);
  // Each of them is served: nothing comes back.
  send_frame(held.back(), R"({"jsonrpc":"2.0","id":1,"method":"session.authenticate","params":{}})");
  EXPECT_EQ(received(held.back(), 300ms), "");

  const std::string busy = R"({"error":{"code":"too_many_connections","message":"Service is busy: all 16 control )"
                           R"(connections are in use; try again shortly"},"id":7,"jsonrpc":"2.0"})";
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int extra = testing::connect_unix(socket_path);
    ASSERT_GE(extra, 0);
    send_frame(extra, R"({"jsonrpc":"2.0","id":7,"method":"session.authenticate","params":{"token":"t"}})");
    const std::string answer = received(extra, 5s);
    ASSERT_GE(answer.size(), 4u);
    EXPECT_EQ(answer.substr(4), busy);
    ::close(extra);
  }

  ::close(held.front());
  held.erase(held.begin());
  EXPECT_TRUE(testing::eventually([&] {
    const int fd = testing::connect_unix(socket_path);
    send_frame(fd, R"({"jsonrpc":"2.0","id":8,"method":"session.authenticate","params":{}})");
    const bool served = received(fd, 300ms).empty();
    if (served) {
      held.push_back(fd);
    } else {
      ::close(fd);
    }
    return served;
  }));
  for (int fd : held) ::close(fd);
  stop();
}

// Past the 16 served connections and as many refusals that wait for a first
// request, a connection is still told that the service is busy (with id
// null: its request was not read) before it is closed, not closed unanswered.
TEST_F(RunTaskTest, AConnectionPastTheWaitingRefusalsIsToldTheServiceIsBusyUnread) {
  serve(&hold_connection);
  // Silent: 16 served, 16 refusals that wait up to 3 s for their request.
  std::vector<int> held = connected(socket_path, 2 * kConnectionLimit);
  const std::string busy = R"({"error":{"code":"too_many_connections","message":"Service is busy: all 16 control )"
                           R"(connections are in use; try again shortly"},"id":null,"jsonrpc":"2.0"})";
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int extra = testing::connect_unix(socket_path);
    ASSERT_GE(extra, 0);
    const std::string answer = received(extra, 5s);
    EXPECT_EQ(answer.size() >= 4 ? answer.substr(4) : answer, busy) << attempt;
    ::close(extra);
  }
  for (int fd : held) ::close(fd);
  stop();
}

}  // namespace
}  // namespace tovu::service
