/*
 * Converts a job's content progress, its coverage entries and its facts to and from JSON text and
 * JSON values. Each record has one table pairing every key with a struct member, and the four
 * conversions of that record all hand the same table to the shared record functions, so a key
 * added to the table is covered for reading and writing alike. The tables are function-local
 * statics: built on first use, then shared by const reference until the program ends.
 */
#include "domain/model/jobs/content_state.h"

#include "domain/record/record.h"

namespace tovu::domain::model::jobs {

namespace rec = domain::record;

// A 100-byte text read in two halves has the ranges [0, 50] and [50, 100]: the shared bound 50 is
// no overlap, because the end is exclusive.
const rec::Table<Coverage>& coverage_table() {
  static const rec::Table<Coverage> table{
      "Coverage",
      rec::Unknown::skip,
      {rec::required("event_id", &Coverage::event_id),
       rec::required("total_bytes", &Coverage::total_bytes),
       rec::required("ranges", &Coverage::ranges), rec::required("complete", &Coverage::complete),
       rec::required("notes", &Coverage::notes)}};
  return table;
}

// Keys and members are paired by hand. `start` and `end` have the same type, so swapping their
// members would still compile and would store reversed offsets. A three-byte quote at offset 10
// has start 10 and end 13.
const rec::Table<Fact>& fact_table() {
  static const rec::Table<Fact> table{
      "Fact",
      rec::Unknown::skip,
      {rec::required("event_id", &Fact::event_id), rec::required("start", &Fact::start),
       rec::required("end", &Fact::end), rec::required("quote", &Fact::quote),
       rec::required("text", &Fact::text), rec::required("kind", &Fact::kind)}};
  return table;
}

// The nested tables come from function calls, so each is built before this one needs it, whatever
// order the source files are initialized in. `stage` and `translation_state` are plain string
// entries without a list of allowed words, so a new word needs no change here. A new key should be
// defaulted too, or content stored earlier without it could no longer be read.
const rec::Table<ContentState>& content_state_table() {
  static const rec::Table<ContentState> table{
      "ContentState",
      rec::Unknown::skip,
      {rec::defaulted("reading", &ContentState::reading, reading_table()),
       rec::defaulted("input_key", &ContentState::input_key),
       rec::defaulted("chunk_bytes", &ContentState::chunk_bytes),
       rec::defaulted("stage", &ContentState::stage),
       rec::defaulted("completed_steps", &ContentState::completed_steps),
       rec::defaulted("stage_started_at", &ContentState::stage_started_at),
       rec::defaulted("stage_attempt_id", &ContentState::stage_attempt_id),
       rec::defaulted("translation_key", &ContentState::translation_key),
       rec::defaulted("coverage", &ContentState::coverage, rec::list_of(coverage_table())),
       rec::defaulted("facts", &ContentState::facts, rec::list_of(fact_table())),
       rec::defaulted("extended", &ContentState::extended),
       rec::defaulted("translation_state", &ContentState::translation_state),
       rec::defaulted("translation_scope_complete", &ContentState::translation_scope_complete),
       rec::defaulted("translation_done", &ContentState::translation_done),
       rec::defaulted("translation_total", &ContentState::translation_total),
       rec::defaulted("translation_attempts", &ContentState::translation_attempts),
       rec::defaulted("translation_ready_at", &ContentState::translation_ready_at),
       rec::defaulted("translation_error", &ContentState::translation_error),
       rec::defaulted("translation_claim", &ContentState::translation_claim),
       rec::defaulted("translation_started_at", &ContentState::translation_started_at)}};
  return table;
}

Result<Coverage> Coverage::from_text(std::string_view text) {
  return rec::from_text(text, coverage_table());
}
Result<Coverage> Coverage::from_value(const json::Value& value) {
  return rec::from_value(value, coverage_table());
}
std::string Coverage::to_text() const { return rec::to_text(*this, coverage_table()); }
json::Value Coverage::to_value() const { return rec::to_value(*this, coverage_table()); }

Result<Fact> Fact::from_text(std::string_view text) { return rec::from_text(text, fact_table()); }
Result<Fact> Fact::from_value(const json::Value& value) {
  return rec::from_value(value, fact_table());
}
std::string Fact::to_text() const { return rec::to_text(*this, fact_table()); }
json::Value Fact::to_value() const { return rec::to_value(*this, fact_table()); }

Result<ContentState> ContentState::from_text(std::string_view text) {
  return rec::from_text(text, content_state_table());
}
Result<ContentState> ContentState::from_value(const json::Value& value) {
  return rec::from_value(value, content_state_table());
}
std::string ContentState::to_text() const { return rec::to_text(*this, content_state_table()); }
json::Value ContentState::to_value() const { return rec::to_value(*this, content_state_table()); }

}  // namespace tovu::domain::model::jobs
