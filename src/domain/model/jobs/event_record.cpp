/*
 * Converts a stored event to and from JSON text and JSON values through one shared table, and cuts
 * a title out of an item's content. The conversions add no checks of their own, so the table alone
 * decides which keys must be present.
 */
#include "domain/model/jobs/event_record.h"

#include "base/text/utf8.h"
#include "domain/record/record.h"

namespace tovu::domain::model::jobs {

namespace rec = domain::record;

const rec::Table<EventRecord>& event_record_table() {
  static const rec::Table<EventRecord> table{
      "EventRecord",
      rec::Unknown::skip,
      {rec::optional("mail_date", &EventRecord::mail_date),
       rec::optional("mail_identity", &EventRecord::mail_identity),
       rec::defaulted("source_kind", &EventRecord::source_kind),
       rec::required("id", &EventRecord::id), rec::required("source_id", &EventRecord::source_id),
       rec::required("source", &EventRecord::source), rec::required("title", &EventRecord::title),
       rec::required("body", &EventRecord::body),
       rec::required("conversation_id", &EventRecord::conversation_id),
       rec::required("priority", &EventRecord::priority),
       rec::required("sensitivity", &EventRecord::sensitivity),
       rec::required("created_at", &EventRecord::created_at),
       rec::required("handled", &EventRecord::handled)}};
  return table;
}

Result<EventRecord> EventRecord::from_text(std::string_view text) {
  return rec::from_text(text, event_record_table());
}
Result<EventRecord> EventRecord::from_value(const json::Value& value) {
  return rec::from_value(value, event_record_table());
}
std::string EventRecord::to_text() const { return rec::to_text(*this, event_record_table()); }
json::Value EventRecord::to_value() const { return rec::to_value(*this, event_record_table()); }

// The limit counts characters, not bytes, so a multi-byte character is not split: 100 characters
// of three bytes each give a title of 44 characters, 132 bytes long. The result is a view rather
// than an owned string, so `content` must outlive it or the caller must copy it.
std::string_view generated_title(std::string_view content) {
  return text::truncate_scalars(content, kGeneratedTitle);
}

}  // namespace tovu::domain::model::jobs
