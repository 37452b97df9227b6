// Claims on a job's work: a worker marks the work it holds inside the job's
// record with a token (a random version-4 UUID, hyphenated) and a start time
// in milliseconds since the Unix epoch. A claim younger than 90,000 ms is
// honoured; an older one, or one without a time, may be taken over. Every
// write of a result first checks that the stored token is still the
// writer's own.
#ifndef TOVU_DOMAIN_MODEL_JOBS_CLAIM_H_
#define TOVU_DOMAIN_MODEL_JOBS_CLAIM_H_

#include <cstdint>
#include <optional>

namespace tovu::domain::model::jobs {

inline constexpr std::int64_t kClaimHonouredMs = 90'000;

// True while a claim that started at `started_at` is younger than 90,000 ms
// at `now`. A start time later than `now` (the clock went back) counts as
// young.
bool claim_is_honoured(std::optional<std::int64_t> started_at, std::int64_t now);

// `now` plus `delay` milliseconds, held at the ends of the signed 64-bit range.
std::int64_t saturating_add(std::int64_t now, std::int64_t delay);

}  // namespace tovu::domain::model::jobs

#endif  // TOVU_DOMAIN_MODEL_JOBS_CLAIM_H_
