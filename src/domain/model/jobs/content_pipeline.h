// The content pipeline's rules over a job's ContentState: the chunk size of
// a run, entering a stage under an attempt, and the end of a successful run.
// Pure functions; the store and the summary worker call them and write the
// job.
#ifndef TOVU_DOMAIN_MODEL_JOBS_CONTENT_PIPELINE_H_
#define TOVU_DOMAIN_MODEL_JOBS_CONTENT_PIPELINE_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "domain/model/jobs/content_state.h"

namespace tovu::domain::model::jobs {

// Stage names of a summary run and of the mail classification pass.
namespace content_stage {
inline constexpr std::string_view extracting = "extracting";
inline constexpr std::string_view merging = "merging";
inline constexpr std::string_view compressing = "compressing";
inline constexpr std::string_view classifying = "classifying";
inline constexpr std::string_view ready = "ready";
}  // namespace content_stage

// `context_tokens` less 3,072 (0 if smaller), raised to 512 and lowered to
// 4,000. (The summary worker's `summarize_job` computes it this way.)
std::uint64_t chunk_bytes_for(std::uint32_t context_tokens);

// The state a run starts from: empty, with the run's input key and chunk
// size, stage "extracting" and no steps.
ContentState start_run(std::string input_key, std::uint64_t chunk_bytes);

// Enters `stage` for the run of `input_key` under `attempt_id`, as the
// store's `Database::update_content` does for the summary worker and the
// mail classification pass. A stored `input_key` that differs makes the
// state void: it is replaced by an empty one that carries only the new key,
// and the answer is true (the caller then deletes the job's stored steps).
// The stage's start time becomes `now` and its attempt `attempt_id` when
// the stage, the attempt or the start time (none yet) differ; then `stage`
// is set.
bool enter_stage(ContentState& state, std::string_view input_key, std::string_view attempt_id,
                 std::string_view stage, std::int64_t now);

// A summary is extended when it has more than 500 characters for output
// language "en" and more than 180 for any other language.
bool summary_is_extended(std::string_view summary, std::string_view output_language);

// The end of a successful run: `extended` from the summary, stage "ready",
// and translation "pending" when the result carries mail presentations,
// else "not_needed".
void finish_run(ContentState& state, std::string_view summary, std::string_view output_language,
                bool carries_presentations);

}  // namespace tovu::domain::model::jobs

#endif  // TOVU_DOMAIN_MODEL_JOBS_CONTENT_PIPELINE_H_
