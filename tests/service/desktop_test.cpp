// The running service on a desktop made of test servers: logind's mock on a
// private system bus and a PulseAudio server with null sinks.
#include <gtest/gtest.h>

#include <string>

#include "base/json/write.h"
#include "base/runtime/runtime.h"
#include "control/client.h"
#include "support/package_fixture.h"
#include "support/service_process.h"
#include "tests/native/desktop_servers.h"

namespace tovu {
namespace {

namespace desktop = testing::desktop;

Result<json::Value> call(const std::filesystem::path& data, std::string method, const std::string& id) {
  auto once = [](std::filesystem::path data_dir, std::string name,
                 std::string request) -> boost::asio::awaitable<Result<json::Value>> {
    auto client = co_await control::client::connect(data_dir);
    if (!client) co_return fail(client.error());
    co_return co_await control::client::call(*client, name, json::Value::object(), request);
  };
  return runtime::block_on(once(data, std::move(method), id));
}

TEST(ServiceDesktop, LockRefusesTheCheckAndTheSoundServerListsItsOutputs) {
  desktop::LogindBus bus;
  ASSERT_TRUE(bus.ready());
  desktop::PulseServer pulse;
  ASSERT_TRUE(pulse.ready());
  ASSERT_TRUE(bus.call("/org/freedesktop/login1", "org.freedesktop.DBus.Mock.AddSession",
                       {"s3", "seat0", "uint32 0", "root", "true"})
                  .exit.success());
  const std::string session = "/org/freedesktop/login1/session/s3";

  testing::ShortTempDir dir;
  const auto data = dir.path() / "d";
  const auto resources = dir.path() / "r";
  std::filesystem::create_directories(resources);
  process::Environment environment = process::copy_environment({"PATH", "LANG", "HOME", "DBUS_SYSTEM_BUS_ADDRESS", "PULSE_SERVER"});
  environment.emplace_back("XDG_SESSION_ID", "s3");
  testing::ServiceProcess service(
      {"--data-dir", data.string(), "--resources", resources.string(), "--background", "--no-workers"}, environment);
  ASSERT_TRUE(testing::eventually([&] {
    const int fd = testing::connect_unix(data / "control/owner.sock");
    if (fd < 0) return false;
    ::close(fd);
    return true;
  }));

  ASSERT_TRUE(bus.call(session, "org.freedesktop.login1.Session.SetLockedHint", {"true"}).exit.success());
  // The socket carries action failures redacted; the dispatcher's own
  // tests hold the text ("请先解锁电脑").
  auto refused = call(data, "check_and_speak", "check-1");
  ASSERT_FALSE(refused.has_value());
  EXPECT_TRUE(refused.error().message.starts_with("action_failed")) << refused.error().message;
  ASSERT_TRUE(bus.call(session, "org.freedesktop.login1.Session.SetLockedHint", {"false"}).exit.success());
  auto started = call(data, "check_and_speak", "check-2");
  EXPECT_TRUE(started.has_value()) << started.error().message;

  auto devices = call(data, "get_output_devices", "devices-1");
  ASSERT_TRUE(devices.has_value()) << devices.error().message;
  const std::string listed = json::write_compact(*devices);
  EXPECT_NE(listed.find(R"({"id":"speaker","is_default":true,"name":"speaker"})"), std::string::npos) << listed;
  EXPECT_NE(listed.find(R"({"id":"other","is_default":false,"name":"other"})"), std::string::npos) << listed;

  auto permissions = call(data, "get_permissions", "permissions-1");
  ASSERT_TRUE(permissions.has_value()) << permissions.error().message;
  const std::string* detail = permissions->find("full_disk_detail")->as_string();
  ASSERT_NE(detail, nullptr);
  EXPECT_EQ(detail->find("原生权限检查失败"), std::string::npos) << *detail;

  service.signal(SIGTERM);
  EXPECT_EQ(service.wait().exit.code, 0);
}

}  // namespace
}  // namespace tovu
