/*
 * Checks how review_sms builds its request, reads the topic exclusion and the classification, and
 * treats unusable answers. Each test queues replies on chat_, runs the review to its end and
 * inspects the verdict together with the recorded requests. A second endpoint is always
 * configured, so that its empty request list shows that text messages do not use the fallback.
 */
#include "integrations/services/classification/sms.h"

#include <gtest/gtest.h>

#include "base/json/write.h"
#include "base/runtime/runtime.h"
#include "integrations/services/ai/prompts.h"
#include "integrations/services/classification/prompts.h"
#include "support/capture.h"
#include "support/fakes/chat_fake.h"

namespace tovu::integrations::services::classification {
namespace {

using domain::sms_policy::SmsMessage;
using testing::fakes::ChatFake;
using testing::fakes::Reply;

// The scripted answers quote these two texts, so a change of wording here must be matched in the
// evidence strings below.
const SmsMessage kPromotion{"g1", "95555", "理财产品年化收益 3%，限时抢购", "SMS", 1'700'000'000'000};
const SmsMessage kAccount{"g2", "95555", "您的账户支出 200 元", "SMS", 1'700'000'000'000};

// The extra text is pasted in just before the closing brace. It must be empty or start with a
// comma, or the result is not valid JSON. The quotes fit kAccount only.
std::string classification(std::string_view extra) {
  return std::string(R"({"category":"important","summary":"账户有一笔支出","reason":"账户变动",)") +
         R"("evidence":"您的账户支出 200 元","purpose":{"kind":"account","evidence":"您的账户支出",)" +
         R"("substantive_notice":true})" + std::string(extra) + "}";
}

class SmsClassification : public ::testing::Test {
 protected:
  void SetUp() override { testing::fakes::clear_proxy_environment(); }

  // The fallback is passed in every test, unlike in the mail tests, where it is optional.
  SummaryTargets targets() { return testing::fakes::chat_targets(chat_, &fallback_, 10000); }
  SmsReview review(const SmsMessage& message, std::vector<std::string> topics, std::string language = "zh") {
    return runtime::block_on(review_sms(targets(), std::move(language), message, std::move(topics)));
  }

  ChatFake chat_;
  ChatFake fallback_;
};

TEST_F(SmsClassification, SendsThePromptAndTheMessageValue) {
  // The order differs from the mail prompt: the category rules come before the spoken summary
  // rules, and every part is separated by one blank.
  const std::string expected = std::string(prompts::kCarrierMessageInstruction) + " " +
                               std::string(prompts::kCategoryPurposeVerificationRules) + " " +
                               std::string(services::prompts::kSpokenSummaryRules) + " " +
                               std::string(prompts::kTopicExclusionRules) + " " +
                               std::string(services::prompts::kChineseOutput);
  EXPECT_EQ(sms_system_prompt("zh"), expected);
  testing::UsageCapture usage;
  // Even when no topic applies, the answer states this explicitly, with null for topic and
  // evidence.
  chat_.answer(ChatFake::completion(classification(R"(,"exclusion":{"exclude":false,"topic":null,"evidence":null})")));
  auto verdict = review(kAccount, {"理财推广"});
  ASSERT_TRUE(verdict.has_value()) << verdict.error().user_message;
  EXPECT_FALSE(verdict->excluded);
  EXPECT_EQ(verdict->analysis.category, "important");
  EXPECT_EQ(verdict->analysis.output_language, "zh");
  const auto sent = chat_.requests().at(0);
  EXPECT_EQ(sent.system_prompt, expected);
  // The members are in alphabetical order. The sender is labelled as unverified, and the message's
  // first field, "g2", is not sent.
  EXPECT_EQ(sent.user_content,
            R"({"body":"您的账户支出 200 元","ignored_topics":["理财推广"],"received_at":1700000000000,)"
            R"("sender_unverified":"95555","service":"SMS"})");
  EXPECT_NE(sent.http.body.find("\"max_tokens\":2048"), std::string::npos);
  EXPECT_TRUE(usage.reports().empty()) << "text-message classification reports no usage";
}

TEST_F(SmsClassification, AnIgnoredTopicExcludesTheMessage) {
  // An excluding answer needs no category or summary. Its topic is one of those passed in and its
  // quote occurs in the message.
  chat_.answer(ChatFake::completion(R"({"exclusion":{"exclude":true,"topic":"理财推广","evidence":"年化收益 3%"}})"));
  auto verdict = review(kPromotion, {"理财推广"});
  ASSERT_TRUE(verdict.has_value());
  EXPECT_TRUE(verdict->excluded);
}

TEST_F(SmsClassification, RetriesAnIncompleteAnswerOnceAndNeverFallsBack) {
  // Both finish reasons mark the answer as incomplete. The first leads to the repetition, the
  // second ends the review, and a third request is not made.
  chat_.answer(ChatFake::completion(classification(""), "tool_calls"));
  chat_.answer(ChatFake::completion(classification(""), "content_filter"));
  auto incomplete = review(kAccount, {});
  ASSERT_FALSE(incomplete.has_value());
  EXPECT_EQ(incomplete.error().user_message, "短信分类响应不完整");
  EXPECT_TRUE(incomplete.error().invalid);
  EXPECT_EQ(chat_.requests().size(), 2u);

  // Content that is a number instead of text is also repeated once, and the good second answer
  // wins.
  chat_.answer(Reply::json(R"({"choices":[{"finish_reason":"stop","message":{"content":1}}]})"));
  chat_.answer(ChatFake::completion(classification("")));
  EXPECT_TRUE(review(kAccount, {}).has_value()) << "the second answer is used";

  // A rate limit is neither repeated nor sent to the fallback, so the total is 2 + 2 + 1 = 5
  // requests.
  chat_.answer(Reply::json("{}", 429));
  auto limited = review(kAccount, {});
  ASSERT_FALSE(limited.has_value());
  EXPECT_EQ(limited.error().user_message, "AI服务额度不足或请求过频，请检查额度后重试");
  EXPECT_FALSE(limited.error().invalid);
  EXPECT_EQ(chat_.requests().size(), 5u);
  EXPECT_TRUE(fallback_.requests().empty());

  // The first answer excludes by a topic that was not passed in, so it cannot be accepted. The
  // second has no exclusion at all, and the error reported is the one that fits this last answer.
  chat_.answer(ChatFake::completion(R"({"exclusion":{"exclude":true,"topic":"贷款","evidence":"年化收益"}})"));
  chat_.answer(ChatFake::completion(R"({"category":"low"})"));
  auto rejected = review(kPromotion, {"理财推广"});
  ASSERT_FALSE(rejected.has_value());
  EXPECT_TRUE(rejected.error().invalid);
  EXPECT_EQ(rejected.error().user_message, "短信缺少主题排除判断");
}

}  // namespace
}  // namespace tovu::integrations::services::classification
