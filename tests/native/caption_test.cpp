// The caption: its payload, the HUD's reports and the view's reveal,
// countdown and buttons, headless on the fake desktop.
#include "TovuNative/caption_hud.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "TovuNative/bridge.h"
#include "TovuNative/caption.h"
#include "TovuNative/script_chooser.h"
#include "TovuNative/session.h"
#include "TovuNative/testing.h"

namespace {

namespace native = tovu::native;

std::vector<std::pair<std::string, std::string>> reports;

void on_report(const char* action, const char* id) { reports.emplace_back(action, id); }

void drain() {
  tovu_session_stop();
  tovu_session_run();
}

std::string payload(const std::string& id, const std::string& extra = R"("notice":null,)") {
  return R"({"id":")" + id + R"(","source":"Mail","text":"Hello",)" + extra +
         R"("subtitle_only":false,"is_reminder":false,"duration_ms":0})";
}

native::CaptionPayload caption(std::string text, bool subtitle_only = false, std::uint64_t duration_ms = 0) {
  return {"c1", "Mail", std::move(text), subtitle_only, std::nullopt, false, duration_ms};
}

class CaptionHudTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake_ = &native::testing::use_fake();
    reports.clear();
    tovu_caption_set_action_callback(on_report);
    drain();
  }
  void TearDown() override {
    tovu_caption_hide();
    tovu_caption_set_action_callback(nullptr);
    drain();
    reports.clear();
  }
  native::testing::FakeDesktop* fake_ = nullptr;
};

TEST_F(CaptionHudTest, PayloadsNeedEveryRequiredKeyInItsType) {
  struct Case {
    std::string json;
    bool accepted;
    std::optional<std::string> notice;
  };
  const std::vector<Case> cases = {
      {payload("a", ""), true, std::nullopt},
      {payload("a"), true, std::nullopt},
      {payload("a", R"("notice":"Muted",)"), true, "Muted"},
      {payload("a", R"("notice":3,)"), false, std::nullopt},
      {R"({"id":"a","source":"","text":"x","subtitle_only":true,"duration_ms":0})", false, std::nullopt},
      {R"({"id":"a","source":"","text":"x","subtitle_only":true,"is_reminder":false,"duration_ms":-1})", false,
       std::nullopt},
      {R"({"id":"a","source":"","text":"x","subtitle_only":true,"is_reminder":false,"duration_ms":1.5})", false,
       std::nullopt},
      {R"({"id":"a","source":"","text":"x","subtitle_only":"yes","is_reminder":false,"duration_ms":0})", false,
       std::nullopt},
      {"[]", false, std::nullopt},
  };
  for (const Case& c : cases) {
    auto decoded = native::decode_caption_payload(c.json);
    EXPECT_EQ(decoded.has_value(), c.accepted) << c.json;
    if (decoded) {
      EXPECT_EQ(decoded->notice, c.notice) << c.json;
    }
    EXPECT_EQ(tovu_caption_present(c.json.c_str()), c.accepted ? 1 : 0) << c.json;
  }
  EXPECT_EQ(tovu_caption_present(nullptr), 0);
  // Ill-formed UTF-8 in the text reads as U+FFFD.
  auto repaired = native::decode_caption_payload(
      "{\"id\":\"a\",\"source\":\"\",\"text\":\"x\xffy\",\"subtitle_only\":false,\"is_reminder\":false,\"duration_ms\":0}");
  ASSERT_TRUE(repaired);
  EXPECT_EQ(repaired->text, "x\xEF\xBF\xBDy");
  drain();
}

TEST_F(CaptionHudTest, AReplacedCaptionGoesUnreportedAndHideThenPresentReportsTheOldOne) {
  ASSERT_EQ(tovu_caption_present(payload("first").c_str()), 1);
  ASSERT_EQ(tovu_caption_present(payload("second").c_str()), 1);
  drain();
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(native::caption_hud().view()->payload().id, "second");
  EXPECT_EQ(native::caption_hud().view()->source_text(), "Mail");
  tovu_caption_hide();
  ASSERT_EQ(tovu_caption_present(payload("third").c_str()), 1);
  drain();
  EXPECT_EQ(reports, (std::vector<std::pair<std::string, std::string>>{{"dismissed", "second"}}));
  ASSERT_TRUE(native::caption_hud().view());
  EXPECT_EQ(native::caption_hud().view()->payload().id, "third");
  EXPECT_TRUE(native::caption_hud().timer_running());
  // Headless, the caption is placed on the fallback screen: top centre.
  const native::Rect frame = *native::caption_hud().frame();
  EXPECT_EQ(frame.width, 520);
  EXPECT_EQ(frame.x, 640 - 260);
  EXPECT_EQ(frame.y, 16);
}

