#include "platform/sms/access.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <utility>

#include "base/text/unicode.h"
#include "platform/sms/reader.h"

namespace tovu::platform::sms {

namespace {

struct Status {
  std::string_view status;
  std::string_view message;
};

constexpr Status kUnsupportedPlatform{"unsupported_platform", "短信来源目前仅支持 macOS。"};
constexpr Status kReadable{"readable", "本地信息存储可只读访问；尚不代表短信转发或接收已验证。"};
constexpr Status kUnsupportedSchemaStatus{"unsupported_schema", "当前信息数据库格式不兼容，未读取短信正文。"};
constexpr Status kNotFound{"not_found", kNotFoundMessage};
constexpr Status kPermissionRequired{
    "permission_required",
    "系统拒绝读取。请在完全磁盘访问中允许 TOVU。若系统提示需要重新打开，请退出并重新打开 TOVU。"};
constexpr Status kReadError{"read_error", "信息存储暂不可读或损坏，未接入；请重试或检查系统兼容性。"};

json::Value status_value(const Status& status) {
  json::Object out;
  out["available"] = status.status == kReadable.status;
  out["status"] = std::string(status.status);
  out["message"] = std::string(status.message);
  if (status.status == kReadable.status) {
    json::Array services;
    services.emplace_back("SMS");
    services.emplace_back("RCS");
    out["services"] = json::Value(std::move(services));
    out["format"] = "plain_text_and_known_typedstream";
  }
  return json::Value(std::move(out));
}

bool permission_text(std::string_view error) {
  const std::string lower = text::to_lower(error);
  return lower.find("authoriz") != std::string::npos || lower.find("permission") != std::string::npos ||
         error.find("unable to open") != std::string_view::npos;
}

struct HomeSlot {
  std::mutex mutex;
  bool overridden = false;
  std::optional<std::filesystem::path> home;
};

HomeSlot& home_slot() {
  static HomeSlot* slot = new HomeSlot();
  return *slot;
}

struct CacheSlot {
  std::mutex mutex;
  std::optional<std::pair<std::chrono::steady_clock::time_point, json::Value>> entry;
};

CacheSlot& cache_slot() {
  static CacheSlot* slot = new CacheSlot();
  return *slot;
}

}  // namespace

std::optional<std::filesystem::path> home_directory() {
  {
    auto& slot = home_slot();
    std::lock_guard lock(slot.mutex);
    if (slot.overridden) {
      if (slot.home->empty()) return std::nullopt;
      return slot.home;
    }
  }
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') return std::nullopt;
  return std::filesystem::path(home);
}

void override_home(std::optional<std::filesystem::path> home) {
  {
    auto& slot = home_slot();
    std::lock_guard lock(slot.mutex);
    slot.overridden = home.has_value();
    slot.home = std::move(home);
  }
  auto& cache = cache_slot();
  std::lock_guard lock(cache.mutex);
  cache.entry.reset();
}

std::optional<std::filesystem::path> messages_db_path() {
  auto home = home_directory();
  if (!home) return std::nullopt;
  return *home / "Library" / "Messages" / "chat.db";
}

json::Value status_for_open_failure(std::string_view error, bool metadata_readable) {
  // The first row that applies.
  if (error == kUnsupportedSchema) return status_value(kUnsupportedSchemaStatus);
  if (!metadata_readable) return status_value(kNotFound);
  if (permission_text(error)) return status_value(kPermissionRequired);
  return status_value(kReadError);
}

bool is_available(const json::Value& status) {
  const json::Value* flag = status.find("available");
  return flag != nullptr && flag->as_bool() == std::optional<bool>(true);
}

json::Value access_status() {
  const auto path = messages_db_path();
  if (!path) return status_value(kUnsupportedPlatform);
  auto opened = open_messages_db(*path);
  if (opened) return status_value(kReadable);
  struct stat info {};
  return status_for_open_failure(opened.error().message, ::stat(path->c_str(), &info) == 0);
}

json::Value cached_access_status() {
  auto& cache = cache_slot();
  std::lock_guard lock(cache.mutex);
  if (cache.entry) {
    const auto now = std::chrono::steady_clock::now();
    if (now < cache.entry->first ||
        std::chrono::duration_cast<std::chrono::seconds>(now - cache.entry->first).count() <= 1) {
      return cache.entry->second;
    }
  }
  json::Value fresh = access_status();
  cache.entry.emplace(std::chrono::steady_clock::now(), fresh);
  return fresh;
}

json::Value merge_probe_status(const json::Value& published, json::Value fresh) {
  if (!fresh.is_object()) return fresh;
  const json::Value* state = published.is_object() ? published.find("status") : nullptr;
  if (is_available(fresh) && state && state->as_string() &&
      (*state->as_string() == "watching" || *state->as_string() == "needs_ai")) {
    fresh["status"] = *state;
  }
  if (const json::Value* counts = published.is_object() ? published.find("counts") : nullptr) {
    fresh["counts"] = *counts;
  }
  return fresh;
}

}  // namespace tovu::platform::sms
