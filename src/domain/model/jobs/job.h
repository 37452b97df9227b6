// Job, one item on its way to the user: what is to be spoken or shown,
// where it came from, its state in the summary, translation and delivery
// pipeline, and what the user did with it.
//
// The text form is the `data` column of the job's row (`storage::db::
// write_job` writes it, `job_from` reads it back); the value form is what
// control answers and queries hand out. An open record of 34 keys: keys 1 to
// 15 and `merge_until` have defaults, `wait_reason`, `error` and
// `expires_at` are optional, the rest are required (a text without
// `handled` cannot be read). Every key is always written, absent optional
// values as null, except `delivered_at`, which is left out when absent. The
// nested records keep their own rules (a MailPresentation refuses unknown
// keys, so one fails the whole job). The positional form needs all 34
// values.
//
// Reading is built for long texts: strings are decoded once, straight into
// the record, and unknown keys are read over without building their values.
#ifndef TOVU_DOMAIN_MODEL_JOBS_JOB_H_
#define TOVU_DOMAIN_MODEL_JOBS_JOB_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/json/value.h"
#include "domain/model/jobs/content_state.h"
#include "domain/model/jobs/mail_presentation.h"
#include "domain/model/jobs/progress.h"
#include "domain/summary_retry.h"

namespace tovu::domain::record {
template <class R>
class Table;
}  // namespace tovu::domain::record

namespace tovu::domain::model::jobs {

// The retry bookkeeping of a job's AI summary (domain/summary_retry.h).
using SummaryRetry = domain::summary_retry::SummaryRetry;

// Values of Job::status.
namespace job_status {
inline constexpr std::string_view pending_summary = "pending_summary";
inline constexpr std::string_view queued = "queued";
inline constexpr std::string_view synthesizing = "synthesizing";
inline constexpr std::string_view playing = "playing";
inline constexpr std::string_view paused = "paused";
inline constexpr std::string_view completed = "completed";
inline constexpr std::string_view failed = "failed";
inline constexpr std::string_view interrupted = "interrupted";
inline constexpr std::string_view skipped = "skipped";
inline constexpr std::string_view cancelled = "cancelled";
inline constexpr std::string_view expired = "expired";
}  // namespace job_status

struct Job {
  std::optional<std::string> replay_of;  // the original job this one replays
  std::string playback_run_id;           // current playback run, or empty
  PlaybackHistory playback_history;
  ContentState content;
  SpeechProgress speech;
  SummaryRetry summary_retry;
  std::vector<MailPresentation> mail_presentations;  // one per mail covered
  std::string output_language;                       // "zh", "en", or empty
  std::vector<std::string> summary_event_ids;        // events the summary covers
  std::optional<std::string> summary_mode;           // how the spoken text was made
  std::optional<std::string> delivery_mode;          // how delivery finished
  std::optional<std::int64_t> delivered_at;          // left out when absent
  bool caption_only = false;
  bool archived = false;
  bool deleted = false;
  std::string id;           // the row's `id`
  std::string source_id;    // the row's `source_id`
  std::string source_name;  // the source's name when the job was made
  std::string kind;         // "event", "reminder", "briefing", "mail_notice", ...
  std::string title;
  std::string text;                        // what the job speaks
  std::string original_text;               // the full original text of the item or items
  std::vector<std::string> event_ids;      // events the job was made from
  std::string status;                      // job_status; the row's `status`
  std::optional<std::string> wait_reason;  // why the job is held, for the user
  std::optional<std::string> error;        // the last failure
  std::string priority;                    // "normal" or "urgent"
  std::string sensitivity;
  std::int64_t created_at = 0;  // the row's `created_at`
  std::int64_t updated_at = 0;
  std::int64_t ready_at = 0;     // the row's `ready_at`
  std::int64_t merge_until = 0;  // end of the merge window, 0 when none
  std::optional<std::int64_t> expires_at;
  bool handled = false;

  static Result<Job> from_text(std::string_view text);
  static Result<Job> from_value(const json::Value& value);
  std::string to_text() const;
  json::Value to_value() const;

  bool operator==(const Job&) const = default;
};

// A JSON array of the jobs' value forms, in the given order.
json::Value to_value(std::span<const Job> jobs);

const record::Table<Job>& job_table();

}  // namespace tovu::domain::model::jobs

#endif  // TOVU_DOMAIN_MODEL_JOBS_JOB_H_
