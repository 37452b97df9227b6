// The strings table of the bridge's windows, its lookup and the system's
// language preference.
#include "TovuNative/ui_text.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "TovuNative/session.h"
#include "TovuNative/testing.h"
#include "TovuNative/ui_language.h"

namespace {

namespace native = tovu::native;

// Hands over the table and runs the main loop once, where it is applied. The stop comes first so
// that the run returns.
void apply_now(const char* json) {
  tovu_ui_set_language(json);
  tovu_session_stop();
  tovu_session_run();
}

class UiTextTest : public ::testing::Test {
 protected:
  // The table is shared by the whole process, so it is emptied before and after each test; with it
  // empty, a key is its own text.
  void SetUp() override {
    native::testing::use_fake();
    native::apply_ui_strings({});
  }
  void TearDown() override { native::apply_ui_strings({}); }
};

TEST_F(UiTextTest, PlaceholdersTakeTheirArgumentOrStayAsWritten) {
  struct Case {
    std::string key;
    std::vector<std::string> arguments;
    std::string text;
  };
  // "{00}" reads as index 0. In "{1}{0}" the inserted "{1}" is not expanded again, which gives
  // "x{1}". An index too large to hold, one without an argument, or one with a sign stays as
  // written.
  const std::vector<Case> cases = {
      {"还有 {0} 条新提醒", {"3"}, "还有 3 条新提醒"},
      {"还有 {0} 条新提醒", {}, "还有 {0} 条新提醒"},
      {"{00} and {1}", {"a", "b"}, "a and b"},
      {"{1}{0}", {"{1}", "x"}, "x{1}"},
      {"{99999999999999999999}", {"a"}, "{99999999999999999999}"},
      {"{2} {+0} {} {x}", {"a", "b"}, "{2} {+0} {} {x}"},
      {"{{0}}", {"a"}, "{a}"},
  };
  for (const Case& c : cases) EXPECT_EQ(native::ui_text(c.key, c.arguments), c.text) << c.key;
}

TEST_F(UiTextTest, ATableReplacesTheOldOneWholeAndAMalformedOneIsIgnored) {
  apply_now(R"({"language":"en","strings":{"复制":"Copy","跳过":"Skip"}})");
  EXPECT_EQ(native::ui_text("复制"), "Copy");
  EXPECT_EQ(native::ui_text("关闭"), "关闭");  // missing: the key
  // The first table has a good entry beside a bad one; "Copy" must survive, so nothing is taken
  // from a table that fails in part.
  for (const char* bad : {R"({"strings":{"复制":"X","跳过":1}})", R"({"strings":["复制"]})", R"({"language":"en"})",
                          "[]", "{", "{\"strings\":{\"\xff\":\"x\"}}"}) {
    apply_now(bad);
    EXPECT_EQ(native::ui_text("复制"), "Copy") << bad;
  }
  tovu_ui_set_language(nullptr);
  apply_now(R"({"strings":{"跳过":"Skip"}})");
  // The new table lacks this key, and the old "Copy" must not show through.
  EXPECT_EQ(native::ui_text("复制"), "复制");
}

TEST(PrefersChinese, ReadsTheFirstSetLocaleVariableAndItsFirstPiece) {
  struct Case {
    std::map<std::string, std::string> environment;
    bool chinese;
  };
  // LANGUAGE comes before LC_ALL, then LC_MESSAGES, then LANG; an empty value counts as unset.
  // Only the first piece of a list counts, so "en_US:zh_CN" is not Chinese, and "zh" must be the
  // whole language part, which rules out "zhx".
  const std::vector<Case> cases = {
      {{{"LANG", "zh_CN.UTF-8"}}, true},
      {{{"LANG", "ZH_cn"}}, true},
      {{{"LANGUAGE", "zh-Hant-TW:en"}}, true},
      {{{"LANGUAGE", "en_US:zh_CN"}, {"LANG", "zh_CN.UTF-8"}}, false},
      {{{"LANGUAGE", ""}, {"LC_ALL", "zh@pinyin"}}, true},
      {{{"LC_MESSAGES", "zh.UTF-8"}, {"LANG", "en_US.UTF-8"}}, true},
      {{{"LC_ALL", "en_US.UTF-8"}, {"LC_MESSAGES", "zh_CN"}}, false},
      {{{"LANG", "yue_HK"}}, false},
      {{{"LANG", "zhx"}}, false},
      {{{"LANG", "C"}}, false},
      {{}, false},
  };
  for (const Case& c : cases) {
    // Answers like getenv, null for an unset name. The pointer stays valid because the case owns
    // the string.
    const bool answer = native::prefers_chinese_in([&](const char* name) -> const char* {
      auto found = c.environment.find(name);
      return found == c.environment.end() ? nullptr : found->second.c_str();
    });
    EXPECT_EQ(answer, c.chinese) << (c.environment.empty() ? "" : c.environment.begin()->second);
  }
}

}  // namespace
