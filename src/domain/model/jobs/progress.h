// The progress records a job carries: what is known of its past playbacks
// (PlaybackHistory) and its spoken parts and how far speaking got
// (SpeechProgress with its SpeechPart list). The bookkeeping of its AI
// summary attempts, SummaryRetry, is domain::summary_retry's.
//
// All three are open records: unknown keys are skipped, a known key given
// twice is refused. Every key of PlaybackHistory and SpeechProgress has a
// default, so `{}` and a positional array of any length read; SpeechPart
// needs all three keys. Writers put out every key, absent
// optional values as null. Times are milliseconds since the Unix epoch.
#ifndef TOVU_DOMAIN_MODEL_JOBS_PROGRESS_H_
#define TOVU_DOMAIN_MODEL_JOBS_PROGRESS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/json/value.h"

namespace tovu::domain::record {
template <class R>
class Table;
}  // namespace tovu::domain::record

namespace tovu::domain::model::jobs {

struct PlaybackHistory {
  std::uint64_t successes = 0;                // completed playback runs that were heard
  bool earlier_unknown = false;               // delivered before runs were recorded
  std::optional<std::int64_t> last_success;   // completion of the latest heard run
  std::vector<std::int64_t> completed_times;  // of heard runs, newest first, at most 20
  std::optional<std::string> active_state;    // status of the open run's replay job
  std::optional<std::string> active_error;    // its error, else its wait reason
  std::uint64_t captions = 0;                 // completed runs shown as captions only

  static Result<PlaybackHistory> from_text(std::string_view text);
  static Result<PlaybackHistory> from_value(const json::Value& value);
  std::string to_text() const;
  json::Value to_value() const;

  bool operator==(const PlaybackHistory&) const = default;
};

struct SpeechPart {
  std::string text;
  std::string key;       // the key of its synthesized audio
  bool welcome = false;  // the welcome-back greeting before the spoken text

  static Result<SpeechPart> from_text(std::string_view text);
  static Result<SpeechPart> from_value(const json::Value& value);
  std::string to_text() const;
  json::Value to_value() const;

  bool operator==(const SpeechPart&) const = default;
};

struct SpeechProgress {
  std::string key;       // the key of the spoken parts
  std::string text_key;  // the key of the text they were made from
  std::vector<SpeechPart> parts;
  std::uint64_t next = 0;  // index of the next part to speak (not checked)
  std::optional<std::int64_t> welcome_token;

  static Result<SpeechProgress> from_text(std::string_view text);
  static Result<SpeechProgress> from_value(const json::Value& value);
  std::string to_text() const;
  json::Value to_value() const;

  bool operator==(const SpeechProgress&) const = default;
};

// The record tables, for records that nest these.
const record::Table<PlaybackHistory>& playback_history_table();
const record::Table<SpeechPart>& speech_part_table();
const record::Table<SpeechProgress>& speech_progress_table();

}  // namespace tovu::domain::model::jobs

#endif  // TOVU_DOMAIN_MODEL_JOBS_PROGRESS_H_
