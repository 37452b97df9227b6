// The opening sentences that introduce a mail or a text message to the
// listener, in English for the language "en" and in Chinese otherwise.
//
// A mail is introduced by its sender's display name (`sender_name`, without
// control characters, at most 80 characters, a code set in the name
// (is_code_in_name) left out, never spoken); a
// text message by the
// bracketed signature at the start of its text (`signature`, such as a
// company name in 【】), or else by its sender (without control characters,
// at most 60 characters). A Chinese text-message sentence over 10,000
// characters is cut to 9,960 and told to be continued in the original.
#ifndef TOVU_DOMAIN_SPOKEN_NOTICES_H_
#define TOVU_DOMAIN_SPOKEN_NOTICES_H_

#include <optional>
#include <string>
#include <string_view>

namespace tovu::domain::spoken {

// The display name of `"Name" <address>`, else the whole sender trimmed; a
// slice of `sender`.
std::string_view sender_name(std::string_view sender);
// Whether a word of a display name is a code set there rather than a name:
// 4 to 10 digits alone, of any script or width (text::ascii_alnum_of), a
// year aside ("482913" of "482913 Velmora", "٤٨٢٩١٣"; not "2027" of
// "Festival 2027"), or 4 to 10 capitals and digits that take turns three
// times or more ("X7Q2ZK"; not "COVID19" or "M365").
bool is_code_in_name(std::string_view word);

// "【Name】" or "[Name]" at the start of the trimmed text, 2 to 24
// characters inside and no line break; a slice of `text`.
std::optional<std::string_view> signature(std::string_view text);

std::string mail_notice_in(std::string_view language, std::string_view sender, std::string_view text);

inline constexpr std::string_view kEnglishMailFallback =
    "Automatic analysis is unavailable. Check the original email for details.";
// The fallback of an account or business mail that holds a code and needs
// checking, and what is said of one in English.
inline constexpr std::string_view kAccountMailFallback = "收到需要核对的账户或业务邮件，请查看原文。";
inline constexpr std::string_view kEnglishAccountMailFallback =
    "An account or business email from {} needs checking. Check the original email for details.";

// What is said of a mail whose own words cannot be: "收到{name}发来的邮件。"
// and `fallback` in Chinese ("收到一封邮件。" where the sender has no name
// to say); in English ("en") kEnglishAccountMailFallback of the sender for
// kAccountMailFallback (its name left out where it has none), else the mail
// notice of kEnglishMailFallback: the analysis did not come. `sender` may be
// the name alone (mail_policy::name_without_codes, which a mail holding
// codes is introduced by).
std::string mail_fallback_notice(std::string_view language, std::string_view sender, std::string_view fallback);

// `message_text` is the message's own text (for its signature), `text` what
// is to be said about it.
std::string sms_notice_in(std::string_view language, std::string_view message_text, std::string_view sender,
                          std::string_view text);

}  // namespace tovu::domain::spoken

#endif  // TOVU_DOMAIN_SPOKEN_NOTICES_H_
