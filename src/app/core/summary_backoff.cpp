/*
 * Turns refusals reported by callers into a pause that lengthens while they go on. One guarded
 * state serves all three operations: refused extends it, answered clears it and paused_for
 * compares it with the caller's clock, since no time is read here.
 */
#include "app/core/summary_backoff.h"

#include <algorithm>
#include <utility>

namespace tovu::app::core {

namespace {

using domain::summary_retry::SummaryFailureKind;

constexpr std::int64_t kFirstPauseMs = 30'000;
constexpr std::int64_t kLongestPauseMs = 300'000;

}  // namespace

bool SummaryBackoff::refusal(const domain::summary_retry::SummaryFailure& failure) {
  switch (failure.kind) {
    case SummaryFailureKind::timeout:
    case SummaryFailureKind::connection:
    case SummaryFailureKind::rate_limited:
    case SummaryFailureKind::unavailable:
    case SummaryFailureKind::authentication:
      return true;
    default:
      return false;
  }
}

void SummaryBackoff::refused(std::int64_t now, std::string fingerprint, std::optional<std::uint64_t> retry_after) {
  auto state = state_.lock_anyway();
  if (state->fingerprint != fingerprint) state->delay = 0;
  // Repeated refusals give 30, 60, 120, 240 and then 300 seconds. A retry_after of 90 on the first
  // gives 90, and the next doubles that to 180.
  std::int64_t delay = state->delay == 0 ? kFirstPauseMs : std::min(state->delay * 2, kLongestPauseMs);
  if (retry_after) {
    // Capped in seconds before the multiplication, so a huge retry_after cannot overflow.
    delay = std::max(delay, static_cast<std::int64_t>(std::min<std::uint64_t>(*retry_after, kLongestPauseMs / 1000)) * 1000);
  }
  state->delay = delay;
  state->until = std::max(state->until, now + delay);
  state->fingerprint = std::move(fingerprint);
}

void SummaryBackoff::answered() {
  auto state = state_.lock_anyway();
  state->until = 0;
  state->delay = 0;
}

std::optional<SummaryBackoff::Pause> SummaryBackoff::paused_for(std::int64_t now) {
  auto state = state_.lock_anyway();
  if (now >= state->until) return std::nullopt;
  return Pause{state->fingerprint, state->until};
}

}  // namespace tovu::app::core
