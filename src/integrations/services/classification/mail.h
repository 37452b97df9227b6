// The AI review of one mail before it becomes a job.
//
//   auto analysis = co_await classification::review_live_mail(targets, "zh", mail, labels);
//
// `classify_mail` sends the mail once (with at most one fallback request
// after a transient failure; never through the content admission slots)
// under a fixed system prompt and checks the answer into an Analysis: the
// choice must be complete, not refused, and read by parse_analysis against
// the mail; a presentation of title and sender is required (a verification
// mail falls back to its own subject and sender); the summary is cleaned
// and length-checked. A header-only classification sends only subject and
// sender and may carry no deadline and only evidence quoted from them.
// Every answer read is counted as a request in the usage, refused or not
// (the model trimmed, as every chat request reports it).
//
// `review_live_mail` classifies a mail with an unusable body from its
// headers alone (marked "headers", without code or deadline, its promotion
// or code purpose made "uncertain"), and retries a full classification once
// when the answer was unusable. `review_missing` names the AI settings that
// keep a review from running.
#ifndef TOVU_INTEGRATIONS_SERVICES_CLASSIFICATION_MAIL_H_
#define TOVU_INTEGRATIONS_SERVICES_CLASSIFICATION_MAIL_H_

#include <boost/asio/awaitable.hpp>

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "domain/mail_policy/analysis.h"
#include "domain/mail_policy/mail_message.h"
#include "integrations/services/ai/chat.h"
#include "integrations/services/ai/targets.h"
#include "integrations/services/classification/analysis_error.h"
#include "integrations/services/labels.h"

namespace tovu::integrations::services::classification {

using domain::mail_policy::Analysis;
using domain::mail_policy::MailMessage;
using MailReview = std::expected<Analysis, MailAnalysisError>;

inline constexpr std::string_view kRefusedClassification = "内容服务拒绝分类，原文已保留";
inline constexpr std::string_view kLengthCut = "AI响应内容未完整结束";
inline constexpr std::string_view kToolCall = "AI未返回所需的分析内容";
inline constexpr std::string_view kNoAnswerText = "AI结果没有文本";
inline constexpr std::string_view kNoPresentation = "AI未返回标题与发件人译文";
inline constexpr std::string_view kHeaderOnlyOverreach = "仅标题分析不能包含正文证据或截止时间";
inline constexpr std::string_view kNothingToAnalyse = "正文不可用，且没有可分析的标题或发件人";
inline constexpr std::string_view kBodyUnavailable = "正文不可用";

// The system prompt and the user text of a classification.
std::string mail_system_prompt(std::string_view output_language, bool header_only);
std::string mail_user_text(const MailMessage& mail, bool header_only);

boost::asio::awaitable<MailReview> classify_mail(SummaryTargets targets, std::string output_language,
                                                 MailMessage mail, bool header_only, RequestLabels labels = {},
                                                 ChatServices services = {});

boost::asio::awaitable<MailReview> review_live_mail(SummaryTargets targets, std::string output_language,
                                                    MailMessage mail, RequestLabels labels = {},
                                                    ChatServices services = {});

// "service", "model" and "key", in that order, for what is missing.
std::vector<std::string> review_missing(const SummarySettings& settings, bool key_present);

// A presentation is present and keeps the mail's subject and sender (with
// an empty body).
bool presentation_valid(const std::optional<domain::model::jobs::MailPresentation>& presentation,
                        const MailMessage& mail);

// Steps shared with text messages: the fixed English texts of a
// verification purpose, the output language, and the cleaned and
// length-checked summary.
std::expected<void, MailAnalysisError> finish_analysis(Analysis& analysis, std::string_view output_language);

}  // namespace tovu::integrations::services::classification

#endif  // TOVU_INTEGRATIONS_SERVICES_CLASSIFICATION_MAIL_H_
