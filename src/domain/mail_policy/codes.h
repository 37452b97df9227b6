// Verification codes in a mail: whether the AI service's candidate really
// stands, labelled, in the message (`is_grounded`), whether the message
// mentions a code at all (`potential_code`), whether a text about to be
// spoken would repeat or name one of its codes (`reject_spoken_codes`), and
// a text with those codes masked (`mask_codes`).
//
// A candidate is grounded when its code is 4 to 10 ASCII letters and digits
// and no stop word, its evidence (at most 400 characters) is found in the
// mail text and labels the code there, the mail text labels the code, and
// it labels no other code-like token. Besides the code keywords, the word
// "code" (any case) or "码" right next to the code labels it for this test.
#ifndef TOVU_DOMAIN_MAIL_POLICY_CODES_H_
#define TOVU_DOMAIN_MAIL_POLICY_CODES_H_

#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "domain/mail_policy/analysis.h"
#include "domain/mail_policy/code_text.h"
#include "domain/mail_policy/mail_message.h"

namespace tovu::domain::mail_policy {

inline constexpr std::string_view kSpokenCodeRejection = "摘要包含验证码，未播报；请重试整理";

bool is_grounded(const MailMessage& message, const CodeCandidate& candidate);
// The same, given the prepared mail text of the message.
bool is_grounded(const CodeText& mail_text, const CodeCandidate& candidate);

// Whether the mail text holds `code`, a well-formed code, as a code-like
// token.
bool holds_code(const MailMessage& message, std::string_view code);

// Whether the mail text holds a code keyword.
bool potential_code(const MailMessage& message);

// Fails with kSpokenCodeRejection when `spoken` contains a code of the
// message: a code-like token that the mail text labels or that stands by
// the word "code" or "码" (with a digit), or a lower-case word token that is
// both labelled and keyword-adjacent. It fails the same way when `spoken`
// itself so labels a code-like token that the mail text holds, whatever
// words the mail uses for it ("Your verification code is 551219" of a mail
// "Kod: 551219").
Result<void> reject_spoken_codes(const MailMessage& message, std::string_view spoken);

// The code-like codes of the message that `reject_spoken_codes` refuses,
// each once, in the order the mail text first has them. Lower-case words
// are left out: next to a keyword ("Your verification code") they cannot be
// told from the code.
std::vector<std::string> mail_codes(const MailMessage& message);

// What stands for a masked code.
inline constexpr std::string_view kMaskedCode = "••••••";

// `text` with every occurrence of one of `codes` (inside longer runs of
// letters and digits too) replaced by kMaskedCode.
std::string mask_codes(std::string_view text, const std::vector<std::string>& codes);

}  // namespace tovu::domain::mail_policy

#endif  // TOVU_DOMAIN_MAIL_POLICY_CODES_H_
