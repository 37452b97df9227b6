// Quality tests of a decoded mail body, applied before a stored body goes
// to the AI service or to the user.
#ifndef TOVU_INTEGRATIONS_MAIL_BODY_H_
#define TOVU_INTEGRATIONS_MAIL_BODY_H_

#include <string_view>

namespace tovu::integrations::mail::body {

// False for a body that is blank once "[Body excerpt truncated.]" is
// removed. Completed by the job store work (the placeholders of unreadable
// bodies and the undecoded quoted-printable test).
bool body_usable(std::string_view body);

}  // namespace tovu::integrations::mail::body

#endif  // TOVU_INTEGRATIONS_MAIL_BODY_H_
