// Whether the Messages store can be read, as the SMS source reports it:
// {"available", "status", "message"} and, when readable, "services" and
// "format".
//
//   json::Value status = platform::sms::cached_access_status();   // blocking
//
// The store is "$HOME/Library/Messages/chat.db". Statuses: "readable",
// "unsupported_platform" (no HOME), "unsupported_schema", "not_found",
// "permission_required", "read_error".
#ifndef TOVU_PLATFORM_SMS_ACCESS_H_
#define TOVU_PLATFORM_SMS_ACCESS_H_

#include <filesystem>
#include <optional>
#include <string_view>

#include "base/json/value.h"

namespace tovu::platform::sms {

inline constexpr std::string_view kNotFoundMessage = "未找到信息存储，请先在 Mac 信息 App 中配置短信同步。";

// The home the store is found under: the override when one is set, else
// HOME (none when unset or empty).
std::optional<std::filesystem::path> home_directory();
// Replaces HOME for the probe, the reader's callers and the live SMS pass
// (an empty path: no home; none goes back to HOME); empties the status
// cache. For tests.
void override_home(std::optional<std::filesystem::path> home);
// The store under home_directory(), or none.
std::optional<std::filesystem::path> messages_db_path();

// The status for a failed open: the error text and whether the path's
// metadata can be read.
json::Value status_for_open_failure(std::string_view error, bool metadata_readable);

// Whether a status says the store can be read ("available" is true).
bool is_available(const json::Value& status);

// A fresh probe. Blocking: run it on the blocking pool. Never fails.
json::Value access_status();
// The last probe while it is less than two seconds old, else a fresh one
// (concurrent callers wait for the one probe). Blocking.
json::Value cached_access_status();

// The fresh status with what the live SMS reader owns carried over from the
// published one: its working state ("watching", "needs_ai") while the store
// stays readable, and its counters in every case.
json::Value merge_probe_status(const json::Value& published, json::Value fresh);

}  // namespace tovu::platform::sms

#endif  // TOVU_PLATFORM_SMS_ACCESS_H_
