// ContentState, how far the AI content pipeline, the full-body translation
// and the reading points of one job have come (stored as `content` inside
// the job), with Coverage (which byte ranges of a source event's text were
// read) and Fact (one fact with its exact quote and position).
//
// ContentState is open and every key has a default, so `{}` is the empty
// state; null is taken only for `stage_started_at`, `translation_error`,
// `translation_claim` and `translation_started_at`. Coverage and Fact are
// open with every key required; a range is an array of exactly two
// unsigned integers, start inclusive, end exclusive. Writers put out every
// key (twenty, five and six), absent values as null. The store selects jobs
// by `$.content.translation_state` and `$.content.reading.state`.
//
// The rules over this record: content_pipeline.h (stages, chunk size) and
// translation.h (claims, retries, resets).
#ifndef TOVU_DOMAIN_MODEL_JOBS_CONTENT_STATE_H_
#define TOVU_DOMAIN_MODEL_JOBS_CONTENT_STATE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/json/value.h"
#include "domain/model/jobs/reading.h"

namespace tovu::domain::record {
template <class R>
class Table;
}  // namespace tovu::domain::record

namespace tovu::domain::model::jobs {

// Values of ContentState::translation_state; empty before any summary.
namespace translation_state {
inline constexpr std::string_view not_needed = "not_needed";
inline constexpr std::string_view pending = "pending";
inline constexpr std::string_view running = "running";
inline constexpr std::string_view retry = "retry";
inline constexpr std::string_view failed = "failed";
inline constexpr std::string_view partial = "partial";
inline constexpr std::string_view completed = "completed";
}  // namespace translation_state

struct Coverage {
  std::string event_id;
  std::uint64_t total_bytes = 0;                                // length of the event's source text
  std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;  // byte ranges read
  bool complete = false;                                        // the whole text was covered
  std::vector<std::string> notes;  // what was not covered, for the user

  static Result<Coverage> from_text(std::string_view text);
  static Result<Coverage> from_value(const json::Value& value);
  std::string to_text() const;
  json::Value to_value() const;

  bool operator==(const Coverage&) const = default;
};

struct Fact {
  std::string event_id;
  std::uint64_t start = 0;  // byte offset of `quote` in the event's text
  std::uint64_t end = 0;    // byte offset just after it
  std::string quote;        // the exact source text
  std::string text;         // the fact in words
  std::string kind;         // "critical_source", the AI service's kind, or "fact"

  static Result<Fact> from_text(std::string_view text);
  static Result<Fact> from_value(const json::Value& value);
  std::string to_text() const;
  json::Value to_value() const;

  bool operator==(const Fact&) const = default;
};

struct ContentState {
  Reading reading;
  std::string input_key;              // digest of the current run's inputs
  std::uint64_t chunk_bytes = 0;      // chunk size of the run
  std::string stage;                  // "extracting", "merging", "compressing",
                                      // "classifying", "ready" or empty
  std::uint64_t completed_steps = 0;  // steps stored under the last step's key
  std::optional<std::int64_t> stage_started_at;
  std::string stage_attempt_id;
  std::string translation_key;  // digest of the translation settings
  std::vector<Coverage> coverage;
  std::vector<Fact> facts;
  bool extended = false;          // the summary is longer than the target
  std::string translation_state;  // translation_state, or empty
  bool translation_scope_complete = false;
  std::uint64_t translation_done = 0;
  std::uint64_t translation_total = 0;
  std::uint32_t translation_attempts = 0;
  std::int64_t translation_ready_at = 0;  // no attempt before; 0: at once
  std::optional<std::string> translation_error;
  std::optional<std::string> translation_claim;
  std::optional<std::int64_t> translation_started_at;

  static Result<ContentState> from_text(std::string_view text);
  static Result<ContentState> from_value(const json::Value& value);
  std::string to_text() const;
  json::Value to_value() const;

  bool operator==(const ContentState&) const = default;
};

const record::Table<Coverage>& coverage_table();
const record::Table<Fact>& fact_table();
const record::Table<ContentState>& content_state_table();

}  // namespace tovu::domain::model::jobs

#endif  // TOVU_DOMAIN_MODEL_JOBS_CONTENT_STATE_H_