TEST_F(CaptionHudTest, APresentationWhileBlockedIsReportedDismissedAndNeverShown) {
  ASSERT_EQ(tovu_caption_present(payload("shown").c_str()), 1);
  drain();
  fake_->set([](native::testing::FakeReadings& r) { r.blocked = true; });
  ASSERT_EQ(tovu_caption_present(payload("new").c_str()), 1);
  drain();
  EXPECT_EQ(reports, (std::vector<std::pair<std::string, std::string>>{{"dismissed", "shown"}, {"dismissed", "new"}}));
  EXPECT_FALSE(native::caption_hud().view());
  EXPECT_FALSE(native::caption_hud().timer_running());
}

TEST_F(CaptionHudTest, ButtonsReportOnceAndANullCallbackReportsNothing) {
  ASSERT_EQ(tovu_caption_present(payload("c").c_str()), 1);
  drain();
  native::caption_hud().view()->click("skip", 0);
  EXPECT_FALSE(native::caption_hud().view());
  tovu_caption_hide();
  drain();
  EXPECT_EQ(reports, (std::vector<std::pair<std::string, std::string>>{{"skip", "c"}}));
  tovu_caption_set_action_callback(nullptr);
  ASSERT_EQ(tovu_caption_present(payload("d").c_str()), 1);
  drain();
  native::caption_hud().view()->click("skip", 0);
  EXPECT_FALSE(native::caption_hud().view());
  EXPECT_EQ(reports.size(), 1u);
}

// Headless there is no window to show the countdown in: finishing the
// shown caption, or the end of a text-only caption's time, ends it at once,
// so nothing waits for it.
TEST_F(CaptionHudTest, WithoutAWindowAFinishedCaptionIsDismissedAtOnceOnlyForTheShownId) {
  double uptime = 100;
  native::caption_hud().uptime = [&] { return uptime; };
  ASSERT_EQ(tovu_caption_present(payload("c").c_str()), 1);
  tovu_caption_finished("other");
  drain();
  ASSERT_TRUE(native::caption_hud().view());
  EXPECT_FALSE(native::caption_hud().view()->finished_at());
  EXPECT_TRUE(reports.empty());
  tovu_caption_finished("c");
  drain();
  EXPECT_EQ(reports, (std::vector<std::pair<std::string, std::string>>{{"dismissed", "c"}}));
  EXPECT_FALSE(native::caption_hud().view());
  EXPECT_FALSE(native::caption_hud().timer_running());

  reports.clear();
  ASSERT_EQ(tovu_caption_present(R"({"id":"text-only","source":"Mail","text":"Hello","notice":null,)"
                                 R"("subtitle_only":true,"is_reminder":false,"duration_ms":1000})"),
            1);
  drain();
  uptime = 100.9;
  native::caption_hud().tick();
  EXPECT_TRUE(reports.empty());
  uptime = 101.05;
  native::caption_hud().tick();
  EXPECT_EQ(reports, (std::vector<std::pair<std::string, std::string>>{{"dismissed", "text-only"}}));
  native::caption_hud().uptime = nullptr;
}

TEST(CaptionView, RevealStepFollowsTheLengthAndReduceMotionShowsAllAtOnce) {
  const std::string long_text(200, 'a');
  native::CaptionView view(caption(long_text), 520, 800, 0);
  ASSERT_EQ(view.glyphs().size(), 200u);
  // step = min(3 / 200, 0.042) = 0.015 s
  view.tick({.now = 0.015 * 10});
  EXPECT_EQ(view.glyph_alpha()[10], 0);
  EXPECT_GT(view.glyph_alpha()[9], 0);
  EXPECT_LT(view.glyph_alpha()[9], 1);
  view.tick({.now = 3.2});
  EXPECT_EQ(view.first(), 200u);

  native::CaptionView reduced(caption(long_text), 520, 800, 0);
  reduced.tick({.now = 0.001, .reduce_motion = true, .in_window = true});
  EXPECT_EQ(reduced.first(), 200u);
  reduced.tick({.now = 0.111, .reduce_motion = true, .in_window = true});
  EXPECT_NEAR(reduced.opacity(), 0.5, 1e-9);  // halfway through the 0.22 s fade

  // A short text: 42 ms a character.
  native::CaptionView short_text(caption("abc"), 520, 800, 0);
  short_text.tick({.now = 0.041});
  EXPECT_EQ(short_text.glyph_alpha()[1], 0);
}

