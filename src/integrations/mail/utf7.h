// Mailbox names in IMAP's modified UTF-7: printable ASCII stands for
// itself ("&" becomes "&-"), every other run of characters goes out as
// UTF-16 in base64 with "," for "/", no padding, between "&" and "-".
// Ill-formed UTF-8 is sent as U+FFFD.
#ifndef TOVU_INTEGRATIONS_MAIL_UTF7_H_
#define TOVU_INTEGRATIONS_MAIL_UTF7_H_

#include <string>
#include <string_view>

namespace tovu::integrations::mail {

std::string mailbox_utf7(std::string_view name);

}  // namespace tovu::integrations::mail

#endif  // TOVU_INTEGRATIONS_MAIL_UTF7_H_
