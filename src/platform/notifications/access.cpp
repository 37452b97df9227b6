#include "platform/notifications/access.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/native/session_state.h"
#include "platform/notifications/history.h"

namespace tovu::platform::notifications {

namespace {

struct DatabaseStatus {
  std::string_view status;
  std::string_view text;
};

constexpr DatabaseStatus kReadable{"readable",
                                   "通知存储可读取；只有开启采集后才接收所选应用的通知，不保证覆盖所有通知。"};
constexpr DatabaseStatus kReadError{
    "read_error", "通知存储检查失败，可能是文件占用或读取异常，请稍后重新检测；目前无法判断权限状态。"};
constexpr DatabaseStatus kUnsupportedSchema{"unsupported_schema",
                                            "通知文件可访问，但系统存储格式尚不受支持；这不是权限拒绝。"};
constexpr DatabaseStatus kPermissionRequired{
    "permission_required",
    "系统拒绝访问通知历史文件。请检查 TOVU 的完全磁盘访问授权并重新检测；这不是发送通知权限。"
    "若系统提示需要退出，请自行退出并重新打开。"};
constexpr DatabaseStatus kNotFound{
    "not_found", "未找到受支持位置的通知数据库，可能与系统版本或尚未生成通知历史有关；不能据此判断缺少权限。"};
constexpr DatabaseStatus kStatuses[] = {kReadable, kReadError, kUnsupportedSchema, kPermissionRequired, kNotFound};

std::string_view text_of(std::string_view status) {
  for (const DatabaseStatus& known : kStatuses) {
    if (known.status == status) return known.text;
  }
  return {};
}

enum class Finding { missing, refused, read_error, unsupported, readable };

// One candidate, and whether it could be opened as a file.
Finding examine(const std::filesystem::path& path, bool& opened) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return Finding::missing;
    if (errno == EACCES || errno == EPERM) return Finding::refused;
    return Finding::read_error;
  }
  ::close(fd);
  opened = true;
  auto db = open_database(path);
  if (!db) return Finding::read_error;
  auto columns = table_columns(*db, "record");
  if (!columns) return Finding::read_error;
  const bool timed =
      columns->contains("delivered_date") || columns->contains("presented_date") || columns->contains("date");
  return columns->contains("data") && timed ? Finding::readable : Finding::unsupported;
}

}  // namespace

json::Value status_value(std::string_view database_status, bool accessibility, bool full_disk_access) {
  const bool readable = database_status == kReadable.status;
  json::Object out;
  out["available"] = readable || accessibility;
  out["status"] = readable ? std::string("available")
                           : (accessibility ? std::string("banner_only") : std::string(database_status));
  out["database_status"] = std::string(database_status);
  out["database"] = readable;
  out["accessibility"] = accessibility;
  out["full_disk_access"] = full_disk_access;
  out["apps"] = json::Value(json::Array());
  out["message"] = std::string(text_of(database_status));
  out["detail"] = std::string(text_of(database_status));
  return json::Value(std::move(out));
}

bool accessibility_granted() {
  const json::Value snapshot = native::snapshot();
  const json::Value* flag = snapshot.is_object() ? snapshot.find("accessibility") : nullptr;
  return flag != nullptr && flag->as_bool() == std::optional<bool>(true);
}

AccessSources system_sources() { return AccessSources{.candidates = candidate_paths, .accessibility = accessibility_granted}; }

json::Value probe_access(const AccessSources& sources) {
  const bool accessibility = sources.accessibility();
  bool full_disk_access = false;
  bool refused = false, read_error = false, unsupported = false;
  for (const auto& path : sources.candidates()) {
    switch (examine(path, full_disk_access)) {
      case Finding::readable:
        return status_value(kReadable.status, accessibility, true);
      case Finding::refused:
        refused = true;
        break;
      case Finding::read_error:
        read_error = true;
        break;
      case Finding::unsupported:
        unsupported = true;
        break;
      case Finding::missing:
        break;
    }
  }
  const DatabaseStatus& status = unsupported  ? kUnsupportedSchema
                                 : read_error ? kReadError
                                 : refused    ? kPermissionRequired
                                              : kNotFound;
  return status_value(status.status, accessibility, full_disk_access);
}

json::Value AccessCache::status(int max_age_seconds) {
  std::lock_guard lock(mutex_);
  if (slot_) {
    const Clock::time_point now = now_();
    if (now < slot_->first ||
        std::chrono::duration_cast<std::chrono::seconds>(now - slot_->first).count() < max_age_seconds) {
      return slot_->second;
    }
  }
  json::Value fresh = probe_access(sources_);
  slot_.emplace(now_(), fresh);
  return fresh;
}

json::Value access_status(int max_age_seconds) {
  static auto* cache = new AccessCache(system_sources());  // never destroyed: probes may run at exit
  return cache->status(max_age_seconds);
}

}  // namespace tovu::platform::notifications
