#include "domain/model/jobs/translation.h"

#include "domain/model/jobs/claim.h"

namespace tovu::domain::model::jobs {

bool translation_claim_held(const ContentState& state, std::int64_t now) {
  return state.translation_claim && claim_is_honoured(state.translation_started_at, now);
}

bool adopt_translation_key(ContentState& state, std::string_view key, std::int64_t now) {
  if (state.translation_key == key || translation_claim_held(state, now)) return false;
  state.translation_key = key;
  state.translation_state = translation_state::pending;
  state.translation_attempts = 0;
  state.translation_done = 0;
  state.translation_ready_at = 0;
  state.translation_claim.reset();
  state.translation_error.reset();
  return true;
}

TranslationClaim claim_translation(ContentState& state, std::string_view token, std::int64_t now) {
  if (state.translation_state == translation_state::failed || state.translation_ready_at > now ||
      translation_claim_held(state, now)) {
    return TranslationClaim::not_claimable;
  }
  if (state.translation_attempts >= kMaxTranslationAttempts) {
    state.translation_state = translation_state::failed;
    state.translation_claim.reset();
    return TranslationClaim::given_up;
  }
  state.translation_claim = std::string(token);
  state.translation_started_at = now;
  state.translation_state = translation_state::running;
  ++state.translation_attempts;
  return TranslationClaim::claimed;
}

bool record_translation_result(ContentState& state, std::string_view input_key,
                               std::string_view token, std::uint64_t done, std::uint64_t total,
                               const std::optional<TranslationFailure>& failure, std::int64_t now) {
  if (state.translation_claim != token || state.input_key != input_key) return false;
  state.translation_done = done;
  state.translation_total = total;
  state.translation_started_at = now;
  if (failure) {
    state.translation_claim.reset();
    state.translation_error = failure->message;
    state.translation_state =
        failure->retryable && state.translation_attempts < kMaxTranslationAttempts
            ? translation_state::retry
            : translation_state::failed;
    state.translation_ready_at = saturating_add(now, kTranslationRetryDelayMs);
  } else if (done >= total) {
    state.translation_claim.reset();
    state.translation_error.reset();
    state.translation_state = state.translation_scope_complete ? translation_state::completed
                                                               : translation_state::partial;
  }
  return true;
}

bool reset_unfinished_translation(ContentState& state) {
  const std::string_view current = state.translation_state;
  if (current != translation_state::pending && current != translation_state::running &&
      current != translation_state::retry && current != translation_state::failed) {
    return false;
  }
  state.translation_state = translation_state::pending;
  state.translation_claim.reset();
  state.translation_ready_at = 0;
  state.translation_attempts = 0;
  return true;
}

Result<void> retry_full_translation(ContentState& state, std::int64_t now) {
  if (state.translation_claim) return fail(std::string(kTranslationRunning));
  state.translation_state = translation_state::pending;
  state.translation_attempts = 0;
  state.translation_error.reset();
  state.translation_ready_at = now;
  return {};
}

}  // namespace tovu::domain::model::jobs
