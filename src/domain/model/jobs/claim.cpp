#include "domain/model/jobs/claim.h"

#include <limits>

namespace tovu::domain::model::jobs {

bool claim_is_honoured(std::optional<std::int64_t> started_at, std::int64_t now) {
  if (!started_at) return false;
  // The age in 128 bits: both ends of the 64-bit range may meet here.
  const __int128 age = static_cast<__int128>(now) - static_cast<__int128>(*started_at);
  return age < kClaimHonouredMs;
}

std::int64_t saturating_add(std::int64_t now, std::int64_t delay) {
  std::int64_t sum = 0;
  if (!__builtin_add_overflow(now, delay, &sum)) return sum;
  return delay > 0 ? std::numeric_limits<std::int64_t>::max()
                   : std::numeric_limits<std::int64_t>::min();
}

}  // namespace tovu::domain::model::jobs
