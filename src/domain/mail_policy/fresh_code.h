// Whether a proposed verification code is fresh enough for a code alert.
//
// Only a grounded candidate (codes.h) of a mail that is not forwarded or a
// reply, dated no more than 60 s ahead of `now` and no more than 5 minutes
// behind it, counts. The code expires 5 minutes after the mail's date, or
// earlier when the mail states a shorter validity ("2分钟内有效", an
// RFC 3339 instant on a validity line) or the candidate's quoted expiry or
// duration says so; a mail that calls the code expired, or states a
// validity it gives no number for, yields none. A piece of a longer code
// the mail writes in groups ("4829" of "4829-13A7-BB21") is never grounded
// (reading.h), so no alert offers the wrong code.
#ifndef TOVU_DOMAIN_MAIL_POLICY_FRESH_CODE_H_
#define TOVU_DOMAIN_MAIL_POLICY_FRESH_CODE_H_

#include <cstdint>
#include <optional>
#include <string>

#include "domain/mail_policy/analysis.h"
#include "domain/mail_policy/mail_message.h"

namespace tovu::domain::mail_policy {

struct FreshCode {
  std::string code;  // the candidate's code in ASCII, digit groups joined (codes.h code_value)
  std::int64_t expires_at = 0;  // milliseconds since the Unix epoch

  bool operator==(const FreshCode&) const = default;
};

std::optional<FreshCode> fresh_code(const MailMessage& message, const CodeCandidate& candidate, std::int64_t now);
// The same of a candidate already grounded (reading.h grounds).
std::optional<FreshCode> freshness(const MailMessage& message, const CodeCandidate& candidate, std::int64_t now);

}  // namespace tovu::domain::mail_policy

#endif  // TOVU_DOMAIN_MAIL_POLICY_FRESH_CODE_H_
