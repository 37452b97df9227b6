// One received item as the intake stores it.
//
// `source` names where the item came from (the source's name);
// `conversation_id` is the conversation or thread key (for a notification the
// sender key of notification_policy::conversation_key, or empty). Fields are
// in declaration order, the order of the record's written forms.
#ifndef TOVU_DOMAIN_MODEL_JOBS_EVENT_RECORD_H_
#define TOVU_DOMAIN_MODEL_JOBS_EVENT_RECORD_H_

#include <cstdint>
#include <optional>
#include <string>

namespace tovu::domain::model::jobs {

struct EventRecord {
  std::optional<std::string> mail_date;  // the mail's header date, for mail
  std::optional<std::string> mail_identity;
  std::string source_kind;
  std::string id;
  std::string source_id;
  std::string source;
  std::string title;
  std::string body;
  std::string conversation_id;
  std::string priority;  // "normal" or "urgent"
  std::string sensitivity;
  std::int64_t created_at = 0;  // ms since the Unix epoch
  bool handled = false;

  bool operator==(const EventRecord&) const = default;
};

}  // namespace tovu::domain::model::jobs

#endif  // TOVU_DOMAIN_MODEL_JOBS_EVENT_RECORD_H_
