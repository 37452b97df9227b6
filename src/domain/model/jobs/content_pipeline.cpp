/*
 * Carries a job's ContentState from the start of a run through its stages to its end, changing the
 * state in memory and leaving the write to the caller.
 */
#include "domain/model/jobs/content_pipeline.h"

#include <algorithm>
#include <utility>

#include "base/text/utf8.h"

namespace tovu::domain::model::jobs {

std::uint64_t chunk_bytes_for(std::uint32_t context_tokens) {
  // Compared before subtracting, since the unsigned difference would wrap below 3,072. A context
  // of 5,072 gives 2,000; 8,192 leaves 5,120, lowered to 4,000.
  const std::uint64_t left = context_tokens > 3072 ? context_tokens - 3072u : 0u;
  return std::clamp<std::uint64_t>(left, 512, 4000);
}

ContentState start_run(std::string input_key, std::uint64_t chunk_bytes) {
  ContentState state;
  state.input_key = std::move(input_key);
  state.chunk_bytes = chunk_bytes;
  state.stage = content_stage::extracting;
  return state;
}

bool enter_stage(ContentState& state, std::string_view input_key, std::string_view attempt_id,
                 std::string_view stage, std::int64_t now) {
  // Taken before the reset, which stores the new key and would make the two equal.
  const bool input_changed = state.input_key != input_key;
  if (input_changed) {
    state = ContentState{};
    state.input_key = input_key;
  }
  // Entering the same stage again under the same attempt keeps the first start time.
  if (state.stage != stage || !state.stage_started_at || state.stage_attempt_id != attempt_id) {
    state.stage_started_at = now;
    state.stage_attempt_id = attempt_id;
  }
  state.stage = stage;
  return input_changed;
}

bool summary_is_extended(std::string_view summary, std::string_view output_language) {
  const std::size_t target = output_language == "en" ? 500 : 180;
  // Counts Unicode scalars, not bytes: 180 three-byte Chinese characters are not yet extended.
  return text::scalar_count(summary) > target;
}

void finish_run(ContentState& state, std::string_view summary, std::string_view output_language,
                bool carries_presentations) {
  state.extended = summary_is_extended(summary, output_language);
  state.stage = content_stage::ready;
  state.translation_state =
      carries_presentations ? translation_state::pending : translation_state::not_needed;
}

}  // namespace tovu::domain::model::jobs
