/*
 * Reads the secrets status and the source list over one GUI connection to the shared test server
 * and checks their outline rather than their full content.
 */
#include <gtest/gtest.h>

#include "base/json/value.h"
#include "control/client.h"
#include "support/control_server.h"

namespace tovu {
namespace {

namespace asio = boost::asio;
using testing::ControlServer;

TEST(Credentials, SecretsStatusAndSourcesListAnswerOverTheSocket) {
  auto& server = ControlServer::get();
  server.run([&]() -> asio::awaitable<void> {
    auto connected = co_await control::client::connect(server.data_dir(), "gui");
    EXPECT_TRUE(connected.has_value());
    if (!connected) co_return;
    auto secrets = co_await control::client::call(*connected, "secrets.status", json::Value());
    EXPECT_TRUE(secrets.has_value()) << (secrets ? "" : secrets.error().message);
    if (secrets) {
      // The exact count makes a member added to the status show up here, and the next check keeps
      // the "_mail_changed" entry out of the answer.
      EXPECT_EQ(secrets->as_object()->size(), 8u);
      EXPECT_FALSE(secrets->find("_mail_changed"));
      EXPECT_TRUE(secrets->find("calendar_ics"));
    }
    auto sources = co_await control::client::call(*connected, "sources.list", json::Value());
    EXPECT_TRUE(sources.has_value()) << (sources ? "" : sources.error().message);
    if (sources) {
      bool local = false;
      // Other tests may add sources to the same server, so the loop looks for one id and accepts
      // any list that contains it.
      for (const auto& source : *sources->as_array()) local = local || *source.find("id") == json::Value("local-ui");
      EXPECT_TRUE(local);  // the built-in source of the start
    }
  }());
}

}  // namespace
}  // namespace tovu
