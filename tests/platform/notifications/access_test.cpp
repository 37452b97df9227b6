// Where the notification history is looked for and how access to it is
// judged: the candidate paths, every database status and its priority, the
// status object, the cache's ages on a clock the test moves, and a refused
// file, read by an unprivileged child (the suite runs as root).
#include "platform/notifications/access.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/json/parse.h"
#include "base/json/write.h"
#include "base/process/process.h"
#include "platform/notifications/history.h"
#include "support/notification_db.h"
#include "support/service_process.h"

namespace {

namespace fs = std::filesystem;
namespace n = tovu::platform::notifications;
namespace t = tovu::testing;
using tovu::json::Value;
using namespace std::chrono_literals;

std::string field(const Value& status, const char* key) {
  const Value* value = status.find(key);
  if (value == nullptr) return "<none>";
  if (const auto* text = value->as_string()) return *text;
  return tovu::json::write_compact(*value);
}

n::AccessSources sources_of(std::vector<fs::path> candidates, bool accessibility = false) {
  return n::AccessSources{.candidates = [candidates] { return candidates; },
                          .accessibility = [accessibility] { return accessibility; }};
}

TEST(CandidatePaths, HomeAndTheUserDirectoryUnderVarFolders) {
  const fs::path home = "/home/u";
  const std::vector<fs::path> three = {
      "/home/u/Library/Group Containers/group.com.apple.usernoted/db2/db",
      "/home/u/Library/Group Containers/group.com.apple.usernoted/db/db",
      "/home/u/Library/Containers/com.apple.notificationcenterui/Data/Library/Application Support/"
      "NotificationCenter/db2/db"};
  struct Case {
    std::string name;
    std::optional<n::GetconfAnswer> answer;
    std::vector<fs::path> extra;
  };
  const std::vector<Case> cases = {
      {"getconf cannot run", std::nullopt, {}},
      {"getconf fails", n::GetconfAnswer{2, "/var/folders/ab/cd/T/\n"}, {}},
      {"elsewhere", n::GetconfAnswer{0, "/tmp/folders/ab/\n"}, {}},
      {"under /var/folders",
       n::GetconfAnswer{0, "  /var/folders/ab/cd/T/\n"},
       {"/var/folders/ab/cd/T/com.apple.notificationcenter/db2/db",
        "/var/folders/ab/cd/T/com.apple.notificationcenter/db/db"}},
      {"exactly /var/folders/",
       n::GetconfAnswer{0, "/var/folders/"},
       {"/var/folders/com.apple.notificationcenter/db2/db", "/var/folders/com.apple.notificationcenter/db/db"}},
      {"under /private/var/folders",
       n::GetconfAnswer{0, "/private/var/folders/x\n"},
       {"/private/var/folders/x/com.apple.notificationcenter/db2/db",
        "/private/var/folders/x/com.apple.notificationcenter/db/db"}},
      {"invalid UTF-8 replaced",
       n::GetconfAnswer{0, "/var/folders/\xff"},
       {"/var/folders/\xEF\xBF\xBD/com.apple.notificationcenter/db2/db",
        "/var/folders/\xEF\xBF\xBD/com.apple.notificationcenter/db/db"}},
  };
  for (const auto& c : cases) {
    auto expected = three;
    expected.insert(expected.end(), c.extra.begin(), c.extra.end());
    EXPECT_EQ(n::candidate_paths_from(home, [&] { return c.answer; }), expected) << c.name;
  }
  bool asked = false;
  EXPECT_TRUE(n::candidate_paths_from(std::nullopt, [&] {
                asked = true;
                return std::optional<n::GetconfAnswer>();
              }).empty());
  EXPECT_FALSE(asked);
  // Here getconf knows no such variable: the home's three, under HOME.
  const char* real_home = std::getenv("HOME");
  ASSERT_NE(real_home, nullptr);
  EXPECT_EQ(n::candidate_paths(), n::candidate_paths_from(fs::path(real_home), nullptr));
}

TEST(OpenDatabase, OpensInPlaceReadOnly) {
  t::ShortTempDir dir;
  t::NotificationDb db(dir.path() / "db");
  auto opened = n::open_database(db.path());
  ASSERT_TRUE(opened) << opened.error().message;
  EXPECT_FALSE(opened->execute_batch("CREATE TABLE x(a)"));
  EXPECT_EQ(*n::table_columns(*opened, "record"),
            (std::set<std::string>{"rec_id", "app_id", "uuid", "data", "delivered_date", "presented_date"}));
  EXPECT_TRUE(n::table_columns(*opened, "nothing")->empty());
  EXPECT_EQ(*n::page_size(*opened), 4096);
  EXPECT_FALSE(n::open_database(dir.path() / "missing"));
}

TEST(AccessStatus, EachDatabaseStatusAndItsPriority) {
  t::ShortTempDir dir;
  const fs::path home = dir.path();
  t::NotificationDb readable(home / "readable");
  t::NotificationDb presented(home / "presented", {.time = t::TimeColumns::presented_only});
  t::NotificationDb dated(home / "dated", {.time = t::TimeColumns::date_only});
  t::NotificationDb untimed(home / "untimed", {.time = t::TimeColumns::none});
  t::NotificationDb no_data(home / "no-data", {.data = false});
  std::ofstream(home / "garbage") << std::string(4096, 'x');
  fs::create_directories(home / "folder");
  const fs::path missing = home / "missing";
  struct Case {
    std::string name;
    std::vector<fs::path> candidates;
    bool accessibility;
    std::string status, database_status, available, full_disk;
  };
  const std::vector<Case> cases = {
      {"no candidates", {}, false, "not_found", "not_found", "false", "false"},
      {"missing", {missing}, false, "not_found", "not_found", "false", "false"},
      {"missing, then readable", {missing, readable.path()}, false, "available", "readable", "true", "true"},
      {"presented_date alone", {presented.path()}, false, "available", "readable", "true", "true"},
      {"date alone", {dated.path()}, false, "available", "readable", "true", "true"},
      {"no time column", {untimed.path()}, false, "unsupported_schema", "unsupported_schema", "false", "true"},
      {"no data column", {no_data.path()}, false, "unsupported_schema", "unsupported_schema", "false", "true"},
      {"not a database", {home / "garbage"}, false, "read_error", "read_error", "false", "true"},
      {"a folder", {home / "folder"}, false, "read_error", "read_error", "false", "true"},
      {"unsupported over a read error", {home / "garbage", untimed.path()}, false, "unsupported_schema",
       "unsupported_schema", "false", "true"},
      {"readable after an unsupported one", {untimed.path(), readable.path()}, false, "available", "readable", "true",
       "true"},
      {"banners only", {missing}, true, "banner_only", "not_found", "true", "false"},
      {"readable with banners", {readable.path()}, true, "available", "readable", "true", "true"},
  };
  for (const auto& c : cases) {
    const Value status = n::probe_access(sources_of(c.candidates, c.accessibility));
    EXPECT_EQ(field(status, "status"), c.status) << c.name;
    EXPECT_EQ(field(status, "database_status"), c.database_status) << c.name;
    EXPECT_EQ(field(status, "available"), c.available) << c.name;
    EXPECT_EQ(field(status, "full_disk_access"), c.full_disk) << c.name;
    EXPECT_EQ(field(status, "database"), c.database_status == "readable" ? "true" : "false") << c.name;
    EXPECT_EQ(field(status, "accessibility"), c.accessibility ? "true" : "false") << c.name;
  }
}

TEST(AccessStatus, TheObjectCarriesTheStatusText) {
  EXPECT_EQ(n::status_value("not_found", false, false), *tovu::json::parse(R"({
      "available": false, "status": "not_found", "database_status": "not_found", "database": false,
      "accessibility": false, "full_disk_access": false, "apps": [],
      "message": "未找到受支持位置的通知数据库，可能与系统版本或尚未生成通知历史有关；不能据此判断缺少权限。",
      "detail": "未找到受支持位置的通知数据库，可能与系统版本或尚未生成通知历史有关；不能据此判断缺少权限。"})"));
  EXPECT_EQ(field(n::status_value("readable", true, true), "message"),
            "通知存储可读取；只有开启采集后才接收所选应用的通知，不保证覆盖所有通知。");
  EXPECT_EQ(field(n::status_value("read_error", false, true), "detail"),
            "通知存储检查失败，可能是文件占用或读取异常，请稍后重新检测；目前无法判断权限状态。");
  EXPECT_EQ(field(n::status_value("unsupported_schema", false, true), "message"),
            "通知文件可访问，但系统存储格式尚不受支持；这不是权限拒绝。");
  EXPECT_EQ(field(n::status_value("permission_required", false, false), "message"),
            "系统拒绝访问通知历史文件。请检查 TOVU 的完全磁盘访问授权并重新检测；这不是发送通知权限。"
            "若系统提示需要退出，请自行退出并重新打开。");
}

TEST(AccessStatus, TheCacheAnswersWhileYoungerThanTheCallerAllows) {
  t::ShortTempDir dir;
  auto db = std::make_unique<t::NotificationDb>(dir.path() / "db");
  int probes = 0;
  n::AccessSources sources{.candidates =
                               [&] {
                                 ++probes;
                                 return std::vector<fs::path>{dir.path() / "db"};
                               },
                           .accessibility = [] { return false; }};
  n::AccessCache::Clock::time_point now{100s};
  n::AccessCache cache(sources, [&] { return now; });
  EXPECT_EQ(field(cache.status(15), "database_status"), "readable");
  db.reset();
  fs::remove(dir.path() / "db");
  struct Step {
    std::chrono::milliseconds advance;
    int max_age;
    int probes;
  };
  // 14.9 s old: fresh for 15; 2 s: stale for 2 (and probed anew); a clock
  // that went back counts as fresh.
  for (const Step& step : {Step{14'900ms, 15, 1}, Step{0ms, 2, 2}, Step{1'999ms, 2, 2}, Step{1ms, 2, 3},
                           Step{-5'000ms, 2, 3}, Step{20'000ms, 15, 4}}) {
    now += step.advance;
    const Value status = cache.status(step.max_age);
    EXPECT_EQ(probes, step.probes) << step.advance.count();
    EXPECT_EQ(field(status, "database_status"), probes == 1 ? "readable" : "not_found");
  }
}

// The child's half: the status for the candidates it is given.
constexpr const char* kChildCandidates = "TOVU_TEST_NOTIFICATION_CANDIDATES";

TEST(AccessStatus, ARefusedFileIsPermissionRequired) {
  if (const char* candidates = std::getenv(kChildCandidates)) {
    std::vector<fs::path> paths;
    std::istringstream lines(candidates);
    for (std::string line; std::getline(lines, line);) paths.emplace_back(line);
    const bool accessibility = std::getenv("TOVU_TEST_NOTIFICATION_ACCESSIBILITY") != nullptr;
    std::cout << "STATUS " << tovu::json::write_compact(n::probe_access(sources_of(paths, accessibility))) << "\n";
    return;
  }
  t::ShortTempDir dir;
  fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
  const fs::path home = dir.path() / "home";
  { t::NotificationDb db(t::history_path(home, 1)); }
  ASSERT_EQ(::chmod(t::history_path(home, 1).c_str(), 0), 0);
  for (bool accessibility : {false, true}) {
    tovu::process::Command command{.program = "/usr/bin/setpriv"};
    command.arguments = {"--reuid=65534", "--regid=65534", "--clear-groups", fs::read_symlink("/proc/self/exe"),
                         "--gtest_filter=AccessStatus.ARefusedFileIsPermissionRequired"};
    command.environment = tovu::process::copy_environment({"PATH", "LANG", "ASAN_OPTIONS", "UBSAN_OPTIONS"});
    command.environment.emplace_back(kChildCandidates, t::history_path(home, 0).string() + "\n" +
                                                           t::history_path(home, 1).string());
    if (accessibility) command.environment.emplace_back("TOVU_TEST_NOTIFICATION_ACCESSIBILITY", "1");
    command.output = tovu::process::Capture{};
    command.error = tovu::process::Capture{};
    auto outcome = tovu::process::run(command, 60s);
    ASSERT_TRUE(outcome) << outcome.error().message;
    ASSERT_TRUE(outcome->exit.success()) << outcome->output << outcome->error;
    const auto at = outcome->output.find("STATUS ");
    ASSERT_NE(at, std::string::npos) << outcome->output;
    auto status = tovu::json::parse(outcome->output.substr(at + 7, outcome->output.find('\n', at) - at - 7));
    ASSERT_TRUE(status) << outcome->output;
    EXPECT_EQ(field(*status, "database_status"), "permission_required");
    EXPECT_EQ(field(*status, "full_disk_access"), "false");
    EXPECT_EQ(field(*status, "status"), accessibility ? "banner_only" : "permission_required");
    EXPECT_EQ(field(*status, "available"), accessibility ? "true" : "false");
  }
}

}  // namespace
