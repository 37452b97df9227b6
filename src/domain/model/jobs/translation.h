// The full-body translation's rules over a job's ContentState: taking up a
// new translation key, claiming an attempt, recording a result, the reset
// when settings are applied, and the user's retry. At most 3 attempts are
// claimed; a retryable failure waits 30,000 ms; a claim is honoured while
// younger than 90,000 ms (claim.h). Pure functions: the translation worker,
// the store and the actions call them and write the job.
#ifndef TOVU_DOMAIN_MODEL_JOBS_TRANSLATION_H_
#define TOVU_DOMAIN_MODEL_JOBS_TRANSLATION_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "domain/model/jobs/content_state.h"

namespace tovu::domain::model::jobs {

inline constexpr std::uint32_t kMaxTranslationAttempts = 3;
inline constexpr std::int64_t kTranslationRetryDelayMs = 30'000;
inline constexpr std::string_view kTranslationRunning = "全文正在翻译，请稍候";

// True while a worker's claim on the translation is honoured.
bool translation_claim_held(const ContentState& state, std::int64_t now);

// The worker's translation key (`app::scheduler::translation::run`). When the stored key differs
// and no honoured claim is held, the translation starts afresh under the new key (state "pending",
// attempts, parts done and ready time 0, no claim, no error); the answer says whether that
// happened.
bool adopt_translation_key(ContentState& state, std::string_view key, std::int64_t now);

enum class TranslationClaim {
  claimed,        // the claim now holds `token`: go on with the translation
  not_claimable,  // failed, not yet ready, or held by a worker: nothing changed
  given_up,       // 3 attempts were used: state "failed", claim cleared
};

// Claims the translation with `token` (a new version-4 UUID, hyphenated).
// Claimable when the state is not "failed", `translation_ready_at` is not
// after `now` and no honoured claim is held; then, with fewer than 3
// attempts used, it records the claim, `now`, "running" and one more
// attempt.
TranslationClaim claim_translation(ContentState& state, std::string_view token, std::int64_t now);

struct TranslationFailure {
  std::string message;
  bool retryable = false;
};

// Records one result of the worker holding `token` for `input_key`: nothing
// happens (false) unless the stored claim is that token and the stored input
// key that key. Stores the parts done and in total and `now` as the latest
// progress; a failure clears the claim, keeps its message and sets "retry"
// (retryable, fewer than 3 attempts) or "failed", with the next attempt
// 30,000 ms later; a result without failure whose parts done reach the
// total clears claim and error and sets "completed" when the parts cover the
// whole body, else "partial" (a failure never reads as finished, even when
// no parts were known). (The store's `write_content_state` checks the job's status
// and stores the presentations.)
bool record_translation_result(ContentState& state, std::string_view input_key,
                               std::string_view token, std::uint64_t done, std::uint64_t total,
                               const std::optional<TranslationFailure>& failure, std::int64_t now);

// Newly applied settings (`app::core::Core::apply_settings`): a translation that is "pending",
// "running", "retry" or "failed" goes back to "pending" with no claim, ready at once and no
// attempts used. Answers whether the state changed.
bool reset_unfinished_translation(ContentState& state);

// The user's retry of one job's translation (the action
// `retry_full_translation`): while no claim is stored it
// sets "pending", no attempts, no error and ready at `now`; while one is,
// it fails with "全文正在翻译，请稍候".
Result<void> retry_full_translation(ContentState& state, std::int64_t now);

}  // namespace tovu::domain::model::jobs

#endif  // TOVU_DOMAIN_MODEL_JOBS_TRANSLATION_H_
