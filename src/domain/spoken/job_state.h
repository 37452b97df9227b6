// Two tests on a job that the delivery pipeline makes.
//
// `has_output_language` (also called `needs_text` by the delivery and
// worker code): whether a job is bound to the configured output language. A
// "caption_test", "reminder" or "speak" job is only when it carries an
// output language of its own; every other kind is. `is_final_state`: the
// statuses no job leaves, "skipped", "expired", "completed" and "cancelled"
// ("failed" and "interrupted" are not final), compared byte for byte.
#ifndef TOVU_DOMAIN_SPOKEN_JOB_STATE_H_
#define TOVU_DOMAIN_SPOKEN_JOB_STATE_H_

#include <string_view>

namespace tovu::domain::spoken {

// From the job's `kind` and `output_language`.
bool has_output_language(std::string_view kind, std::string_view output_language);

bool is_final_state(std::string_view status);

}  // namespace tovu::domain::spoken

#endif  // TOVU_DOMAIN_SPOKEN_JOB_STATE_H_
