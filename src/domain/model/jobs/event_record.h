// EventRecord, one received item as the intake stores it: the text form is
// the `data` column of the `events` table, the value form what the event
// listings answer. An open record of 13 keys; `mail_date` and
// `mail_identity` are optional (written null when absent), `source_kind`
// defaults to empty, every other key is required.
#ifndef TOVU_DOMAIN_MODEL_JOBS_EVENT_RECORD_H_
#define TOVU_DOMAIN_MODEL_JOBS_EVENT_RECORD_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json/value.h"

namespace tovu::domain::record {
template <class R>
class Table;
}  // namespace tovu::domain::record

namespace tovu::domain::model::jobs {

struct EventRecord {
  std::optional<std::string> mail_date;      // the mail's date, for events from mail
  std::optional<std::string> mail_identity;  // the mail's identity, for events from mail
  std::string source_kind;                   // the source's kind at intake
  std::string id;
  std::string source_id;
  std::string source;  // where the item came from
  std::string title;
  std::string body;
  std::string conversation_id;
  std::string priority;         // "normal" or "urgent"
  std::string sensitivity;      // "normal"
  std::int64_t created_at = 0;  // receipt, milliseconds since the Unix epoch
  bool handled = false;

  static Result<EventRecord> from_text(std::string_view text);
  static Result<EventRecord> from_value(const json::Value& value);
  std::string to_text() const;
  json::Value to_value() const;

  bool operator==(const EventRecord&) const = default;
};

const record::Table<EventRecord>& event_record_table();

// The intake titles an item that comes without a title with the first
// kGeneratedTitle characters of its content (the event's body).
inline constexpr std::size_t kGeneratedTitle = 44;
std::string_view generated_title(std::string_view content);

}  // namespace tovu::domain::model::jobs

#endif  // TOVU_DOMAIN_MODEL_JOBS_EVENT_RECORD_H_
