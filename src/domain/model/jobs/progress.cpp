#include "domain/model/jobs/progress.h"

#include "domain/record/record.h"

namespace tovu::domain::model::jobs {

namespace rec = domain::record;

const rec::Table<PlaybackHistory>& playback_history_table() {
  static const rec::Table<PlaybackHistory> table{
      "PlaybackHistory",
      rec::Unknown::skip,
      {rec::defaulted("successes", &PlaybackHistory::successes),
       rec::defaulted("earlier_unknown", &PlaybackHistory::earlier_unknown),
       rec::defaulted("last_success", &PlaybackHistory::last_success),
       rec::defaulted("completed_times", &PlaybackHistory::completed_times),
       rec::defaulted("active_state", &PlaybackHistory::active_state),
       rec::defaulted("active_error", &PlaybackHistory::active_error),
       rec::defaulted("captions", &PlaybackHistory::captions)}};
  return table;
}

const rec::Table<SpeechPart>& speech_part_table() {
  static const rec::Table<SpeechPart> table{
      "SpeechPart",
      rec::Unknown::skip,
      {rec::required("text", &SpeechPart::text), rec::required("key", &SpeechPart::key),
       rec::required("welcome", &SpeechPart::welcome)}};
  return table;
}

const rec::Table<SpeechProgress>& speech_progress_table() {
  static const rec::Table<SpeechProgress> table{
      "SpeechProgress",
      rec::Unknown::skip,
      {rec::defaulted("key", &SpeechProgress::key),
       rec::defaulted("text_key", &SpeechProgress::text_key),
       rec::defaulted("parts", &SpeechProgress::parts, rec::list_of(speech_part_table())),
       rec::defaulted("next", &SpeechProgress::next),
       rec::defaulted("welcome_token", &SpeechProgress::welcome_token)}};
  return table;
}

Result<PlaybackHistory> PlaybackHistory::from_text(std::string_view text) {
  return rec::from_text(text, playback_history_table());
}
Result<PlaybackHistory> PlaybackHistory::from_value(const json::Value& value) {
  return rec::from_value(value, playback_history_table());
}
std::string PlaybackHistory::to_text() const {
  return rec::to_text(*this, playback_history_table());
}
json::Value PlaybackHistory::to_value() const {
  return rec::to_value(*this, playback_history_table());
}

Result<SpeechPart> SpeechPart::from_text(std::string_view text) {
  return rec::from_text(text, speech_part_table());
}
Result<SpeechPart> SpeechPart::from_value(const json::Value& value) {
  return rec::from_value(value, speech_part_table());
}
std::string SpeechPart::to_text() const { return rec::to_text(*this, speech_part_table()); }
json::Value SpeechPart::to_value() const { return rec::to_value(*this, speech_part_table()); }

Result<SpeechProgress> SpeechProgress::from_text(std::string_view text) {
  return rec::from_text(text, speech_progress_table());
}
Result<SpeechProgress> SpeechProgress::from_value(const json::Value& value) {
  return rec::from_value(value, speech_progress_table());
}
std::string SpeechProgress::to_text() const { return rec::to_text(*this, speech_progress_table()); }
json::Value SpeechProgress::to_value() const {
  return rec::to_value(*this, speech_progress_table());
}

}  // namespace tovu::domain::model::jobs
