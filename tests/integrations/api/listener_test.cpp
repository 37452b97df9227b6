// The listener: off, on, moved, a port held by another program, the
// settings save that waits for it, and the cap on open connections.
#include <gtest/gtest.h>
#include <poll.h>

#include "api_fixture.h"
#include "control/actions/actions.h"
#include "control/dispatch.h"

namespace tovu::testing {
namespace {

void set_server(app::core::Core& core, bool enabled, const std::string& host, std::uint16_t port) {
  auto settings = core.settings().lock_anyway();
  settings->server.enabled = enabled;
  settings->server.host = host;
  settings->server.port = port;
}

TEST_F(ApiTest, TheListenerFollowsTheServerSettings) {
  serve();
  const std::uint16_t first = port;
  set_server(core, false, "127.0.0.1", first);
  ASSERT_TRUE(eventually([&] { return !listening(first); }, 3s));
  ASSERT_TRUE(eventually([&] { return !core.runtime().lock_anyway()->api_bound.has_value(); }, 3s));
  EXPECT_FALSE(core.runtime().lock_anyway()->api_running);

  set_server(core, true, "127.0.0.1", first);
  ASSERT_TRUE(eventually([&] { return running_on(first) && listening(first); }, 3s));

  // Moved: the old address stops, the new one serves.
  const std::uint16_t second = free_port();
  set_server(core, true, "127.0.0.1", second);
  ASSERT_TRUE(eventually([&] { return running_on(second); }, 3s));
  EXPECT_FALSE(listening(first));
  port = second;
  EXPECT_EQ(get("/v1/health").status, 200);

  // 0.0.0.0 is served on every address, loopback included.
  set_server(core, true, "0.0.0.0", second);
  ASSERT_TRUE(eventually([&] {
    auto runtime = core.runtime().lock_anyway();
    return runtime->api_running && runtime->api_bound && runtime->api_bound->first == "0.0.0.0";
  }, 3s));
  EXPECT_EQ(get("/v1/health").status, 200);

  // A host that is no address literal is not looked up.
  set_server(core, true, "localhost", second);
  ASSERT_TRUE(eventually([&] { return listener_error().has_value(); }, 3s));
  EXPECT_EQ(*listener_error(), "无法监听 localhost:" + std::to_string(second) + "：could not resolve to any address");
}

TEST_F(ApiTest, AHeldPortIsRetriedUntilItIsFree) {
  serve();
  boost::asio::io_context io;
  auto holder = std::make_unique<boost::asio::ip::tcp::acceptor>(
      io, boost::asio::ip::tcp::endpoint(boost::asio::ip::address_v4::loopback(), 0));
  const std::uint16_t held = holder->local_endpoint().port();
  set_server(core, true, "127.0.0.1", held);
  // The held port is named with what to do about it, not in the system's words.
  const std::string expected = "无法监听 127.0.0.1:" + std::to_string(held) + "：" + std::string(integrations::api::kPortTaken);
  ASSERT_TRUE(eventually([&] { return listener_error() == expected; }, 3s)) << listener_error().value_or("none");
  EXPECT_FALSE(core.runtime().lock_anyway()->api_running);
  holder.reset();
  ASSERT_TRUE(eventually([&] { return running_on(held); }, 3s));
  EXPECT_FALSE(listener_error().has_value());
}

TEST_F(ApiTest, ASettingsSaveWaitsForTheRealListener) {
  serve();
  control::actions::set_listener_wait(2s);
  auto save = [&](const std::string& server) {
    json::Value params = *json::parse(R"({"patch":{"server":)" + server + "}}");
    auto answer = harness.run(control::dispatch::dispatch(core, "update_settings", std::move(params)));
    return answer ? std::string("ok") : "err " + answer.error().message;
  };
  const std::uint16_t moved = free_port();
  EXPECT_EQ(save(R"({"enabled":true,"host":"127.0.0.1","port":)" + std::to_string(moved) + "}"), "ok");
  EXPECT_TRUE(running_on(moved));
  EXPECT_EQ(save(R"({"enabled":false,"host":"127.0.0.1","port":)" + std::to_string(moved) + "}"), "ok");
  EXPECT_FALSE(listening(moved));

  boost::asio::io_context io;
  boost::asio::ip::tcp::acceptor holder(io, {boost::asio::ip::address_v4::loopback(), 0});
  const std::uint16_t held = holder.local_endpoint().port();
  EXPECT_EQ(save(R"({"enabled":true,"host":"127.0.0.1","port":)" + std::to_string(held) + "}"),
            "err 设置已保存，但监听尚未生效：无法监听 127.0.0.1:" + std::to_string(held) + "：" +
                std::string(integrations::api::kPortTaken));
  control::actions::set_listener_wait(22s);
}

// Whether the server closed the connection within the time.
bool closed_within(int fd, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    pollfd watched{fd, POLLIN | POLLRDHUP, 0};
    if (::poll(&watched, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0))) <= 0) return false;
    char byte;
    const ssize_t n = ::recv(fd, &byte, 1, MSG_DONTWAIT | MSG_PEEK);
    if (n == 0 || (n < 0 && errno != EAGAIN)) return true;
    // An answer still unread: drop it and look again.
    char buffer[4096];
    (void)::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
  }
}

// One request on a kept-alive connection, answered (the connection is then
// open and idle on the server).
void answered(int fd) {
  send_all(fd, "GET /v1/health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  std::string text;
  char buffer[4096];
  while (text.find("}") == std::string::npos) {
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    ASSERT_GT(n, 0);
    text.append(buffer, static_cast<std::size_t>(n));
  }
  EXPECT_TRUE(text.starts_with("HTTP/1.1 401")) << text;
}

TEST(ApiConnectionCap, FollowsTheDescriptorLimitWithAReserve) {
  struct Case {
    std::uint64_t descriptors;
    std::size_t cap;
  };
  for (const Case& c : {Case{256, 128}, Case{1024, 896}, Case{1'048'576, 1024}, Case{136, 8}, Case{137, 9},
                        Case{64, 8}}) {
    EXPECT_EQ(integrations::api::connection_cap(c.descriptors), c.cap) << c.descriptors;
  }
}

// Beyond the cap a new connection closes the oldest idle one, and a
// request still gets through.
TEST_F(ApiTest, TheOldestIdleConnectionMakesRoomForANewOne) {
  auto limits = fast();
  limits.connections = 4;
  serve(limits);
  std::vector<int> idle;
  for (int i = 0; i < 4; ++i) {
    idle.push_back(connect_from(port));
    ASSERT_GE(idle.back(), 0);
    answered(idle.back());
  }
  // One byte of a request that never comes.
  const int lingering = connect_from(port);
  ASSERT_GE(lingering, 0);
  send_all(lingering, "G");
  EXPECT_TRUE(closed_within(idle[0], 3s));
  for (int i = 1; i < 4; ++i) EXPECT_FALSE(closed_within(idle[i], 100ms)) << i;
  // A request on a new connection is answered; the next oldest made room.
  EXPECT_EQ(get("/v1/health").status, 200);
  EXPECT_TRUE(closed_within(idle[1], 3s));
  EXPECT_FALSE(closed_within(idle[2], 100ms));
  for (int fd : idle) ::close(fd);
  ::close(lingering);
}

}  // namespace
}  // namespace tovu::testing
