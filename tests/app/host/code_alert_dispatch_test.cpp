// Code alerts raised by the workers: through the session host onto the
// main thread, where the code panel shows them, and a refusal there logged
// by the caller's prefix and its category.
#include "app/live_mail/code_alert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "TovuNative/code_alerts.h"
#include "app/host/host_fixture.h"
#include "domain/model/clock.h"
#include "native/desktop_servers.h"
#include "platform/native/session_state.h"
#include "support/capture.h"

namespace tovu::app::live_mail {
namespace {

TEST(CodeAlertDispatch, ShowsOnTheMainThreadAndLogsARefusal) {
  auto& hosted = testing::HostHarness::get().shared();
  testing::LogCapture log;
  platform::native::set_sms_code_alerts_allowed(true);
  const std::int64_t expires = domain::model::now_ms() + 60'000;
  dispatch_code_alert(*hosted.core, "LIVE_SMS", "sms:src:k1", "95555 【招商银行】", "登录或身份验证", "482913", expires);
  std::optional<native::CodeAlert> shown;
  ASSERT_TRUE(testing::desktop::run_until([&] {
    shown = native::code_alerts().current();
    return shown.has_value();
  }));
  EXPECT_EQ(shown->id, "sms:src:k1");
  EXPECT_EQ(shown->source, "95555 【招商银行】");
  EXPECT_EQ(shown->subject, "登录或身份验证");
  EXPECT_EQ(shown->code, "482913");
  EXPECT_EQ(shown->expires_at, expires);

  // Text-message codes forbidden: the panel refuses the next one.
  platform::native::set_sms_code_alerts_allowed(false);
  dispatch_code_alert(*hosted.core, "LIVE_SMS", "sms:src:k2", "95555", "登录或身份验证", "582913", expires);
  auto refused = [&] {
    const auto lines = log.lines();
    return std::find(lines.begin(), lines.end(), "LIVE_SMS_CODE_ALERT_FAILED category=redacted_error") != lines.end();
  };
  EXPECT_TRUE(testing::desktop::run_until(refused));
  native::hide_all_code_alerts();
}

}  // namespace
}  // namespace tovu::app::live_mail
