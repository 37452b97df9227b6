#include "platform/native/code_alert.h"

#include "TovuNative/code_alert.h"
#include "base/json/value.h"
#include "base/json/write.h"

namespace tovu::platform::native {

std::string code_alert_json(std::string_view id, std::string_view source, std::string_view subject,
                            std::string_view code, std::int64_t expires_at) {
  json::Value alert = json::Value::object();
  alert["code"] = code;
  alert["expires_at"] = expires_at;
  alert["id"] = id;
  alert["source"] = source;
  alert["subject"] = subject;
  return json::write_compact(alert);
}

Result<void> show_code_alert(std::string_view id, std::string_view source, std::string_view subject,
                             std::string_view code, std::int64_t expires_at) {
  for (std::string_view text : {id, source, subject, code}) {
    if (text.find('\0') != std::string_view::npos) return fail(std::string(kCodeAlertMalformed));
  }
  const std::string text = code_alert_json(id, source, subject, code, expires_at);
  if (tovu_code_alert_present(text.c_str()) != 1) return fail(std::string(kCodeAlertRefused));
  return {};
}

}  // namespace tovu::platform::native
