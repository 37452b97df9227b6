// The listener: off, on, moved, a port held by another program, and the
// settings save that waits for it.
#include <gtest/gtest.h>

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
  const std::string expected = "无法监听 127.0.0.1:" + std::to_string(held) + "：Address already in use";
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
    return answer ? std::string("ok") : "err " + answer.error();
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
            "err 设置已保存，但监听尚未生效：无法监听 127.0.0.1:" + std::to_string(held) + "：Address already in use");
  control::actions::set_listener_wait(22s);
}

}  // namespace
}  // namespace tovu::testing
