#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "domain/ui_language/catalog.h"
#include "domain/ui_language/translate.h"

namespace tovu::domain::ui_language {
namespace {

TEST(Catalog, HoldsThePanelTexts) {
  struct Row {
    const char* chinese;
    const char* english;
  };
  const Row rows[] = {
      {"跳过", "Skip"},
      {"已处理", "Handled"},
      {"稍后提醒我", "Remind me later"},
      {"5 分钟后", "In 5 minutes"},
      {"10 分钟后", "In 10 minutes"},
      {"30 分钟后", "In 30 minutes"},
      {"自定义", "Custom"},
      {"确定", "Confirm"},
      {"取消", "Cancel"},
      {"复制", "Copy"},
      {"重试复制", "Retry copy"},
      {"关闭", "Close"},
      {"关闭验证码提醒", "Dismiss verification-code notification"},
      {"验证码", "Verification code"},
      {"复制验证码", "Copy verification code"},
      {"已复制到剪贴板", "Copied to clipboard"},
      {"复制失败，请重试", "Copy failed. Try again"},
      {"来自 {0} · 验证码", "From {0} · Verification code"},
      {"邮件", "Email"},
      {"身份验证", "Identity verification"},
      {"登录或身份验证", "Login or identity verification"},
      {"还有 {0} 条新提醒", "More notifications: {0}"},
      {"选择要运行的脚本或程序", "Choose a script or program to run"},
      {"选择", "Choose"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(english_text(row.chinese), row.english) << row.chinese;
    EXPECT_EQ(translate("en", row.chinese), row.english);
    EXPECT_EQ(translate("zh", row.chinese), row.chinese);
  }
  EXPECT_EQ(catalog_size(), std::size(rows));
}

TEST(Translate, OnlyExactlyEnSelectsEnglish) {
  struct Case {
    const char* language;
    const char* chinese;
    const char* result;
  };
  const Case cases[] = {
      {"en", "确定", "Confirm"},
      {"zh", "确定", "确定"},
      {"EN", "确定", "确定"},
      {"en-US", "确定", "确定"},
      {"", "确定", "确定"},
      {"en", "延后 10 分钟", "延后 10 分钟"},
      {"en", "没有这一条", "没有这一条"},
      {"en", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(translate(c.language, c.chinese), c.result) << c.language << " " << c.chinese;
  }
}

TEST(Translate, FillsTheCatalogsPlaceholders) {
  EXPECT_EQ(translate("zh", "还有 {0} 条新提醒", {"3"}), "还有 3 条新提醒");
  EXPECT_EQ(translate("en", "还有 {0} 条新提醒", {"3"}), "More notifications: 3");
  EXPECT_EQ(translate("en", "还有 {0} 条新提醒"), "More notifications: {0}");
  EXPECT_EQ(translate("en", "来自 {0} · 验证码", {"银行"}), "From 银行 · Verification code");
}

TEST(Translate, PlaceholderForms) {
  struct Case {
    const char* text;
    const char* result;  // with the arguments "a" and "b"
  };
  const Case cases[] = {
      {"{0}{1}", "ab"},
      {"{01}", "b"},
      {"{+1}", "b"},
      {"{00000000000000000000000000}", "a"},
      {"{1 }", "{1 }"},
      {"{ 1}", "{ 1}"},
      {"{x}", "{x}"},
      {"{}", "{}"},
      {"{+}", "{+}"},
      {"{-}", "{-}"},
      {"{-0}", "{-0}"},
      {"{++1}", "{++1}"},
      {"{2}", "{2}"},
      {"{18446744073709551615}", "{18446744073709551615}"},
      {"{18446744073709551616}", "{18446744073709551616}"},
      {"{0", "{0"},
      {"x{", "x{"},
      {"{{0}}", "{a}"},
      {"}{1}{", "}b{"},
      {"前{0}后{1}", "前a后b"},
      {"{0}{0}", "aa"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(translate("en", c.text, {"a", "b"}), c.result) << c.text;
  }
  EXPECT_EQ(translate("en", "{0}", {"{1}", "z"}), "{1}");  // arguments are not filled again
}

TEST(Catalog, IsBuiltOnceForConcurrentFirstUse) {
  std::vector<std::thread> threads;
  std::vector<std::string> results(8);
  for (std::size_t i = 0; i < results.size(); ++i) {
    threads.emplace_back([&results, i] { results[i] = translate("en", "取消"); });
  }
  for (std::thread& thread : threads) thread.join();
  for (const std::string& result : results) EXPECT_EQ(result, "Cancel");
}

}  // namespace
}  // namespace tovu::domain::ui_language
