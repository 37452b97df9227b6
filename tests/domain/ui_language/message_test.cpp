#include <gtest/gtest.h>

#include <string>

#include "domain/ui_language/message.h"
#include "domain/ui_language/page_texts.h"

namespace tovu::domain::ui_language {
namespace {

TEST(PageTable, ReadsRowsPluralsCommentsAndEscapes) {
  auto rows = read_page_table(
      "// The texts.\n"
      "export const TEXTS = [\n"
      "  // A group\n"
      "  ['一', 'One'],\n"
      "  ['{0} 个', {one: '{0} item', other: '{0} items'}],\n"
      "  ['长的',\n"
      "    'It\\'s long\\\\'],\n"
      "  ['引号', \"I've \\\"it\\\"\"],\n"
      "];\n");
  ASSERT_TRUE(rows.has_value()) << rows.error().message;
  ASSERT_EQ(rows->size(), 4u);
  EXPECT_EQ((*rows)[0].chinese, "一");
  EXPECT_EQ((*rows)[0].english, "One");
  EXPECT_FALSE((*rows)[0].english_one);
  EXPECT_EQ((*rows)[1].english, "{0} items");
  EXPECT_EQ((*rows)[1].english_one, "{0} item");
  EXPECT_EQ((*rows)[2].english, "It's long\\");
  EXPECT_EQ((*rows)[3].english, "I've \"it\"");
}

TEST(PageTable, RefusesWhatIsNotARow) {
  const char* scripts[] = {
      "export const TEXTS = [['一', 'One']",             // no end
      "export const TEXTS = [['一']];",                  // no English
      "export const TEXTS = [['一', \"One']];",          // quotes that do not pair
      "export const TEXTS = [['一', 'O\\tne']];",        // an unknown escape
      "export const TEXTS = [['一', {one: 'x'}]];",      // no form for other counts
      "export const TEXTS = [['一', 'One']]; more",      // something after the table
      "const TEXTS = [['一', 'One']];",                  // another head
      "export const TEXTS = [['一', 'On\ne']];",         // a line break in a string
  };
  for (const char* script : scripts) EXPECT_FALSE(read_page_table(script).has_value()) << script;
}

TEST(PageTable, TheEmbeddedTableIsThePages) {
  auto read = read_page_table(page_table_script());
  ASSERT_TRUE(read.has_value()) << read.error().message;
  const auto& rows = page_texts();
  EXPECT_GT(rows.size(), 2000u);
  EXPECT_EQ(rows.front().chinese, "跳到主要内容");
  EXPECT_EQ(rows.front().english, "Skip to main content");
}

TEST(TranslateMessage, ReadsServiceTextsAsThePageDoes) {
  struct Case {
    const char* language;
    const char* text;
    const char* shown;
  };
  const Case cases[] = {
      // The caption's notices.
      {"en", "当前静音或处于防打扰保护，已切换为纯字幕显示", "Muted or interruption protection is on; switched to captions only"},
      {"en", "当前静音，已切换为纯字幕显示", "Muted; switched to captions only"},
      {"en", "系统语音不可用，已切换为字幕", "System speech is unavailable; switched to captions"},
      {"zh", "当前静音，已切换为纯字幕显示", "当前静音，已切换为纯字幕显示"},
      // A text with a placeholder, and one chosen by its count.
      {"en", "MiniMax 语音余额或额度不足（状态码 1008）", "MiniMax speech balance or quota exhausted (status 1008)"},
      {"en", "3 条消息等待播报", "3 messages waiting"},
      {"en", "1 条消息等待播报", "1 message waiting"},
      // English the service sent reads in Chinese too, and stays in English.
      {"zh", "Muted; switched to captions only", "当前静音，已切换为纯字幕显示"},
      {"zh", "3 messages waiting", "3 条消息等待播报"},
      {"en", "Muted; switched to captions only", "Muted; switched to captions only"},
      // Texts the table does not have.
      {"en", "没有这一条", "没有这一条"},
      {"en", "", ""},
      {"EN", "当前静音，已切换为纯字幕显示", "当前静音，已切换为纯字幕显示"},
  };
  for (const Case& c : cases) EXPECT_EQ(translate_message(c.language, c.text), c.shown) << c.language << " " << c.text;
}

}  // namespace
}  // namespace tovu::domain::ui_language
