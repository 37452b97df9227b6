// The verification-code alerts: acceptance, the queue, expiry, locking and
// the panel's layout, on a controller with a fake clock and clipboard and
// no windows; the C export and the shared controller headless.
#include "TovuNative/code_alerts.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "TovuNative/code_alert.h"
#include "TovuNative/session.h"
#include "TovuNative/testing.h"
#include "TovuNative/ui_text.h"
#include "native/desktop_servers.h"

namespace {

namespace native = tovu::native;

// Milliseconds since the epoch, the unit of an alert's expiry. The fixture's clock stands here
// until a test moves it, so expiries can be checked to the millisecond.
constexpr std::int64_t kStart = 1'800'000'000'000;

// Records each attempt before answering, so `writes` also holds the codes of refused copies: its
// size counts attempts, not successes.
struct FakeClipboard final : native::CodeClipboard {
  std::vector<std::string> writes;
  bool refuse = false;
  bool write(const std::string& code) override {
    writes.push_back(code);
    return !refuse;
  }
};

// Real time on the same scale as an alert's expiry, for the tests whose controller does not run on
// the fixture's fake clock.
std::int64_t wall_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

class CodeAlertsTest : public ::testing::Test {
 protected:
  void SetUp() override { native::testing::use_fake(); }
  // The permission is set without naming a controller, so it would outlast the test that granted
  // it.
  void TearDown() override { tovu_code_alert_set_sms_allowed(0); }

  // `ahead` counts from the clock's value at the call: after `now += 1000`, an alert 2000 ahead
  // expires at kStart + 3000.
  native::CodeAlert alert(std::string id, std::string code = "123456", std::int64_t ahead = 60000) {
    return {std::move(id), "Mail", "Sign in", std::move(code), now + ahead};
  }

