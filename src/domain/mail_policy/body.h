// Quality tests of a decoded mail body, applied before a stored body goes
// to the AI service or to the user.
//
// `body_usable` is false for a body that is blank once the truncation note
// "[Body excerpt truncated.]" is removed, for the placeholders of a message
// without readable or decodable text, and for a body that still looks like
// undecoded quoted-printable (eight or more "=XX" escapes making up more
// than a sixth of it); `suspect_encoded_body` is that last test alone.
// Callers holding a MailMessage pass its `body`.
#ifndef TOVU_DOMAIN_MAIL_POLICY_BODY_H_
#define TOVU_DOMAIN_MAIL_POLICY_BODY_H_

#include <string_view>

namespace tovu::domain::mail_policy::body {

inline constexpr std::string_view kTruncatedNote = "[Body excerpt truncated.]";
inline constexpr std::string_view kNoReadableBody =
    "[No readable text body. Attachments were not fetched.]";
inline constexpr std::string_view kUndecodableBody =
    "[Text body could not be decoded. Attachments were not fetched.]";

bool body_usable(std::string_view body);
bool suspect_encoded_body(std::string_view body);

}  // namespace tovu::domain::mail_policy::body

#endif  // TOVU_DOMAIN_MAIL_POLICY_BODY_H_
