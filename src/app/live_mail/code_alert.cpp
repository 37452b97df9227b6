/*
 * Hands a code alert to the main thread through the session host and logs a failure of either the
 * hand-over or the display, without returning it to the caller.
 */
#include "app/live_mail/code_alert.h"

#include <utility>

#include "app/core/core.h"
#include "app/diagnostics.h"
#include "app/host/session_host.h"
#include "base/log.h"
#include "platform/native/code_alert.h"

namespace tovu::app::live_mail {

namespace {

void log_failure(std::string_view prefix, std::string_view marker, std::string_view error) {
  // Prefix LIVE_SMS with marker _CODE_ALERT_FAILED starts the line as LIVE_SMS_CODE_ALERT_FAILED.
  // Only the category of the error is logged, not its text.
  std::string line(prefix);
  line.append(marker).append(" category=").append(diagnostics::category(error));
  log::warn(line);
}

}  // namespace

void dispatch_code_alert(core::Core& core, std::string_view prefix, std::string id, std::string source,
                         std::string subject, std::string code, std::int64_t expires_at) {
  const std::shared_ptr<host::SessionHost>& session = core.host();
  if (!session) {
    log_failure(prefix, "_CODE_ALERT_DISPATCH_FAILED", kNoSessionHost);
    return;
  }
  // The job may run after this function has returned, so it owns its strings; prefix is a view and
  // must be copied.
  auto job = [prefix = std::string(prefix), id = std::move(id), source = std::move(source),
              subject = std::move(subject), code = std::move(code), expires_at] {
    if (auto shown = platform::native::show_code_alert(id, source, subject, code, expires_at); !shown) {
      log_failure(prefix, "_CODE_ALERT_FAILED", shown.error().message);
    }
  };
  if (auto queued = session->dispatch(std::move(job)); !queued) {
    log_failure(prefix, "_CODE_ALERT_DISPATCH_FAILED", queued.error().message);
  }
}

}  // namespace tovu::app::live_mail
