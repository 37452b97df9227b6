// The service's side of the bridge's own windows: code alerts, the native
// strings table and the caption record, over the headless bridge.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "TovuNative/caption_hud.h"
#include "TovuNative/session.h"
#include "TovuNative/testing.h"
#include "TovuNative/ui_text.h"
#include "base/json/parse.h"
#include "platform/native/captions.h"
#include "platform/native/code_alert.h"
#include "platform/native/language.h"

namespace {

namespace native = tovu::platform::native;

// Works off what the native calls have queued for the session loop. The stop comes first because
// both run on this thread: a loop entered without it would not come back to a later stop.
void drain() {
  tovu_session_stop();
  tovu_session_run();
}

// Milliseconds since the epoch on the system clock, the scale that alert expiry times use.
std::int64_t wall_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

class NativeWindows : public ::testing::Test {
 protected:
  void SetUp() override { tovu::native::testing::use_fake(); }
};

TEST_F(NativeWindows, CodeAlertsAreWrittenInOrderAndRefusalsNamed) {
  // The encoder does not judge its input: an expiry of -5 is written as it stands and refused only
  // when the alert is shown.
  EXPECT_EQ(native::code_alert_json("mail:1", "Bank", "Sign in", "123456", -5),
            R"({"code":"123456","expires_at":-5,"id":"mail:1","source":"Bank","subject":"Sign in"})");
  // One minute ahead, so that expiry cannot be the reason for the refusals below that use it.
  const std::int64_t expires = wall_ms() + 60000;
  EXPECT_TRUE(native::show_code_alert("mail:svc", "Bank", "Sign in", "123456", expires));
  struct Case {
    std::string id;
    std::string code;
    std::int64_t expires_at;
    std::string_view error;
  };
  // The NUL row gives its length, 5, because a plain C string would end after "12". The literal is
  // split because "\034" would be read as a single octal escape. It is the one row reported as
  // malformed; the others are well formed but refused.
  const std::vector<Case> cases = {
      {"mail:svc", "123456", expires, native::kCodeAlertRefused},  // a repeat
      {"mail:nul", std::string("12\0" "34", 5), expires, native::kCodeAlertMalformed},
      {"mail:old", "123456", -5, native::kCodeAlertRefused},
      {"mail:form", "12 34", expires, native::kCodeAlertRefused},
  };
  for (const Case& c : cases) {
    auto shown = native::show_code_alert(c.id, "", "", c.code, c.expires_at);
    ASSERT_FALSE(shown) << c.id;
    EXPECT_EQ(shown.error().message, c.error) << c.id;
  }
  // The same kind of alert that succeeded above is refused from another thread. The join comes
  // before the comparison, so the string is complete when read.
  std::string off_main;
  std::thread([&] { off_main = native::show_code_alert("mail:thread", "", "", "123456", expires).error().message; })
      .join();
  EXPECT_EQ(off_main, native::kCodeAlertRefused);
}

TEST_F(NativeWindows, TheUiLanguageSendsTheWholeTableWithPlaceholdersKept) {
  native::set_ui_language("en");
  // The new table reaches the bridge only when the queued work runs, so the lookups have to follow
  // the drain.
  drain();
  EXPECT_EQ(tovu::native::ui_text("复制"), "Copy");
  EXPECT_EQ(tovu::native::ui_text("来自 {0} · 验证码"), "From {0} · Verification code");
  EXPECT_EQ(native::ui_language(), "en");
  native::set_ui_language("zh");
  drain();
  // The keys are the Chinese texts themselves, so in Chinese each one must map to itself.
  for (std::string_view key : native::kNativeTextKeys) EXPECT_EQ(tovu::native::ui_text(key), key);
  // The language is Chinese at this point, so the English table depends on the argument and not on
  // the current setting.
  EXPECT_NE(native::native_strings_json("en").find(R"("language":"en","strings":{"10 分钟后":"In 10 minutes")"),
            std::string::npos);
}

TEST_F(NativeWindows, TheCaptionRecordHoldsTheNextItemOnlyOnceFinished) {
  // The text holds a line break and another control character, to show that the first becomes a
  // space and the second is kept.
  native::CaptionRequest spoken{.job_id = "job-1", .source = "Mail", .text = "Hi\n\x01"};
  ASSERT_TRUE(native::show_caption(spoken));
  drain();
  auto* view = tovu::native::caption_hud().view();
  ASSERT_NE(view, nullptr);
  // Copied, because the id is needed later to take the finished caption.
  const std::string caption_id = view->payload().id;
  EXPECT_EQ(caption_id.size(), 36u);
  EXPECT_EQ(view->payload().text, "Hi \x01");  // a line break drawn as a space
  EXPECT_FALSE(native::caption_pending());  // still speaking
  // Finishing a job other than the one being shown must leave the caption running.
  native::finish_caption("job-2");
  drain();
  EXPECT_FALSE(view->finished_at());
  native::finish_caption("job-1");
  drain();
  EXPECT_TRUE(view->finished_at());
  EXPECT_TRUE(native::caption_pending());
  // A wrong id takes nothing, so the record is still there for the next line, which gets the job's
  // id and empties it.
  EXPECT_FALSE(native::take_caption("another-caption"));
  EXPECT_EQ(native::take_caption(caption_id), "job-1");
  EXPECT_FALSE(native::caption_pending());

  // Text only: held from the start; hidden: let go.
  ASSERT_TRUE(native::show_caption({.job_id = "job-3", .subtitle_only = true, .duration_ms = 1000}));
  // With no speech to wait for, the caption holds back the next item at once, without a finish
  // call.
  EXPECT_TRUE(native::caption_pending());
  native::hide_caption();
  EXPECT_FALSE(native::caption_pending());
  drain();
  // Fields left out of the request are still written, with false, 0 or null.
  EXPECT_EQ(native::caption_payload_json({.job_id = "j", .source = "S", .text = "T", .notice = std::nullopt}, "id-1"),
            R"({"duration_ms":0,"id":"id-1","is_reminder":false,"notice":null,"source":"S","subtitle_only":false,"text":"T"})");
}

TEST_F(NativeWindows, TheCaptionReadsItsItemsApartAndItsSourceAndNoticeInTheUiLanguage) {
  // A line break together with the white space around it becomes one space: in the second row
  // "\r\n", two blanks and "\n" shrink to a single one. At the start or end of the text the run
  // disappears altogether.
  const struct {
    std::string_view text;
    std::string_view shown;
  } texts[] = {
      {"至2026-12-28。\n\n在一封历史邮件中", "至2026-12-28。 在一封历史邮件中"},
      {"on 2026-12-28.\r\n  \nIn a historical email", "on 2026-12-28. In a historical email"},
      {"one \n two\n", "one two"},
      {"\nlead", "lead"},
      {"plain", "plain"},
  };
  for (const auto& c : texts) {
    auto payload = tovu::json::parse(native::caption_payload_json({.source = "S", .text = std::string(c.text)}, "id"));
    ASSERT_TRUE(payload.has_value());
    EXPECT_EQ(*payload->find("text")->as_string(), c.shown) << c.text;
  }
  // Reads the field back out of the JSON, so the comparison is on the decoded text and not on its
  // escaping.
  const auto source = [](std::string_view name) {
    auto payload = tovu::json::parse(native::caption_payload_json({.source = std::string(name), .text = "T"}, "id"));
    return *payload->find("source")->as_string();
  };
  const auto notice = [](std::string_view text) {
    auto payload = tovu::json::parse(
        native::caption_payload_json({.source = "S", .text = "T", .notice = std::string(text)}, "id"));
    return *payload->find("notice")->as_string();
  };
  // The names of the sources the service makes, as the page shows them; a
  // user's own name stays, even one that is a text of the interface.
  const struct {
    std::string_view name, english;
  } names[] = {
      {"手动播报", "Manual playback"},      {"外部应用（.env）", "External apps (.env)"},
      {"Codex 会话", "Codex sessions"},     {"邮箱（.env）", "Mailbox (.env)"},
      {"工作邮箱", "工作邮箱"},             {"邮件", "邮件"},
  };
  native::set_ui_language("en");
  // The translation follows the current language, so the change is worked off before any payload
  // is built.
  drain();
  for (const auto& n : names) EXPECT_EQ(source(n.name), n.english) << n.name;
  // The notice reads as the queue shows the same text.
  EXPECT_EQ(notice("当前静音或处于防打扰保护，已切换为纯字幕显示"),
            "Muted or interruption protection is on; switched to captions only");
  // The status code inside the notice is carried over into the English sentence.
  EXPECT_EQ(notice("OpenAI TTS 余额或额度不足（HTTP 402）"), "OpenAI TTS balance or quota exhausted (HTTP 402)");
  native::set_ui_language("zh");
  drain();
  // Back in Chinese, every name comes out as it went in, including those translated above.
  for (const auto& n : names) EXPECT_EQ(source(n.name), n.name) << n.name;
  EXPECT_EQ(notice("当前静音或处于防打扰保护，已切换为纯字幕显示"), "当前静音或处于防打扰保护，已切换为纯字幕显示");
}

TEST_F(NativeWindows, TheSystemPreferenceIsTheBridgesReading) {
  const char* saved = std::getenv("LANGUAGE");
  // Copied before the first setenv, which may invalidate the pointer from getenv. After that the
  // pointer serves only to tell whether the variable was set.
  const std::string keep = saved ? saved : "";
  ::setenv("LANGUAGE", "zh_TW:en", 1);
  // LANGUAGE is a list in order of preference, so the leading zh_TW decides although "en" follows.
  EXPECT_TRUE(native::prefers_chinese());
  ::setenv("LANGUAGE", "en_GB", 1);
  EXPECT_FALSE(native::prefers_chinese());
  // A variable that was not set is removed again instead of being left empty, since the two are
  // different states for later tests.
  if (saved) {
    ::setenv("LANGUAGE", keep.c_str(), 1);
  } else {
    ::unsetenv("LANGUAGE");
  }
}

}  // namespace
