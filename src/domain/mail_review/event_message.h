// The mail message of a stored mail event. The event's body may begin with
// "发件人：" and the sender up to the first line feed; then that line is the
// sender and the rest the body. Otherwise the sender is the event's source
// name. The message has UID 0 and the event's mail date (empty when none).
//
// It takes the event's `title`, `source`, `body` and `mail_date` as they
// stand in the stored event record. The message's subject is the mail's
// own: event_subject of the title and the body.
#ifndef TOVU_DOMAIN_MAIL_REVIEW_EVENT_MESSAGE_H_
#define TOVU_DOMAIN_MAIL_REVIEW_EVENT_MESSAGE_H_

#include <optional>
#include <string_view>

#include "domain/mail_policy/mail_message.h"

namespace tovu::domain::mail_review {

// The subject of the mail behind a stored mail event. A mail without a
// subject was titled by the intake with the start of its body (its
// "发件人：" line and on), so a title that is that generated title of a body
// beginning with "发件人：" stands for an empty subject; every other title is
// the subject.
std::string_view event_subject(std::string_view title, std::string_view body);

mail_policy::MailMessage event_message(std::string_view title, std::string_view source, std::string_view body,
                                       std::optional<std::string_view> mail_date);

}  // namespace tovu::domain::mail_review

#endif  // TOVU_DOMAIN_MAIL_REVIEW_EVENT_MESSAGE_H_
