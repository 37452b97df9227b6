#include "domain/mail_policy/promotion.h"

#include <algorithm>
#include <span>
#include <string>
#include <string_view>

#include "base/text/search.h"
#include "base/text/unicode.h"
#include "domain/mail_policy/framing.h"
#include "domain/mail_policy/keywords.h"
#include "domain/mail_policy/language_words.h"
#include "domain/mail_policy/notice.h"

namespace tovu::domain::mail_policy {
namespace {

std::string joined(std::initializer_list<std::string_view> parts, char separator) {
  std::string out;
  bool first = true;
  for (const std::string_view part : parts) {
    if (!first) out.push_back(separator);
    out.append(part);
    first = false;
  }
  return out;
}

bool contains_any(std::string_view text, std::span<const std::string_view> list) {
  return std::any_of(list.begin(), list.end(), [text](std::string_view entry) { return text::contains(text, entry); });
}

// Full lower-casing of texts joined by a line feed or a space is the
// lower-casing of each part joined the same way (the separator is neither
// cased nor case-ignorable), so each part is lower-cased once.
struct LoweredMail {
  std::string subject, body, summary, reason;

  LoweredMail(const Analysis& analysis, const MailMessage* message)
      : subject(message ? text::to_lower(message->subject) : std::string()),
        body(message ? text::to_lower(message->body) : std::string()),
        summary(text::to_lower(analysis.summary)),
        reason(text::to_lower(analysis.reason)) {}
};

}  // namespace

bool is_promotion(const Analysis& analysis, const MailMessage* message) {
  if (analysis.category != "low" || analysis.deadline) return false;
  if (analysis.basis == "headers") return false;
  const LoweredMail lowered(analysis, message);
  if (has_substantive_notice_lowered(joined({lowered.summary, lowered.reason, lowered.subject, lowered.body}, '\n'))) {
    return false;
  }
  if (!analysis.purpose) {
    const std::string prose = joined({lowered.reason, lowered.summary}, ' ');
    if (contains_any(prose, words().promotion_negations)) return false;
    return contains_any(prose, words().promotion_phrases);
  }
  const Purpose& purpose = *analysis.purpose;
  return purpose.kind == "promotion" && !purpose.substantive_notice && !text::trim(purpose.evidence).empty();
}

bool is_verification_mail(const Analysis& analysis, const MailMessage* message) {
  if (!message) return analysis.purpose && analysis.purpose->kind == "verification_code";
  // A purpose of another kind, or no purpose and no "action", never counts,
  // whatever the texts hold; only the other analyses need them read.
  if (analysis.purpose ? analysis.purpose->kind != "verification_code" : analysis.category != "action") {
    return false;
  }
  if (analysis.purpose) {
    // What the mail says (its framing set aside, as its verdict read it) and
    // what the analysis says, each on a line of its own so that none runs
    // into the sentence of another, name no notice.
    return !has_substantive_notice(
        joined({mail_content(*message), analysis.summary, analysis.reason}, '\n'));
  }
  const LoweredMail lowered(analysis, message);
  if (analysis.category != "action" || text::trim(message->body).empty()) return false;
  if (has_substantive_notice_lowered(joined({lowered.summary, lowered.reason, lowered.subject, lowered.body}, '\n'))) {
    return false;
  }
  const std::string request = text::ascii_lower(joined({analysis.summary, analysis.reason}, ' '));
  if (!contains_any(request, words().code_request_phrases)) return false;
  return code_keyword(analysis.evidence).has_value();
}

std::vector<const AnalysedMail*> ordinary_mails(std::span<const AnalysedMail> mails) {
  std::vector<const AnalysedMail*> kept;
  for (const AnalysedMail& mail : mails) {
    if (!is_promotion(mail.second, &mail.first) && !is_verification_mail(mail.second, &mail.first)) {
      kept.push_back(&mail);
    }
  }
  return kept;
}

}  // namespace tovu::domain::mail_policy
