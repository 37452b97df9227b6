// The web links and e-mail addresses of a text, and the check that a
// translated mail keeps them.
//
// `link_tokens` is the one test that a generated text (summary, translation,
// spoken parts, reading points) carries exactly the links and addresses of
// its source: callers compare the two sets. Links start at "http://" or
// "https://" in any letter case and run to white space, a quote, "<", ">",
// "。", "，" or "；"; trailing ".", "," and ";" and unbalanced closing
// parentheses are dropped unless the link follows "<". Addresses are the
// run of local-part characters before an "@" and of domain characters after
// it, without trailing dots. Tokens keep the letter case of the text. Linear
// in the length of the text.
//
// `validate_mail_presentation` checks a translated mail against its source:
// a non-blank source field needs a non-blank translation, the translation
// stays within 1,000 / 1,000 / 36,000 characters (title, sender, body), and
// the joined fields keep the same link tokens.
#ifndef TOVU_INTEGRATIONS_SERVICES_AI_LINK_TOKENS_H_
#define TOVU_INTEGRATIONS_SERVICES_AI_LINK_TOKENS_H_

#include <set>
#include <string>
#include <string_view>

#include "base/error.h"
#include "domain/model/jobs/mail_presentation.h"

namespace tovu::integrations::services {

inline constexpr std::string_view kPresentationIncomplete = "邮件译文缺少标题、发件人或正文";
inline constexpr std::string_view kPresentationLinksChanged = "邮件译文修改了链接或邮箱地址";

using LinkTokens = std::set<std::string, std::less<>>;

LinkTokens link_tokens(std::string_view text);

Result<void> validate_mail_presentation(const domain::model::jobs::MailPresentation& presentation,
                                        std::string_view source_title, std::string_view source_sender,
                                        std::string_view source_body);

}  // namespace tovu::integrations::services

#endif  // TOVU_INTEGRATIONS_SERVICES_AI_LINK_TOKENS_H_
