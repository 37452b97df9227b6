// Turning the AI service's answer about one mail into an Analysis the
// service can trust.
//
// The answer (without a surrounding code fence) must read as one Analysis.
// Its category must be "action", "important" or "low" (a "promotion" that
// the mail bears out becomes "low"); summary and reason must be non-blank
// and at most 800 characters; evidence (at most 600), the deadline (at most
// 120) and the purpose's evidence must be found in the mail, and are
// replaced by the mail's own wording. What the mail is comes of the answer
// as the model wrote it and of the mail itself (verdict.h judge), and is
// written into the analysis for verdict_of to read back: a code mail with
// a grounded code needs no evidence and comes out as "low" with fixed
// texts; a notice is an account or business purpose flagged as one; an
// undecided mail an "uncertain" purpose so flagged. Every code the verdict
// withholds is masked in the summary, reason, evidence, deadline and
// presentation, and kept, unwritten, in `named_codes`; the grounded code of
// the panel, the model's or the mail's own, is kept, unwritten, as the
// candidate, any other dropped. The result rests on the body and has no
// fallback reason. Every failure is one of four texts ending in "可重试".
#ifndef TOVU_DOMAIN_MAIL_REVIEW_PARSE_ANALYSIS_H_
#define TOVU_DOMAIN_MAIL_REVIEW_PARSE_ANALYSIS_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "domain/mail_policy/analysis.h"
#include "domain/mail_policy/mail_message.h"

namespace tovu::domain::mail_review {

inline constexpr std::string_view kUnreadableAnswer = "AI结果格式无效，可重试";
inline constexpr std::string_view kUngroundedAnswer = "AI结果缺少可核验的原文依据，可重试";
inline constexpr std::string_view kUngroundedDeadline = "AI截止时间没有原文依据，可重试";
inline constexpr std::string_view kUngroundedPurpose = "AI邮件类型缺少原文依据，可重试";

// The fixed texts of a code mail's English analysis.
inline constexpr std::string_view kCodeSummaryEnglish =
    "A verification code notification; not a regular action item.";
inline constexpr std::string_view kCodeReasonEnglish =
    "One-time authentication information. Only a fresh, valid code can trigger a separate notification.";

// `output_language` ("zh" or "en") is the analysis's own: the fixed texts
// of a code mail and what stands for a code in its prose are written in it.
Result<mail_policy::Analysis> parse_analysis(std::string_view answer, const mail_policy::MailMessage& message,
                                             std::string_view output_language);

// The analysis made that of a verification-code mail: category "low", the
// fixed summary and reason of its language, no deadline, a
// "verification_code" purpose, the mail's code keyword (else its subject
// with `codes` masked) for evidence, and `codes` masked in its presentation.
void code_mail(mail_policy::Analysis& analysis, const mail_policy::MailMessage& message,
               const std::vector<std::string>& codes);

// `codes` taken out of the analysis's texts: the summary, reason, deadline
// and presentation are masked; an evidence or purpose evidence that holds
// one becomes the mail's code keyword, else its subject masked.
void without_codes(mail_policy::Analysis& analysis, const mail_policy::MailMessage& message,
                   const std::vector<std::string>& codes);

// `codes` masked in the presentation's title, sender and body.
void mask_presentation(model::jobs::MailPresentation& presentation, const std::vector<std::string>& codes);

// The codes every shown text of a mail masks, live and in a review alike:
// those its analysis withheld (`named_codes`) and those of the whole mail
// (withheld.h withheld_codes), whatever the mail turns out to be.
std::vector<std::string> held_codes(const mail_policy::Analysis& analysis, const mail_policy::MailMessage& message);

// What is said of a mail by its analysis's summary, live and in a review
// alike: the mail notice (spoken::mail_notice_in) of `sender` and the
// summary in whole sentences without `codes` (held_codes): a masked code
// that the word for a code names inside its clause is left out alone ("use
// the security code to freeze your account"), any other with its clause
// and the condition of that clause (spoken::without_clauses_holding). When
// what is left says nothing but a code and advice about it
// (mail_policy::says_more_than_code), the notice of an account or business
// mail that needs checking (spoken::mail_fallback_notice of the mail's
// sender and spoken::kAccountMailFallback). `language` is the one spoken.
std::string summary_notice(std::string_view language, std::string_view sender, std::string_view summary,
                           const mail_policy::MailMessage& message, const std::vector<std::string>& codes);

// `text` as it may be said of a mail that holds `codes` (those already
// masked in it too), as summary_notice says a summary: the number
// withheld, not the text. None when nothing but a code and advice about it
// is left.
std::optional<std::string> said_without_codes(std::string_view text, const std::vector<std::string>& codes);

// An analysis that carries a code mail's verdict (verdict.h verdict_of) with
// a code mail's texts (`code_mail`), its held codes masked: such a mail is
// counted among a review's code mails and never read out as one of its
// items, and the live path settles it the same way.
void review_code_rule(mail_policy::Analysis& analysis, const mail_policy::MailMessage& message);

// The analysis of a code mail presented in `language` without asking the
// AI service: its fixed texts stay, its presentation is the mail's subject
// (with `codes` masked) and sender.
mail_policy::Analysis code_mail_in(mail_policy::Analysis analysis, const mail_policy::MailMessage& message,
                                   std::string language, const std::vector<std::string>& codes);

}  // namespace tovu::domain::mail_review

#endif  // TOVU_DOMAIN_MAIL_REVIEW_PARSE_ANALYSIS_H_
