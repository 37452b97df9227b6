// A verification-code alert for the bridge's code panel.
//
//   auto shown = platform::native::show_code_alert(id, source, subject, code, expires_at);  // main thread
#ifndef TOVU_PLATFORM_NATIVE_CODE_ALERT_H_
#define TOVU_PLATFORM_NATIVE_CODE_ALERT_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.h"

namespace tovu::platform::native {

inline constexpr std::string_view kCodeAlertMalformed = "验证码提醒格式无效";
inline constexpr std::string_view kCodeAlertRefused = "验证码提醒未展示";

// The alert as the bridge takes it: compact, members in byte order.
std::string code_alert_json(std::string_view id, std::string_view source, std::string_view subject,
                            std::string_view code, std::int64_t expires_at);

// Shows or queues the alert; kCodeAlertMalformed when a text holds a NUL,
// kCodeAlertRefused when the bridge refuses it (a repeat, an expired or
// malformed code, a text message while those are forbidden, a blocked
// desktop, a call off the main thread). Main thread.
Result<void> show_code_alert(std::string_view id, std::string_view source, std::string_view subject,
                             std::string_view code, std::int64_t expires_at);

}  // namespace tovu::platform::native

#endif  // TOVU_PLATFORM_NATIVE_CODE_ALERT_H_
