/*
 * Reads a submitted item from a request body and writes its text form, with one table serving both
 * directions.
 */
#include "domain/model/jobs/incoming.h"

#include "domain/record/record.h"

namespace tovu::domain::model::jobs {

// Changing, reordering or renaming an entry changes the written bytes and so the fingerprint of
// the same submission. `mail_identity` is write-only, so a request body cannot set it, and an item
// without one gets no such key, not even a null. Members filled in by the caller must stay out of
// this table.
const record::Table<Incoming>& incoming_table() {
  static const record::Table<Incoming> table{
      "Incoming",
      record::Unknown::skip,
      {record::defaulted("text", &Incoming::text), record::defaulted("title", &Incoming::title),
       record::defaulted("body", &Incoming::body),
       record::defaulted("conversation_id", &Incoming::conversation_id),
       record::defaulted("priority", &Incoming::priority),
       record::defaulted("sensitivity", &Incoming::sensitivity),
       record::defaulted("event_id", &Incoming::event_id),
       record::defaulted("ttl_seconds", &Incoming::ttl_seconds),
       record::write_only("mail_identity", &Incoming::mail_identity).left_out_when_absent()}};
  return table;
}

Result<Incoming> Incoming::from_text(std::string_view body) {
  return record::from_text(body, incoming_table());
}

Result<Incoming> Incoming::from_text_tracked(std::string_view body, std::string& failing_path) {
  return record::from_text_tracked(body, incoming_table(), failing_path);
}

std::string Incoming::to_text() const { return record::to_text(*this, incoming_table()); }

}  // namespace tovu::domain::model::jobs
