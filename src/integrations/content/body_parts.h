// The part of a source event that the AI service reads. A mail whose body
// begins with a "发件人：" line (the sender as the mail reader wrote it) is
// split into that sender and the rest; every other event keeps its source
// as the sender and its whole body. Nothing is trimmed. The subject is the
// mail's own (domain::mail_review::event_subject: empty for a mail without
// one, whose title the intake made of its body); any other event's title.
#ifndef TOVU_INTEGRATIONS_CONTENT_BODY_PARTS_H_
#define TOVU_INTEGRATIONS_CONTENT_BODY_PARTS_H_

#include <cstddef>
#include <string_view>

#include "domain/model/jobs/event_record.h"

namespace tovu::integrations::content {

struct BodyParts {
  std::string_view header;  // views into the event
  std::string_view body;
  std::size_t offset = 0;  // where `body` begins in the event's body
  std::string_view subject;
};

BodyParts body_parts(const domain::model::jobs::EventRecord& event);

}  // namespace tovu::integrations::content

#endif  // TOVU_INTEGRATIONS_CONTENT_BODY_PARTS_H_
