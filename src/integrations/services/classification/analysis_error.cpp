/*
 * Maps failure texts of the request layer to a user text and a failure kind by two separate rule
 * lists, tried top down with the first match winning. The factories differ in where the kind comes
 * from: the text, the given failure, or a fixed value for an unusable answer.
 */
#include "integrations/services/classification/analysis_error.h"

#include <utility>

namespace tovu::integrations::services::classification {

namespace {

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

}  // namespace

std::string user_text_of(std::string_view text) {
  // Whole-text comparison, stricter than in kind_of_text: "Error: HTTP 401" is shown as it stands,
  // yet its kind is authentication.
  if (text == "Provider returned HTTP 401" || text == "Provider returned HTTP 403") {
    return "AI服务认证失败，请检查密钥或权限";
  }
  if (text == "Provider returned HTTP 429") return "AI服务额度不足或请求过频，请检查额度后重试";
  if (text.starts_with("Provider returned HTTP 5")) return "AI服务暂时不可用，请稍后重试";
  if (contains(text, "timed out")) return "AI服务请求超时，原文已保留";
  if (contains(text, "Could not connect to provider")) return "无法连接AI服务，请检查地址和网络";
  return std::string(text);
}

SummaryFailureKind kind_of_text(std::string_view text) {
  if (contains(text, "HTTP 401") || contains(text, "HTTP 403")) return SummaryFailureKind::authentication;
  if (contains(text, "HTTP 429")) return SummaryFailureKind::rate_limited;
  if (contains(text, "HTTP 5")) return SummaryFailureKind::unavailable;
  if (contains(text, "timed out")) return SummaryFailureKind::timeout;
  if (contains(text, "Could not connect")) return SummaryFailureKind::connection;
  // A text that no rule knows counts as configuration.
  return SummaryFailureKind::configuration;
}

MailAnalysisError provider_user_message(std::string text) {
  MailAnalysisError error;
  error.user_message = user_text_of(text);
  // The kind is read from the original text; the translated one no longer contains "HTTP 429" and
  // would come out as configuration.
  error.failure = SummaryFailure{std::nullopt, error.user_message, kind_of_text(text)};
  return error;
}

MailAnalysisError MailAnalysisError::invalid_answer(std::string text) {
  MailAnalysisError error;
  // Copies `text`, since the next statement moves it away.
  error.failure = SummaryFailure{std::nullopt, text, SummaryFailureKind::invalid_response};
  error.user_message = std::move(text);
  error.invalid = true;
  return error;
}

MailAnalysisError MailAnalysisError::from_text(std::string_view text) {
  return provider_user_message(std::string(text));
}

MailAnalysisError MailAnalysisError::provider(const SummaryFailure& failure) {
  MailAnalysisError error;
  error.user_message = user_text_of(failure.message);
  error.failure = SummaryFailure{failure.retry_after_seconds, error.user_message, failure.kind};
  return error;
}

}  // namespace tovu::integrations::services::classification
