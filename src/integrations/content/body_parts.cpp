/*
 * Splits a mail's body at the end of its sender line and hands back views, so the event must
 * outlive the result.
 */
#include "integrations/content/body_parts.h"

#include "domain/mail_review/event_message.h"

namespace tovu::integrations::content {

namespace {
constexpr std::string_view kSenderPrefix = "发件人：";
}  // namespace

BodyParts body_parts(const domain::model::jobs::EventRecord& event) {
  const std::string_view body = event.body;
  if (event.source_kind == "mail" && body.starts_with(kSenderPrefix)) {
    // In UTF-8 the prefix takes 12 bytes: "发件人：Ann\nHi" has its newline at 15, giving header
    // "Ann", body "Hi" and offset 16. Without a newline the event is returned whole.
    const std::size_t newline = body.find('\n', kSenderPrefix.size());
    if (newline != std::string_view::npos) {
      return {body.substr(kSenderPrefix.size(), newline - kSenderPrefix.size()), body.substr(newline + 1),
              newline + 1, domain::mail_review::event_subject(event.title, body)};
    }
  }
  return {event.source, body, 0, event.title};
}

}  // namespace tovu::integrations::content
