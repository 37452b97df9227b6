// The AI service's analysis of one mail or text message, with what it says
// the message is for (`Purpose`) and the verification code it proposes
// (`CodeCandidate`), and `Prose`, its rewrite of an analysis's prose in
// another language.
//
// None of these is trusted as read: `domain::mail_review::parse_analysis`
// checks an answer against its message before anything uses it. A
// candidate is never written, so a stored or sent analysis holds no code;
// nor are the codes the answer named.
#ifndef TOVU_DOMAIN_MAIL_POLICY_ANALYSIS_H_
#define TOVU_DOMAIN_MAIL_POLICY_ANALYSIS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "domain/model/jobs/mail_presentation.h"

namespace tovu::domain::mail_policy {

struct CodeCandidate {
  std::string code;
  std::string evidence;  // a quote of the message that labels the code
  std::optional<std::string> expires_at;  // RFC 3339, quoted from the message
  std::optional<std::uint64_t> valid_for_seconds;
  std::optional<std::string> expiry_evidence;  // the quote that states that duration
  bool expired = false;  // the message says the code has expired

  bool operator==(const CodeCandidate&) const = default;
};

struct Purpose {
  // "account", "business", "promotion", "verification_code", "other" or
  // "uncertain" as the service is asked to answer.
  std::string kind;
  std::string evidence;
  bool substantive_notice = false;

  bool operator==(const Purpose&) const = default;
};

struct Analysis {
  std::optional<model::jobs::MailPresentation> presentation;
  std::string output_language = "zh";
  std::optional<Purpose> purpose;
  std::optional<CodeCandidate> verification;
  std::string basis;  // "body", or "headers" when only subject and sender were read
  std::optional<std::string> fallback_reason;
  std::string category;  // "action", "important" or "low" once accepted
  std::string summary;
  std::string reason;
  std::string evidence;
  std::optional<std::string> deadline;
  // The codes of the message that the answer named (its candidate, or one
  // its prose repeated or called a code), each once; kept in memory only,
  // like the candidate, and already masked out of every text above.
  std::vector<std::string> named_codes;

  bool operator==(const Analysis&) const = default;
};

struct Prose {
  std::string summary;
  std::string reason;
  model::jobs::MailPresentation presentation;

  bool operator==(const Prose&) const = default;
};

}  // namespace tovu::domain::mail_policy

#endif  // TOVU_DOMAIN_MAIL_POLICY_ANALYSIS_H_
