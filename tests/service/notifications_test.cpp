// A running service finds the notification history under its HOME: the
// capability report of its snapshot shows the history readable.
#include <gtest/gtest.h>

#include <string>

#include "base/json/write.h"
#include "base/runtime/runtime.h"
#include "control/client.h"
#include "support/notification_db.h"
#include "support/notification_payloads.h"
#include "support/service_process.h"

namespace tovu {
namespace {

TEST(ServiceNotifications, TheCapabilityReportShowsAHistoryUnderHomeReadable) {
  testing::ShortTempDir dir;
  const auto home = dir.path() / "h";
  const auto data = dir.path() / "d";
  std::filesystem::create_directories(dir.path() / "r");
  // The history is written before the service starts, under the same `home` that it later gets as
  // HOME, so it is there whenever the service looks for it.
  testing::NotificationDb db(testing::history_path(home));
  db.record({.when = "1700000000", .data = testing::keyed_archive({{"titl", "Hello"}})});

  // PATH and LANG alone are copied, so the HOME of whoever runs the test does not reach the
  // service; it sees the temporary one added next.
  process::Environment environment = process::copy_environment({"PATH", "LANG"});
  environment.emplace_back("HOME", home.string());
  testing::ServiceProcess service({"--data-dir", data.string(), "--resources", (dir.path() / "r").string(),
                                   "--background", "--no-workers"},
                                  environment);
  auto snapshot = [&]() -> boost::asio::awaitable<Result<json::Value>> {
    auto client = co_await control::client::connect(data);
    if (!client) co_return fail(client.error());
    co_return co_await control::client::call(*client, "get_snapshot", json::Value::object(), std::nullopt);
  };
  std::optional<json::Value> answer;
  // Nothing waits for the socket first. While the service is still starting, the connect gives an
  // error result and the next attempt opens a new client; the first success is moved into
  // `answer`.
  EXPECT_TRUE(testing::eventually([&] {
    auto got = runtime::block_on(snapshot());
    if (got) answer = std::move(*got);
    return got.has_value();
  }));
  // Stops the test here after a timeout, since the lines below dereference `answer`.
  ASSERT_TRUE(answer);
  const json::Value* capabilities = answer->find("capabilities");
  ASSERT_NE(capabilities, nullptr) << json::write_compact(*answer);
  EXPECT_EQ(*capabilities->find("notifications"), json::Value(true)) << json::write_compact(*capabilities);
  EXPECT_EQ(*capabilities->find("notification_status"), json::Value("available"));
  service.signal(SIGTERM);
  EXPECT_EQ(service.wait().exit.code, 0);
}

}  // namespace
}  // namespace tovu
