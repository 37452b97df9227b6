/*
 * Rebuilds a mail message from a stored event's fields, settling the subject first, from the body
 * with its sender line still on.
 */
#include "domain/mail_review/event_message.h"

#include <string>

#include "domain/model/jobs/event_record.h"

namespace tovu::domain::mail_review {

namespace {
constexpr std::string_view kSenderPrefix = "发件人：";
}  // namespace

std::string_view event_subject(std::string_view title, std::string_view body) {
  // The title is compared with the one generated from the whole body, so a body already split
  // would not match.
  if (body.starts_with(kSenderPrefix) && title == model::jobs::generated_title(body)) return {};
  return title;
}

mail_policy::MailMessage event_message(std::string_view title, std::string_view source, std::string_view body,
                                       std::optional<std::string_view> mail_date) {
  mail_policy::MailMessage message;
  message.uid = 0;
  message.subject = std::string(event_subject(title, body));
  message.date = mail_date ? std::string(*mail_date) : std::string();
  if (body.starts_with(kSenderPrefix)) {
    const std::string_view rest = body.substr(kSenderPrefix.size());
    // "发件人：Ann\nHi" gives sender "Ann" and body "Hi"; without a line feed the body stays whole,
    // prefix included, and the source is the sender.
    if (const std::size_t line_end = rest.find('\n'); line_end != std::string_view::npos) {
      message.from = std::string(rest.substr(0, line_end));
      message.body = std::string(rest.substr(line_end + 1));
      return message;
    }
  }
  message.from = std::string(source);
  message.body = std::string(body);
  return message;
}

}  // namespace tovu::domain::mail_review
