/*
 * Checks how failures of a mail analysis become texts for the user while keeping a kind the
 * program can act on. Errors arise from a bare provider text, from a structured provider failure,
 * or from an answer that was read but cannot be used; only the last is marked invalid.
 */
#include "integrations/services/classification/analysis_error.h"

#include <gtest/gtest.h>

namespace tovu::integrations::services::classification {
namespace {

TEST(MailAnalysisError, TurnsProviderTextsIntoUserTextsAndKinds) {
  struct Case {
    const char* text;
    const char* user;
    SummaryFailureKind kind;
  };
  // Text and kind are decided separately. A known text is replaced only on an exact match, so the
  // 401 line with more words passes through unchanged, yet its kind is still authentication. The
  // 404 line and the configuration errors also keep their text and only gain a kind.
  const Case cases[] = {
      {"Provider returned HTTP 401", "AI服务认证失败，请检查密钥或权限", SummaryFailureKind::authentication},
      {"Provider returned HTTP 403", "AI服务认证失败，请检查密钥或权限", SummaryFailureKind::authentication},
      {"Provider returned HTTP 401 and more", "Provider returned HTTP 401 and more",
       SummaryFailureKind::authentication},
      {"Provider returned HTTP 429", "AI服务额度不足或请求过频，请检查额度后重试", SummaryFailureKind::rate_limited},
      {"Provider returned HTTP 503", "AI服务暂时不可用，请稍后重试", SummaryFailureKind::unavailable},
      {"Provider returned HTTP 404", "Provider returned HTTP 404", SummaryFailureKind::configuration},
      {"Provider request timed out", "AI服务请求超时，原文已保留", SummaryFailureKind::timeout},
      {"Could not connect to provider; check its URL and network connection", "无法连接AI服务，请检查地址和网络",
       SummaryFailureKind::connection},
      {"Summary API key is not configured", "Summary API key is not configured", SummaryFailureKind::configuration},
      {"Could not create provider connection", "Could not create provider connection",
       SummaryFailureKind::configuration},
  };
  for (const auto& c : cases) {
    const auto error = MailAnalysisError::from_text(c.text);
    EXPECT_EQ(error.user_message, c.user) << c.text;
    EXPECT_EQ(error.failure.message, c.user) << "the user text, not the input";
    EXPECT_EQ(error.failure.kind, c.kind) << c.text;
    // A bare text carries no waiting time, so none may be made up, not even for the 429 line.
    EXPECT_FALSE(error.failure.retry_after_seconds.has_value());
    EXPECT_FALSE(error.invalid);
    // The free function has to agree with from_text in all fields, not just in the message.
    EXPECT_EQ(provider_user_message(c.text), error);
  }
}

TEST(MailAnalysisError, ProviderFailuresKeepKindAndRetryAfterAndAnswersAreInvalid) {
  // The first member is the waiting time in seconds. It and the kind come through untouched while
  // the message is replaced, so retry logic loses nothing by the translation.
  const auto provider =
      MailAnalysisError::provider(SummaryFailure{30, "Provider returned HTTP 429", SummaryFailureKind::rate_limited});
  EXPECT_EQ(provider.failure.retry_after_seconds, 30u);
  EXPECT_EQ(provider.failure.kind, SummaryFailureKind::rate_limited);
  EXPECT_EQ(provider.failure.message, "AI服务额度不足或请求过频，请检查额度后重试");
  EXPECT_EQ(provider.user_message, provider.failure.message);
  EXPECT_FALSE(provider.invalid);
  // The text is already meant for the user and is taken over as it is, in both message fields.
  const auto answer = MailAnalysisError::invalid_answer("AI结果没有文本");
  EXPECT_TRUE(answer.invalid);
  EXPECT_EQ(answer.failure.kind, SummaryFailureKind::invalid_response);
  EXPECT_EQ(answer.failure.message, "AI结果没有文本");
  EXPECT_EQ(answer.user_message, "AI结果没有文本");
}

}  // namespace
}  // namespace tovu::integrations::services::classification
