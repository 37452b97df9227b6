// The store's access status: each status from a real fixture (a refused
// read in a child under an unprivileged account, since root reads every
// file), the mapping from error texts, and the two-second cache.
#include "platform/sms/access.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <thread>

#include "base/json/write.h"
#include "base/process/process.h"
#include "platform/sms/reader.h"
#include "support/chat_db.h"

namespace tovu::platform::sms {
namespace {

std::string status_word(const json::Value& status) { return *status.find("status")->as_string(); }

class AccessTest : public ::testing::Test {
 protected:
  AccessTest() {
    std::string pattern = "/tmp/tovu-sms-access-XXXXXX";
    home = ::mkdtemp(pattern.data());
    std::filesystem::permissions(home, std::filesystem::perms::owner_all | std::filesystem::perms::others_exec |
                                           std::filesystem::perms::group_exec);
    override_home(home);
  }
  ~AccessTest() override {
    override_home(std::nullopt);
    std::filesystem::remove_all(home);
  }
  std::filesystem::path store() const { return home / "Library" / "Messages" / "chat.db"; }

  std::filesystem::path home;
};

TEST_F(AccessTest, EachStatusFromAFixture) {
  EXPECT_EQ(messages_db_path(), store());
  EXPECT_EQ(json::write_compact(access_status()),
            R"({"available":false,"message":")" + std::string(kNotFoundMessage) + R"(","status":"not_found"})");

  std::filesystem::create_directories(store());  // a directory where the file should be
  EXPECT_EQ(status_word(access_status()), "read_error");
  std::filesystem::remove(store());

  std::ofstream(store()) << "this is not a database, just some bytes that SQLite refuses to read at all";
  EXPECT_EQ(status_word(access_status()), "read_error");
  std::filesystem::remove(store());

  {
    testing::ChatDb chat(home, {.text = false, .attributed_body = false});
  }
  const json::Value schema = access_status();
  EXPECT_EQ(status_word(schema), "unsupported_schema");
  EXPECT_EQ(*schema.find("message")->as_string(), "当前信息数据库格式不兼容，未读取短信正文。");
  std::filesystem::remove(store());

  testing::ChatDb chat(home);
  EXPECT_EQ(json::write_compact(access_status()),
            R"({"available":true,"format":"plain_text_and_known_typedstream","message":")"
            "本地信息存储可只读访问；尚不代表短信转发或接收已验证。"
            R"(","services":["SMS","RCS"],"status":"readable"})");

  override_home(std::filesystem::path());
  EXPECT_EQ(messages_db_path(), std::nullopt);
  EXPECT_EQ(json::write_compact(access_status()),
            R"({"available":false,"message":"短信来源目前仅支持 macOS。","status":"unsupported_platform"})");
}

TEST(AccessStatusTable, ErrorTextsMapInOrder) {
  const struct {
    const char* error;
    bool metadata;
    const char* status;
  } cases[] = {
      {"unsupported_schema", false, "unsupported_schema"},
      {"unsupported_schema", true, "unsupported_schema"},
      {"unable to open database file", false, "not_found"},
      {"unable to open database file", true, "permission_required"},
      {"not AUTHORIZED", true, "permission_required"},
      {"Permission denied", true, "permission_required"},
      {"Unable To Open", true, "read_error"},
      {"disk I/O error", true, "read_error"},
      {"file is not a database", true, "read_error"},
  };
  for (const auto& c : cases) {
    const json::Value status = status_for_open_failure(c.error, c.metadata);
    EXPECT_EQ(status_word(status), c.status) << c.error;
    EXPECT_EQ(status.find("available")->as_bool(), std::optional<bool>(false));
    EXPECT_EQ(status.find("services"), nullptr);
  }
  EXPECT_EQ(*status_for_open_failure("unable to open", true).find("message")->as_string(),
            "系统拒绝读取。请在完全磁盘访问中允许 TOVU。若系统提示需要重新打开，请退出并重新打开 TOVU。");
}

// Run as a child: prints the probe for the HOME it was given.
TEST(AccessChild, PrintsTheProbe) {
  if (std::getenv("TOVU_SMS_PROBE_CHILD") == nullptr) GTEST_SKIP() << "only as a child";
  std::cout << "PROBE " << status_word(access_status()) << "\n";
}

TEST_F(AccessTest, RefusedReadAsAnotherUserIsPermissionRequired) {
  { testing::ChatDb chat(home); }
  for (const auto& dir : {home / "Library", home / "Library" / "Messages"}) {
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all | std::filesystem::perms::others_exec |
                                          std::filesystem::perms::others_read);
  }
  std::filesystem::permissions(store(), std::filesystem::perms::none);
  process::Command command;
  command.program = "/usr/bin/setpriv";
  command.arguments = {"--reuid=65534", "--regid=65534", "--clear-groups", "/proc/self/exe",
                       "--gtest_filter=AccessChild.PrintsTheProbe"};
  command.arguments[3] = std::filesystem::read_symlink("/proc/self/exe").string();
  command.environment = {{"HOME", home.string()}, {"TOVU_SMS_PROBE_CHILD", "1"}};
  command.output = process::Capture{};
  command.error = process::Capture{};
  auto outcome = process::run(command, std::chrono::seconds(30));
  ASSERT_TRUE(outcome) << outcome.error().message;
  EXPECT_TRUE(outcome->exit.success()) << outcome->output << outcome->error;
  EXPECT_NE(outcome->output.find("PROBE permission_required"), std::string::npos) << outcome->output;
}

TEST_F(AccessTest, CachedProbeLastsTwoSeconds) {
  EXPECT_EQ(status_word(cached_access_status()), "not_found");
  { testing::ChatDb chat(home); }
  EXPECT_EQ(status_word(cached_access_status()), "not_found");  // within the second: the cached probe
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  EXPECT_EQ(status_word(cached_access_status()), "readable");
  override_home(home);  // a new home empties the cache
  std::filesystem::remove(store());
  EXPECT_EQ(status_word(cached_access_status()), "not_found");
}

}  // namespace
}  // namespace tovu::platform::sms
