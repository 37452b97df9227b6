// Turning the AI service's answer about one mail into an Analysis the
// service can trust.
//
// The answer (without a surrounding code fence) must read as one Analysis.
// Its category must be "action", "important" or "low" (a "promotion" that
// the mail bears out becomes "low"); summary and reason must be non-blank
// and at most 800 characters; evidence (at most 600), the deadline (at most
// 120) and the purpose's evidence must be found in the mail, and are
// replaced by the mail's own wording. A plain verification mail with a
// grounded code needs no evidence, and comes out as "low" with fixed texts;
// a code never stays in the summary, reason or evidence; a candidate that is
// not grounded is dropped. The result rests on the body and has no
// fallback reason. Every failure is one of four texts ending in "可重试".
#ifndef TOVU_DOMAIN_MAIL_REVIEW_PARSE_ANALYSIS_H_
#define TOVU_DOMAIN_MAIL_REVIEW_PARSE_ANALYSIS_H_

#include <string_view>

#include "base/error.h"
#include "domain/mail_policy/analysis.h"
#include "domain/mail_policy/mail_message.h"

namespace tovu::domain::mail_review {

inline constexpr std::string_view kUnreadableAnswer = "AI结果格式无效，可重试";
inline constexpr std::string_view kUngroundedAnswer = "AI结果缺少可核验的原文依据，可重试";
inline constexpr std::string_view kUngroundedDeadline = "AI截止时间没有原文依据，可重试";
inline constexpr std::string_view kUngroundedPurpose = "AI邮件类型缺少原文依据，可重试";

Result<mail_policy::Analysis> parse_analysis(std::string_view answer, const mail_policy::MailMessage& message);

}  // namespace tovu::domain::mail_review

#endif  // TOVU_DOMAIN_MAIL_REVIEW_PARSE_ANALYSIS_H_