  // These fields must stay above `alerts`: members are initialised in order of declaration, and
  // its initialiser takes `clipboard`. The two lambdas read `now` and `blocked` at each call, so a
  // test changes the time or the lock by plain assignment.
  std::int64_t now = kStart;
  bool blocked = false;
  std::shared_ptr<FakeClipboard> clipboard = std::make_shared<FakeClipboard>();
  // With automatic ticking off, a test that moves the clock or the lock calls tick() itself to
  // have the controller act on it.
  native::CodeAlerts alerts{{.clipboard = clipboard,
                             .blocked = [this] { return blocked; },
                             .now = [this] { return now; },
                             .show_windows = false,
                             .automatically_tick = false}};
};

TEST_F(CodeAlertsTest, AcceptsExpiriesUpToTheWindowAndCodesOfTheRightForm) {
  struct Case {
    std::int64_t ahead;
    std::string code;
    bool accepted;
  };
  // The window's end is included (301000 passes, 301001 does not), while an expiry equal to now is
  // already too late. A plain code has 4 to 10 ASCII letters or digits. The limit of ten does not
  // bind a hyphenated one: ABC-1234567890 has thirteen and passes, and one more letter in front is
  // refused.
  const std::vector<Case> cases = {
      {301000, "1234", true},        {301001, "1234", false},      {0, "1234", false},
      {-5, "1234", false},           {1000, "ABCD", true},         {1000, "a1B2c3D4e5", true},
      {1000, "123", false},          {1000, "12345678901", false}, {1000, "12 34", false},
      {1000, "１２３４", false},
      // As its mail writes it: groups, a letter prefix.
      {1000, "12-34", true},         {1000, "X7Q-2ZK9", true},     {1000, "G-482917", true},
      {1000, "ABC-1234567890", true}, {1000, "ABCD-1234567890", false}, {1000, "-1234", false},
      {1000, "1234-", false},        {1000, "12--34", false},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each case needs an id of its own, since a repeated id is refused while its earlier code is
    // valid, whatever the new code is.
    native::CodeAlert next = alert("mail:" + std::to_string(n++), c.code, c.ahead);
    EXPECT_EQ(alerts.present(next), c.accepted) << c.code << " ahead " << c.ahead;
  }
}

TEST_F(CodeAlertsTest, RefusesARepeatUntilItsCodeExpired) {
  ASSERT_TRUE(alerts.present(alert("mail:1", "111111", 1000)));
  EXPECT_FALSE(alerts.present(alert("mail:1", "222222", 2000)));
  // Lands exactly on the first alert's expiry, kStart + 1000, which already frees the id. The
  // refused repeat, which would have run to kStart + 2000, must not have prolonged it.
  now += 1000;
  EXPECT_TRUE(alerts.present(alert("mail:1", "333333", 2000)));
}

TEST_F(CodeAlertsTest, TextMessagesNeedPermissionAndForbiddingClosesTheShownOne) {
  // Only the id's prefix marks this as a text message; the source is "Mail" here too.
  EXPECT_FALSE(alerts.present(alert("sms:1")));
  tovu_code_alert_set_sms_allowed(1);
  ASSERT_TRUE(alerts.present(alert("sms:2", "424242")));
  ASSERT_TRUE(alerts.present(alert("mail:3", "515151")));
  EXPECT_EQ(alerts.view()->purpose_text(), "登录或身份验证");
  tovu_code_alert_set_sms_allowed(0);
  alerts.tick();
  ASSERT_TRUE(alerts.current());
  EXPECT_EQ(alerts.current()->id, "mail:3");
  // A code is copied when its alert comes up, not when it is accepted, so the mail's code follows
  // only once the text message has closed.
  EXPECT_EQ(clipboard->writes, (std::vector<std::string>{"424242", "515151"}));
}

TEST_F(CodeAlertsTest, ForbiddingTextMessagesOnTheSharedControllerShowsTheNextMailAlert) {
  tovu_code_alert_set_sms_allowed(1);
  // The shared controller does not use the fixture's clock, so the expiry is taken from real time.
  const std::int64_t expires = wall_ms() + 60000;
  ASSERT_EQ(tovu_code_alert_present(
                ("{\"code\":\"SMS777\",\"expires_at\":" + std::to_string(expires) +
                 ",\"id\":\"sms:shared\",\"source\":\"\",\"subject\":\"x\"}").c_str()),
            1);
  ASSERT_EQ(tovu_code_alert_present(
                ("{\"code\":\"MAIL88\",\"expires_at\":" + std::to_string(expires) +
                 ",\"id\":\"mail:shared\",\"source\":\"\",\"subject\":\"\"}").c_str()),
            1);
  // The mail alert was accepted but is waiting, so the clipboard must still hold the shown alert's
  // code.
  EXPECT_EQ(native::SystemCodeClipboard::last_code(), "SMS777");
  tovu_code_alert_set_sms_allowed(0);
  // No tick comes before this: on the shared controller, withdrawing the permission must have
  // brought up the next alert by the time the call returns.
  ASSERT_TRUE(native::code_alerts().current());
  EXPECT_EQ(native::code_alerts().current()->id, "mail:shared");
  EXPECT_EQ(native::SystemCodeClipboard::last_code(), "MAIL88");
  EXPECT_EQ(native::code_alerts().view()->source_text(), "来自 邮件 · 验证码");
  EXPECT_EQ(native::code_alerts().view()->purpose_text(), "身份验证");
  // The shared controller outlives this test, and an alert left up would make later ones wait
  // behind it.
  native::code_alerts().hide_all();
}

TEST_F(CodeAlertsTest, ASecondAlertWaitsWithACountLineAndFollowsWhenTheFirstCloses) {
  ASSERT_TRUE(alerts.present(alert("mail:1", "111111")));
  const double alone = alerts.panel_frame()->height;
  EXPECT_EQ(alone, 192);
  ASSERT_TRUE(alerts.present(alert("mail:2", "222222")));
  // The shown alert is not counted: two were accepted, one is waiting. The line adds 22 to the
  // height, 192 to 214, and both go again once nothing waits.
  EXPECT_EQ(alerts.view()->count_text(), "还有 1 条新提醒");
  EXPECT_EQ(alerts.panel_frame()->height, alone + 22);
  alerts.view()->close_clicked();
  ASSERT_TRUE(alerts.current());
  EXPECT_EQ(alerts.current()->id, "mail:2");
  EXPECT_FALSE(alerts.view()->count_visible());
  EXPECT_EQ(alerts.panel_frame()->height, alone);
  EXPECT_EQ(clipboard->writes, (std::vector<std::string>{"111111", "222222"}));
}

TEST_F(CodeAlertsTest, AQueuedAlertThatExpiresIsNeverShown) {
  ASSERT_TRUE(alerts.present(alert("mail:1", "111111", 5000)));
  ASSERT_TRUE(alerts.present(alert("mail:2", "222222", 1000)));
  // At kStart + 1000 the waiting alert has just expired while the shown one has 4000 ms left, so
  // the tick must drop from the queue without touching the panel.
  now += 1000;
  alerts.tick();
  EXPECT_TRUE(alerts.pending().empty());
  alerts.dismiss_current();
  EXPECT_FALSE(alerts.current());
  EXPECT_EQ(clipboard->writes, std::vector<std::string>{"111111"});
}

TEST_F(CodeAlertsTest, ALockEmptiesTheQueueAndTheDroppedIdsStayRefused) {
  ASSERT_TRUE(alerts.present(alert("mail:1")));
  ASSERT_TRUE(alerts.present(alert("mail:2")));
  blocked = true;
  EXPECT_FALSE(alerts.present(alert("mail:3")));
  alerts.tick();
  EXPECT_FALSE(alerts.current());
  EXPECT_TRUE(alerts.pending().empty());
  EXPECT_FALSE(alerts.panel_frame());
  blocked = false;
  // The clock has not moved, so the id is still held although its alert was dropped by the lock.
  // mail:3, refused during the lock, was not recorded, which leaves two seen ids.
  EXPECT_FALSE(alerts.present(alert("mail:1")));
  EXPECT_EQ(alerts.seen().size(), 2u);
}

TEST_F(CodeAlertsTest, AFailedCopyOffersARetryAndAnExpiredCodeIsNotCopied) {
  clipboard->refuse = true;
  // Acceptance does not depend on the copy: the alert is shown even when the clipboard refuses,
  // and the view offers the retry.
  ASSERT_TRUE(alerts.present(alert("mail:1", "111111", 1000)));
  EXPECT_EQ(alerts.view()->copy_title(), "重试复制");
  EXPECT_EQ(alerts.view()->model().status, "复制失败，请重试");
  clipboard->refuse = false;
  EXPECT_TRUE(alerts.view()->copy_code());
  EXPECT_EQ(alerts.view()->copy_title(), "复制");
  now += 1000;
  // Without a tick the expired alert is still up, so the refusal has to come from the copy itself.
  // It must come before the clipboard is reached: the two writes are the refused one and the
  // retry.
  EXPECT_FALSE(alerts.view()->copy_code());
  EXPECT_EQ(clipboard->writes.size(), 2u);
}

TEST_F(CodeAlertsTest, CallsOffTheMainThreadAreRefused) {
  // Both start at values the checks below reject, so a thread that did nothing could not pass.
  bool accepted = true;
  int exported = -1;
  std::thread([&] {
    accepted = alerts.present(alert("mail:1"));
    exported = tovu_code_alert_present(
        R"({"code":"123456","expires_at":1,"id":"mail:x","source":"","subject":""})");
  }).join();
  EXPECT_FALSE(accepted);
  EXPECT_EQ(exported, 0);
  // The refusal comes before the id is recorded, so the same alert could still be presented from
  // the main thread.
  EXPECT_TRUE(alerts.seen().empty());
}

TEST_F(CodeAlertsTest, MalformedPayloadsAreRefused) {
  // The first three each break one rule: expires_at missing, expires_at as a string, code as a
  // number. The others are no object, no JSON and invalid UTF-8.
  for (const char* json : {R"({"code":"123456","id":"mail:a","source":"","subject":""})",
                           R"({"code":"123456","expires_at":"9","id":"mail:a","source":"","subject":""})",
                           R"({"code":123456,"expires_at":9,"id":"mail:a","source":"","subject":""})",
                           "[]", "not json", "{\"code\":\"\xff\xfe\"}"}) {
    EXPECT_FALSE(native::decode_code_alert(json)) << json;
  }
  EXPECT_EQ(tovu_code_alert_present(nullptr), 0);
}

TEST_F(CodeAlertsTest, TheShownAlertClosesWithinHalfASecondOfItsExpiry) {
  native::CodeAlerts ticking({.clipboard = clipboard,
                              .blocked = [] { return false; },
                              .now = wall_ms,
                              .show_windows = false,
                              .automatically_tick = true});
  const std::int64_t expires = wall_ms() + 300;
  ASSERT_TRUE(ticking.present({"mail:t", "", "", "123456", expires}));
  EXPECT_TRUE(ticking.timer_running());
  std::int64_t closed_at = 0;
  // The main loop has to run for the controller's own timer to fire. The condition is checked
  // there about every 10 ms, and closed_at keeps the first moment the alert was found gone, or 0
  // if it never closed.
  tovu::testing::desktop::run_until(
      [&] {
        if (closed_at == 0 && !ticking.current()) closed_at = wall_ms();
        return closed_at != 0;
      },
      std::chrono::milliseconds(3000));
  ASSERT_NE(closed_at, 0);
  EXPECT_GE(closed_at, expires);
  EXPECT_LE(closed_at - expires, 600);  // one 0.5 s tick, and the poll's grain
  EXPECT_FALSE(ticking.timer_running());
}

// The panel's height and the code's size for the texts and the width.
TEST(CodeAlertLayout, HeightAndCodeSizeFollowTheTextsAndTheWidth) {
  struct Case {
    double width;
    std::string subject;
    std::string code;
    int waiting;
    double height;     // 0: not checked
    double code_size;  // 0: smaller than 40 and fitting
  };
  const std::string long_subject(200, 'w');
  // A waiting count adds 22 (192 to 214), and the overlong subject a further 20 (234), however far
  // it runs on. In the narrow rows the code shrinks from 40, down to 19 at width 200.
  const std::vector<Case> cases = {
      {384, "Sign in", "123456", 0, 192, 40},
      {384, "Sign in", "123456", 2, 214, 40},
      {384, "Your one time code for the account " + long_subject + " " + long_subject, "123456", 1, 234, 40},
      {300, "Sign in", "A1B2C3D4E5", 0, 0, 0},
      {200, "Sign in", "A1B2C3D4E5", 0, 0, 19},
  };
  for (const Case& c : cases) {
    // No clipboard is needed, as these cases only measure and never copy.
    native::CodeAlertView view({"mail:1", "Mail", c.subject, c.code, 1}, nullptr);
    view.set_width(c.width);
    view.set_pending_count(c.waiting);
    const auto layout = view.layout();
    if (c.height != 0) {
      EXPECT_EQ(view.preferred_height(), c.height) << c.subject;
    }
    if (c.code_size != 0) {
      EXPECT_EQ(layout.code_size, c.code_size) << c.width;
    } else {
      EXPECT_LT(layout.code_size, 40);
      EXPECT_GT(layout.code_size, 19);
      // At width 300 the code may take 248 less the copy button's width; the 1 allows for
      // rounding.
      EXPECT_LE(layout.code.width, c.width - 36 - layout.copy.width - 16 + 1);
    }
  }
}

// The header names the sender, not a cut address.
TEST(CodeAlertHeader, NamesTheSenderByItsDisplayName) {
  // Quotes around a name are dropped but the comma inside them stays. An address without a name is
  // shown whole, without its angle brackets.
  const std::pair<std::string, std::string> cases[] = {
      {"Example Login <login@example.com>", "Example Login"},
      {"\"Example, Login\" <login@example.com>", "Example, Login"},
      {"<login@example.com>", "login@example.com"},
      {"login@example.com", "login@example.com"},
      {"Mail", "Mail"},
      {"", ""},
  };
  for (const auto& [source, shown] : cases) EXPECT_EQ(native::sender_shown(source), shown) << source;
  native::testing::use_fake();
  native::CodeAlertView view({"mail:1", "Example Login <login@example.com>", "Sign in", "123456", 1}, nullptr);
  EXPECT_EQ(view.source_text().find('<'), std::string::npos) << view.source_text();
  EXPECT_NE(view.source_text().find("Example Login"), std::string::npos) << view.source_text();
}

// After a copy the panel draws the status ring and nothing of its colour
// outside the ring's box (no stroke from the button's text to the ring).
TEST(CodePanelDrawing, TheCopiedMarkIsARingWithNothingOfItsColourBeyondIt) {
  native::testing::use_fake();
  auto clipboard = std::make_shared<FakeClipboard>();
  for (const bool refuse : {false, true}) {
    SCOPED_TRACE(refuse ? "failed copy" : "copied");
    clipboard->refuse = refuse;
    native::CodeAlertView view({"mail:1", "Mail", "Sign in", "123456", 1}, clipboard);
    view.set_width(384);
    // The result is not checked because the second round fails on purpose; either way a status
    // must be set, which brings the ring.
    view.copy_code();
    ASSERT_FALSE(view.model().status.empty());
    const auto ring = view.layout().status_icon;
    const native::Picture picture = native::paint_code_panel_offscreen(view);
    ASSERT_GT(picture.width, 0);
    // The ring's colour: green (0.49, 0.89, 0.64) or red (1.0, 0.61, 0.63).
    auto ring_coloured = [&](std::uint32_t pixel) {
      // Compares channels with each other, so white or grey text never matches. Opaque green is
      // about (125, 227, 163), where g leads r by 102 and b by 64; red is about (255, 156, 161),
      // where r leads by 99 and 94. Faint pixels with alpha below 40 are skipped.
      const int a = static_cast<int>(pixel >> 24), r = static_cast<int>((pixel >> 16) & 0xff),
                g = static_cast<int>((pixel >> 8) & 0xff), b = static_cast<int>(pixel & 0xff);
      if (a < 40) return false;
      return refuse ? r > 150 && r > g + 40 && r > b + 40 && g > 40 : g > 110 && g > r + 40 && g > b + 30;
    };
    int inside = 0;
    int outside = 0;
    for (int y = 0; y < picture.height; ++y) {
      for (int x = 0; x < picture.width; ++x) {
        if (!ring_coloured(picture.argb[static_cast<std::size_t>(y) * picture.width + x])) continue;
        const bool in_ring = x >= ring.x - 2 && x <= ring.x + 20 && y >= ring.y - 2 && y <= ring.y + 20;
        // The band from the status text to the panel's right edge counts neither way, so matching
        // pixels there do not fail the test.
        const bool in_status = x >= view.layout().status.x - 1 && y >= view.layout().status.y - 1 &&
                               y <= view.layout().status.y + view.layout().status.height + 1;
        if (in_ring) ++inside;
        else if (!in_status) ++outside;
      }
    }
    // Shows that the ring was drawn at all; on a blank picture the check for nothing outside would
    // hold as well.
    EXPECT_GT(inside, 20);
    EXPECT_EQ(outside, 0);
  }
}

}  // namespace
