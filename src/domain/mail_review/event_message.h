// The mail message of a stored mail event. The event's body may begin with
// "发件人：" and the sender up to the first line feed; then that line is the
// sender and the rest the body. Otherwise the sender is the event's source
// name. The message has UID 0 and the event's mail date (empty when none).
//
// It takes the event's `title`, `source`, `body` and `mail_date` as they
// stand in the stored event record.
#ifndef TOVU_DOMAIN_MAIL_REVIEW_EVENT_MESSAGE_H_
#define TOVU_DOMAIN_MAIL_REVIEW_EVENT_MESSAGE_H_

#include <optional>
#include <string_view>

#include "domain/mail_policy/mail_message.h"

namespace tovu::domain::mail_review {

mail_policy::MailMessage event_message(std::string_view title, std::string_view source, std::string_view body,
                                       std::optional<std::string_view> mail_date);

}  // namespace tovu::domain::mail_review

#endif  // TOVU_DOMAIN_MAIL_REVIEW_EVENT_MESSAGE_H_
