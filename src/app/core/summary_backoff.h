// The pause of new summary attempts after the AI service refused one or
// could not be reached (a timeout, no connection, too many requests, the
// service unavailable, a refused key): the summary worker starts none
// until it is over, 30 seconds after the first refusal, twice as long
// after each refusal that follows or as long as the service asked, at most
// 5 minutes. An answer, or other summary credentials, end it. So a backlog
// of thousands of waiting jobs is not walked through, attempt after failed
// attempt, while the service answers none of them; each job keeps its own
// retries (storage/db/summary.h).
//
//   if (SummaryBackoff::refusal(failure)) backoff.refused(now, fingerprint, failure.retry_after_seconds);
//   if (auto held = backoff.paused_for(now); held && *held == fingerprint) { /* no attempt yet */ }
#ifndef TOVU_APP_CORE_SUMMARY_BACKOFF_H_
#define TOVU_APP_CORE_SUMMARY_BACKOFF_H_

#include <cstdint>
#include <optional>
#include <string>

#include "base/sync/guarded.h"
#include "domain/summary_retry.h"

namespace tovu::app::core {

class SummaryBackoff {
 public:
  // Whether the failure tells of the service rather than of the job.
  static bool refusal(const domain::summary_retry::SummaryFailure& failure);
  // A refusal at `now` (ms) of an attempt made with the summary
  // credentials `fingerprint`.
  void refused(std::int64_t now, std::string fingerprint, std::optional<std::uint64_t> retry_after);
  void answered();
  // The pause that holds at `now`, if one does: the credentials
  // fingerprint it is for and when it ends (ms); a pause for other
  // credentials than the current ones is ended by `answered`.
  struct Pause {
    std::string fingerprint;
    std::int64_t until = 0;
  };
  std::optional<Pause> paused_for(std::int64_t now);

 private:
  struct State {
    std::int64_t until = 0;
    std::int64_t delay = 0;  // of the last pause, 0 after an answer
    std::string fingerprint;
  };
  sync::Guarded<State> state_;
};

}  // namespace tovu::app::core

#endif  // TOVU_APP_CORE_SUMMARY_BACKOFF_H_
