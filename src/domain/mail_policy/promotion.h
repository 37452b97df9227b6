// Mails the mail briefing leaves out: promotions and plain verification
// mails. Neither test ever holds for a mail whose text or analysis carries a
// substantive notice (notice.h), such as a failed payment or a suspended
// account.
//
// A promotion is an analysis of category "low" without a deadline that does
// not rest on headers only, and whose purpose is "promotion" with evidence
// (or, without a purpose, whose reason and summary call it a marketing mail
// and do not deny it). A verification mail has the purpose
// "verification_code", or, without a purpose, is an "action" mail whose
// summary and reason speak of being asked for a one-time code and whose
// evidence names a code keyword.
#ifndef TOVU_DOMAIN_MAIL_POLICY_PROMOTION_H_
#define TOVU_DOMAIN_MAIL_POLICY_PROMOTION_H_

#include <span>
#include <utility>
#include <vector>

#include "domain/mail_policy/analysis.h"
#include "domain/mail_policy/mail_message.h"

namespace tovu::domain::mail_policy {

// `message` may be null when the analysis is judged without its message.
bool is_promotion(const Analysis& analysis, const MailMessage* message);
bool is_verification_mail(const Analysis& analysis, const MailMessage* message);

using AnalysedMail = std::pair<MailMessage, Analysis>;

// The mails that are neither promotions nor verification mails, each judged
// with its own message, in input order.
std::vector<const AnalysedMail*> ordinary_mails(std::span<const AnalysedMail> mails);

}  // namespace tovu::domain::mail_policy

#endif  // TOVU_DOMAIN_MAIL_POLICY_PROMOTION_H_
