#include "platform/native/permissions.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "TovuNative/permissions.h"
#include "platform/native/bridge_json.h"

namespace tovu::platform::native {

namespace {

struct Candidate {
  std::string_view path;  // under HOME
  std::string_view label;
};

constexpr Candidate kCandidates[] = {
    {"Library/Group Containers/group.com.apple.usernoted/db2/db", "通知存储"},
    {"Library/Group Containers/group.com.apple.usernoted/db/db", "通知存储"},
    {"Library/Containers/com.apple.notificationcenterui/Data/Library/Application Support/"
     "NotificationCenter/db2/db",
     "通知存储"},
    {"Library/Application Support/com.apple.TCC/TCC.db", "系统隐私存储"},
    {"Library/Messages/chat.db", "信息应用的受保护存储"},
};

// The status and the sentence for the user; opens files, never reads them.
std::pair<std::string, std::string> full_disk_probe() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') {
    return {"unavailable", "无法获取当前用户的主目录，暂时不能核验完全磁盘访问权限。"};
  }
  if (home[0] != '/') return {"unavailable", "当前用户的主目录路径无效，暂时不能核验完全磁盘访问权限。"};
  bool refused = false;
  std::optional<std::string> recorded;
  for (const Candidate& candidate : kCandidates) {
    std::string path = std::string(home) + "/" + std::string(candidate.path);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
      const int error = errno;
      if (error == EPERM || error == EACCES) {
        refused = true;
      } else if (error != ENOENT && error != ENOTDIR) {
        recorded = "无法核验受保护数据的访问权限：" + std::string(std::strerror(error));
      }
      continue;
    }
    struct stat info {};
    const bool stated = ::fstat(fd, &info) == 0;
    const int error = errno;
    ::close(fd);
    if (!stated) {
      recorded = "无法检查受保护文件的信息：" + std::string(std::strerror(error));
    } else if (S_ISREG(info.st_mode)) {
      return {"authorized", "已验证当前应用可只读访问" + std::string(candidate.label) + "；检查没有读取文件内容。"};
    } else {
      recorded = "系统受保护的验证目标不是常规文件，暂时无法确认访问权限。";
    }
  }
  if (refused) {
    return {"denied",
            "macOS 拒绝访问受保护的数据。请为 TOVU Desktop 开启“完全磁盘访问权限”，重新打开应用后刷新。"
            "文件本身的权限或设备管理策略也可能导致拒绝。"};
  }
  if (recorded) return {"unknown", *recorded};
  return {"unknown",
          "尚未找到可用于验证的系统受保护文件；这不代表权限被拒绝。请在系统设置确认权限后重新打开 TOVU "
          "并刷新；若仍无法核验，需要检查当前 macOS 的存储布局。"};
}

}  // namespace

json::Value permissions() {
  auto bridge = take_json(tovu_permissions_snapshot());
  auto [status, detail] = full_disk_probe();
  json::Object report;
  report["camera"] = "unknown";
  report["accessibility"] = false;
  report["input_monitoring"] = false;
  if (bridge) {
    if (const json::Value* camera = bridge->find("camera"); camera != nullptr && camera->is_string()) {
      report["camera"] = *camera->as_string();
    }
    for (const char* flag : {"accessibility", "input_monitoring"}) {
      if (const json::Value* value = bridge->find(flag); value != nullptr && value->is_bool()) report[flag] = *value;
    }
  } else {
    detail += " 原生权限检查失败：" + bridge.error().message;
  }
  report["full_disk_access"] = std::move(status);
  report["full_disk_detail"] = std::move(detail);
  return json::Value(std::move(report));
}

}  // namespace tovu::platform::native
