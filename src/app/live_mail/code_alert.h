// Raising a verification-code alert from a worker: the alert goes to the
// main thread through the session host, where the native code panel shows
// it. The caller is never told the outcome; a refusal is logged with the
// caller's prefix ("<P>_CODE_ALERT_DISPATCH_FAILED", "<P>_CODE_ALERT_FAILED")
// and the category of its text.
//
//   app::live_mail::dispatch_code_alert(core, "LIVE_SMS", key, sender, purpose, code, expires_at);
#ifndef TOVU_APP_LIVE_MAIL_CODE_ALERT_H_
#define TOVU_APP_LIVE_MAIL_CODE_ALERT_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace tovu::app::core {
class Core;
}  // namespace tovu::app::core

namespace tovu::app::live_mail {

// The refusal when the core has no session host to run the alert.
inline constexpr std::string_view kNoSessionHost = "会话主机不可用";

void dispatch_code_alert(core::Core& core, std::string_view prefix, std::string id, std::string source,
                         std::string subject, std::string code, std::int64_t expires_at);

}  // namespace tovu::app::live_mail

#endif  // TOVU_APP_LIVE_MAIL_CODE_ALERT_H_
