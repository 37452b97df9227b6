/*
 * Reads notification options out of a source's loosely typed config, with config_entry turning a
 * missing key into null so that the readers need no separate check. validate_config is the strict
 * side and returns errors; the other functions accept the same config and fall back or clamp.
 */
#include "domain/notification_policy/source_config.h"

#include <algorithm>
#include <string_view>

namespace tovu::domain::notification_policy {
namespace {

constexpr std::uint64_t kDefaultDebounceSeconds = 30;

// Lives at namespace scope so that config_entry can return a reference to it that outlasts the
// call.
const json::Value kNull;

// The config key's value; null when it is absent or config is no object.
const json::Value& config_entry(const model::jobs::Source& source, std::string_view key) {
  const json::Value* value = source.config.find(key);
  return value != nullptr ? *value : kNull;
}

}  // namespace

Result<void> validate_config(const model::jobs::Source& source) {
  if (source.kind != "notification") return {};
  const json::Object* config = source.config.as_object();
  if (config == nullptr || config->empty()) return {};
  for (std::string_view key : {"sender_only", "debounce_enabled", "vip_bypass_quiet"}) {
    const json::Value& value = config_entry(source, key);
    // Null passes because config_entry gives it for an absent key, and these switches are
    // optional.
    if (!value.is_null() && !value.is_bool()) return fail("通知播报选项须为开关值");
  }
  const json::Value& seconds = config_entry(source, "debounce_seconds");
  if (!seconds.is_null()) {
    const auto number = seconds.as_u64();
    if (!number || *number < 1 || *number > 60) return fail("合并等待时长须为1至60秒");
  }
  return {};
}

bool sender_only(const model::jobs::Source& source) {
  // An absent or non-boolean value yields an empty optional, which never equals true.
  return source.kind == "notification" &&
         config_entry(source, "sender_only").as_bool() == std::optional<bool>(true);
}

std::uint64_t debounce_seconds(const model::jobs::Source& source) {
  // Only an explicit false turns gathering off; a missing or malformed switch goes on to the
  // seconds.
  if (config_entry(source, "debounce_enabled").as_bool() == std::optional<bool>(false)) return 0;
  const auto seconds = config_entry(source, "debounce_seconds").as_u64();
  if (!seconds) return kDefaultDebounceSeconds;
  // Brings numbers that validate_config would refuse into range: 0 gives 1 and 600 gives 60.
  return std::clamp<std::uint64_t>(*seconds, 1, 60);
}

bool policy_changed(const model::jobs::Source& old_source, const model::jobs::Source& new_source) {
  // Compares the effective sender-only setting, so going from a missing key to false is no change.
  return old_source.summary_enabled != new_source.summary_enabled ||
         sender_only(old_source) != sender_only(new_source) || old_source.name != new_source.name ||
         config_entry(old_source, "bundle_id") != config_entry(new_source, "bundle_id");
}

}  // namespace tovu::domain::notification_policy
