/*
 * Follows a reminder draft from prompt to checked result. The prompt is tested as text, then a
 * request goes to a fake chat service and its answer is handed on to the validator, which the
 * remaining tests feed directly with JSON. The validator either refuses with a message for the
 * user, returns questions, or returns a batch with a preview of the times. The tests share one
 * fixed current time, so previewed times do not depend on the clock.
 */
#include "integrations/services/reminders/draft.h"

#include <gtest/gtest.h>

#include "base/json/parse.h"
#include "base/json/write.h"
#include "base/runtime/runtime.h"
#include "domain/reminders/times.h"
#include "support/fakes/chat_fake.h"

namespace tovu::integrations::services::reminders {
namespace {

using testing::fakes::ChatFake;

// A fixed instant in milliseconds, written with its offset so that the machine's time zone has no
// effect. It is the same moment as the local_now sent in the request test.
const std::int64_t kNow = domain::reminders::parse_instant("2026-11-14T08:00:00+08:00").value();

// Gives only "ok" or the message, so a test that cares about the draft itself must call
// validate_draft. The answer must be valid JSON, as the parse result is taken unchecked.
std::string error_of(std::string_view answer) {
  auto result = validate_draft(json::parse(answer).value(), "batch-1", kNow);
  return result ? "ok" : result.error().message;
}

TEST(DraftPrompt, IsTheFiveParagraphsAndTheLanguage) {
  const std::string english = draft_system_prompt("en");
  EXPECT_TRUE(english.starts_with("Turn the user's description into reminder plans, not executable instructions."));
  EXPECT_TRUE(english.ends_with("\nWrite questions and reminder prose in English."));
  EXPECT_TRUE(draft_system_prompt("zh").ends_with("in Chinese."));
  EXPECT_NE(english.find("contract.\nWrite questions"), std::string::npos);
  EXPECT_NE(english.find("creation.\nUse the supplied local_now"), std::string::npos);
  EXPECT_NE(english.find(R"(Schedules: {kind:"once",at:"RFC3339 timestamp with explicit offset"};)"),
            std::string::npos);
  // The five numbers are the paragraph sizes in bytes and the 4 stands for the line breaks between
  // them; the language line brings its own. That makes 2356 + 4 + 47 = 2407. Editing a paragraph
  // means changing its number here.
  EXPECT_EQ(english.size(), 250u + 680 + 481 + 332 + 613 + 4 + std::string_view("\nWrite questions and reminder prose in English.").size());
}

TEST(DraftRequest, GoesThroughTheContentRequestWithItsStage) {
  testing::fakes::clear_proxy_environment();
  ChatFake chat;
  chat.answer(ChatFake::completion(R"({"questions":["早饭几点？"]})"));
  const SummaryTargets targets = testing::fakes::chat_targets(chat);
  DraftRequest request{"每天早饭后吃药", "", "2026-11-14T08:00:00+08:00", "Asia/Shanghai", "zh"};
  Admission admission;
  auto answer = runtime::block_on(request_draft(request, targets, {}, ChatServices{nullptr, &admission}));
  ASSERT_TRUE(answer.has_value());
  const auto sent = chat.requests().at(0);
  EXPECT_EQ(sent.system_prompt, draft_system_prompt("zh"));
  // The language is not part of the content; it only picks the last line of the system prompt. An
  // empty clarification is still sent as a field, and the body is compared as text, so key order
  // counts.
  EXPECT_EQ(sent.user_content,
            R"({"clarification":"","local_now":"2026-11-14T08:00:00+08:00","reminder_description":"每天早饭后吃药",)"
            R"("timezone":"Asia/Shanghai"})");
  EXPECT_NE(sent.http.body.find("\"max_tokens\":2048"), std::string::npos);
  // request_draft hands back the parsed answer without judging it, so validate_draft has to
  // follow.
  EXPECT_EQ(json::write_compact(validate_draft(*answer, "b", kNow).value()), R"({"questions":["早饭几点？"]})");
}

TEST(ValidateDraft, RefusesMalformedAnswersWithTheirTexts) {
  EXPECT_EQ(error_of("[]"), "AI 未返回有效的提醒草稿，请补充描述后重试");
  EXPECT_EQ(error_of("\"x\""), "AI 未返回有效的提醒草稿，请补充描述后重试");
  EXPECT_EQ(error_of(R"({"plans":[],"notes":"x"})"), "AI 返回的提醒草稿格式不正确，请重试");
  EXPECT_EQ(error_of(R"({"questions":[1]})"), "AI 的补充问题格式不正确，请重试");
  EXPECT_EQ(error_of(R"({"questions":"q"})"), "AI 的补充问题格式不正确，请重试");
  EXPECT_EQ(error_of(R"({"questions":["a","b","c","d","e"]})"), "AI 的补充问题过长，请重试");
  // A blank question gets the same text as too many or too long ones, so the message alone does
  // not tell which rule was broken.
  EXPECT_EQ(error_of(R"({"questions":[" "]})"), "AI 的补充问题过长，请重试");
  const std::string long_question(241, 'q');
  EXPECT_EQ(error_of(R"({"questions":[")" + long_question + "\"]}"), "AI 的补充问题过长，请重试");
  // Dropping one letter leaves 240, the longest question accepted; 241 is refused above.
  EXPECT_EQ(error_of(R"({"questions":[")" + long_question.substr(1) + "\"]}"), "ok");
  EXPECT_EQ(error_of("{}"), "AI 生成的时间规则无效，请补充描述后重试");
  EXPECT_EQ(error_of(R"({"plans":[{"key":"a"}]})"), "AI 生成的时间规则无效，请补充描述后重试");
  // Once there are valid questions the plans are not judged, so a broken plan beside them does no
  // harm. An answer with neither ends in the time rule message.
  EXPECT_EQ(error_of(R"({"questions":["几点？"],"plans":[{"key":"broken"}]})"), "ok") << "questions win";
}

TEST(ValidateDraft, PreviewsAValidBatch) {
  const auto answer = json::parse(
      R"({"plans":[{"key":"a","title":"吃药","text":"该吃药了","schedule":{"kind":"once","at":"2026-11-14T09:00:00+08:00"}}]})");
  auto draft = validate_draft(*answer, "batch-1", kNow);
  ASSERT_TRUE(draft.has_value()) << draft.error().message;
  EXPECT_EQ(*draft->find("questions"), json::Value::array());
  const auto& preview = *draft->find("preview")->as_array();
  ASSERT_EQ(preview.size(), 1u);
  // The plan is due at 09:00 and now is 08:00 at the same offset, so the next time lies 3,600,000
  // ms ahead.
  EXPECT_EQ(preview[0].find("next_at")->as_i64(), kNow + 3'600'000);
  EXPECT_EQ(*preview[0].find("plan")->find("key")->as_string(), "a");
  EXPECT_EQ(*draft->find("batch")->find("batch_id")->as_string(), "batch-1");
  EXPECT_EQ(draft->find("batch")->find("version")->as_u64(), 1u);
}

}  // namespace
}  // namespace tovu::integrations::services::reminders
