#include "domain/content/model_json_text.h"

#include <gtest/gtest.h>

#include <string_view>

namespace tovu::domain::content {
namespace {

TEST(ModelJsonText, RemovesOnlyAPlainOrJsonFence) {
  struct Case {
    std::string_view reply;
    std::string_view text;
  };
  const Case cases[] = {
      {"  {\"a\":1}\n ", "{\"a\":1}"},
      {"```json\n{\"a\":1}\n```", "{\"a\":1}"},
      {"\n```json\n  {\"a\":1}  \n```\n\n", "{\"a\":1}"},
      {"```\n{}\n```", "{}"},
      {"```json\n```", ""},
      {"```\n```", ""},
      // Anything more on the fence line keeps the fences.
      {"```JSON\n{}\n```", "```JSON\n{}\n```"},
      {"``` json\n{}\n```", "``` json\n{}\n```"},
      {"```json\r\n{}\n```", "```json\r\n{}\n```"},
      // No closing fence, too short, or no line feed.
      {"```json\n{}", "```json\n{}"},
      {"```\n``", "```\n``"},
      {"```json {} ```", "```json {} ```"},
      {"Here you go:\n```json\n{}\n```", "Here you go:\n```json\n{}\n```"},
  };
  for (const Case& c : cases) EXPECT_EQ(model_json_text(c.reply), c.text) << c.reply;
}

}  // namespace
}  // namespace tovu::domain::content
