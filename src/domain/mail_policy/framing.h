// What of a mail's body only frames what it says: a greeting, a sign-off
// and the signature under it, the sender's name or a reference on a line
// of its own, a footer. None of it ever reports anything about an account.
//
// A line that opens with a greeting, a welcome or a thanks ("Hello Anna,",
// "尊敬的用户：", "Thanks for signing up!") frames up to its first mark, where
// that stands within a few words, else the greeting and a name of two
// words after it ("Hi Maya we noticed a new sign-in…" says what follows); a
// line that opens with a sign-off ("Best regards", "此致", "Mit
// freundlichen Grüßen") frames the rest of the body; a line that names the
// sender or a team ("Account Security, ref 7731", "The Example Team"), holds
// a reference label ("Ref. 7731-AB", "参考号：7731") or a footer's words
// ("All rights reserved", "请勿回复", "Bitte antworten Sie nicht") frames
// itself.
//
//   without_framing("Hello Anna,\nNew sign-in from Lisbon.\nBest regards\nAnna", "Example")
//     == "           \nNew sign-in from Lisbon.\n            \n    "
#ifndef TOVU_DOMAIN_MAIL_POLICY_FRAMING_H_
#define TOVU_DOMAIN_MAIL_POLICY_FRAMING_H_

#include <string>
#include <string_view>

#include "domain/mail_policy/mail_message.h"

namespace tovu::domain::mail_policy {

// `body` with what frames it blanked: each byte of it a space, line feeds
// kept, so that an offset in the body is the same offset in the result.
// `sender_name` is the display name of the mail's sender (empty: none).
std::string without_framing(std::string_view body, std::string_view sender_name);

// The mail text (subject, line feed, body) with the framing of its body
// blanked.
std::string mail_content(const MailMessage& message);

}  // namespace tovu::domain::mail_policy

#endif  // TOVU_DOMAIN_MAIL_POLICY_FRAMING_H_