TEST(CaptionView, CharactersAreGraphemeClusters) {
  const std::string text = "a\U0001F468\u200D\U0001F469\u200D\U0001F467e\u0301\U00020000";
  const auto glyphs = native::grapheme_ranges(text);
  ASSERT_EQ(glyphs.size(), 4u);
  EXPECT_EQ(glyphs[1].start, 1u);
  EXPECT_EQ(glyphs[1].length, 18u);  // three people and two joiners
  EXPECT_EQ(glyphs[2].length, 3u);   // e and its accent
  EXPECT_EQ(glyphs[3].length, 4u);
  EXPECT_TRUE(native::grapheme_ranges("").empty());
}

TEST(CaptionView, TheCountdownStartsAtTheFinishAndPausesForThePointerAndEditing) {
  native::CaptionView view(caption("Hi"), 520, 800, 0);
  EXPECT_FALSE(view.tick({.now = 20}));  // revealing: no countdown yet
  EXPECT_EQ(view.ring(), 0);
  view.mark_finished(20);
  EXPECT_FALSE(view.tick({.now = 21, .in_window = true}));
  EXPECT_DOUBLE_EQ(view.remaining(), 4);
  EXPECT_FALSE(view.tick({.now = 23, .in_window = true, .pointer_inside = true}));
  EXPECT_DOUBLE_EQ(view.remaining(), 4);
  view.choose_time();
  EXPECT_FALSE(view.tick({.now = 30, .in_window = true}));
  EXPECT_DOUBLE_EQ(view.remaining(), 4);
  view.cancel_editing();
  EXPECT_FALSE(view.tick({.now = 33, .in_window = true}));
  EXPECT_DOUBLE_EQ(view.remaining(), 1);
  EXPECT_DOUBLE_EQ(view.ring(), 0.2);
  EXPECT_TRUE(view.tick({.now = 34, .in_window = true}));

  // A text-only caption with a duration finishes by itself.
  native::CaptionView text_only(caption("Hi", true, 1000), 520, 800, 0);
  text_only.tick({.now = 0.5});
  EXPECT_FALSE(text_only.finished_at());
  text_only.tick({.now = 1.0});
  EXPECT_EQ(text_only.finished_at(), 1.0);
}

TEST(CaptionView, ReminderChoicesReportAMomentOrTheCustomPicker) {
  struct Case {
    int choice;
    std::string action;
  };
  const std::int64_t now_ms = 1'800'000'000'123;
  const std::vector<Case> cases = {
      {0, "remind:" + std::to_string(now_ms + 300'000)},
      {1, "remind:" + std::to_string(now_ms + 600'000)},
      {2, "remind:" + std::to_string(now_ms + 1'800'000)},
      {3, "choose-reminder-time"},
  };
  for (const Case& c : cases) {
    native::CaptionView view(caption("Hi"), 520, 800, 0);
    std::vector<std::string> sent;
    view.on_action = [&](const std::string& action, const std::string& id) { sent.push_back(action + "@" + id); };
    view.click("later", now_ms);
    EXPECT_TRUE(view.editing());
    EXPECT_EQ(view.hit(view.layout().skip.x + 1, view.layout().skip.y + 1), "");  // hidden while choosing
    view.select_choice(c.choice);
    view.click(view.hit(view.layout().confirm.x + 1, view.layout().confirm.y + 1), now_ms);
    EXPECT_EQ(sent, std::vector<std::string>{c.action + "@c1"});
  }
}

TEST(CaptionView, TheCardSizeFollowsTheNoticeAndTheText) {
  native::CaptionView plain(caption("Hi"), 520, 800, 0);
  auto with_notice = caption("Hi");
  with_notice.notice = "Muted";
  native::CaptionView noticed(with_notice, 520, 800, 0);
  EXPECT_EQ(plain.layout().scroll.y, 38);
  EXPECT_EQ(noticed.height() - plain.height(), 18);
  native::CaptionView empty(caption(""), 520, 800, 0);
  EXPECT_EQ(empty.body_height(), 24);
  EXPECT_TRUE(empty.glyphs().empty());
  native::CaptionView tall(caption(std::string(6000, 'w') + " end"), 520, 800, 0);
  EXPECT_EQ(tall.height(), 38 + 260 + 50);
  native::CaptionView squeezed(caption(std::string(6000, 'w')), 520, 100, 0);
  EXPECT_EQ(squeezed.height(), 38 + 50 + 50);
  EXPECT_EQ(plain.layout().skip.x, 520 - 166);
}

TEST(ScriptChooser, WithoutADisplayTheAnswerIsACancel) {
  native::testing::use_fake();
  char* answer = tovu_choose_script();
  ASSERT_NE(answer, nullptr);
  EXPECT_STREQ(answer, R"({"path":null})");
  tovu_native_free(answer);
}

}  // namespace
