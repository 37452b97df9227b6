/*
 * Converts a job, with all its nested progress records, to and from JSON text and JSON values, and
 * turns a list of jobs into one JSON array. A single table drives every conversion and pulls in
 * the tables of the nested records, so a change to one of those records also changes the stored
 * form of the job.
 */
#include "domain/model/jobs/job.h"

#include "domain/model/jobs/mail_presentation_record.h"
#include "domain/record/record.h"

namespace tovu::domain::model::jobs {

namespace rec = domain::record;

// A new key should be defaulted or optional: as a required key it would make every row written
// before it unreadable. `merge_until` shows this, defaulted in the midst of required keys.
// `delivered_at` needs its extra call because an absent value would otherwise be written as null.
const rec::Table<Job>& job_table() {
  static const rec::Table<Job> table{
      "Job",
      rec::Unknown::skip,
      {rec::defaulted("replay_of", &Job::replay_of),
       rec::defaulted("playback_run_id", &Job::playback_run_id),
       rec::defaulted("playback_history", &Job::playback_history, playback_history_table()),
       rec::defaulted("content", &Job::content, content_state_table()),
       rec::defaulted("speech", &Job::speech, speech_progress_table()),
       rec::defaulted("summary_retry", &Job::summary_retry, summary_retry::summary_retry_table()),
       rec::defaulted("mail_presentations", &Job::mail_presentations,
                      rec::list_of(mail_presentation_table())),
       rec::defaulted("output_language", &Job::output_language),
       rec::defaulted("summary_event_ids", &Job::summary_event_ids),
       rec::defaulted("summary_mode", &Job::summary_mode),
       rec::defaulted("delivery_mode", &Job::delivery_mode),
       rec::defaulted("delivered_at", &Job::delivered_at).left_out_when_absent(),
       rec::defaulted("caption_only", &Job::caption_only),
       rec::defaulted("archived", &Job::archived),
       rec::defaulted("deleted", &Job::deleted),
       rec::required("id", &Job::id),
       rec::required("source_id", &Job::source_id),
       rec::required("source_name", &Job::source_name),
       rec::required("kind", &Job::kind),
       rec::required("title", &Job::title),
       rec::required("text", &Job::text),
       rec::required("original_text", &Job::original_text),
       rec::required("event_ids", &Job::event_ids),
       rec::required("status", &Job::status),
       rec::optional("wait_reason", &Job::wait_reason),
       rec::optional("error", &Job::error),
       rec::required("priority", &Job::priority),
       rec::required("sensitivity", &Job::sensitivity),
       rec::required("created_at", &Job::created_at),
       rec::required("updated_at", &Job::updated_at),
       rec::required("ready_at", &Job::ready_at),
       rec::defaulted("merge_until", &Job::merge_until),
       rec::optional("expires_at", &Job::expires_at),
       rec::required("handled", &Job::handled)}};
  return table;
}

Result<Job> Job::from_text(std::string_view text) { return rec::from_text(text, job_table()); }

Result<Job> Job::from_value(const json::Value& value) {
  return rec::from_value(value, job_table());
}

std::string Job::to_text() const {
  // The long texts and their escapes dominate; the rest is a few kilobytes.
  std::string out;
  // Sizes the buffer up front so that long texts don't force repeated growth and copying. With
  // 10000 bytes of original text, 2000 of text, a title of 100 and two mail bodies of 3000 each,
  // the sum is 18100 and the reservation 22196. It is only an estimate: longer output still fits,
  // at the cost of a reallocation.
  std::size_t long_texts = original_text.size() + text.size() + title.size();
  for (const MailPresentation& presentation : mail_presentations) {
    long_texts += presentation.body.size();
  }
  out.reserve(long_texts + 4096);
  rec::append_text(out, *this, job_table());
  return out;
}

json::Value Job::to_value() const { return rec::to_value(*this, job_table()); }

// Each job is converted in full, long texts included, so the cost grows with the total text and
// not just the number of jobs. An empty span gives an empty array.
json::Value to_value(std::span<const Job> jobs) {
  json::Array items;
  items.reserve(jobs.size());
  for (const Job& job : jobs) items.push_back(job.to_value());
  return json::Value(std::move(items));
}

}  // namespace tovu::domain::model::jobs
