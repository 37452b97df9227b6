// The wall clock of every stored time: signed milliseconds since the Unix
// epoch. Rules never read it themselves; callers pass `now` in.
#ifndef TOVU_DOMAIN_MODEL_CLOCK_H_
#define TOVU_DOMAIN_MODEL_CLOCK_H_

#include <cstdint>

namespace tovu::domain::model {

// Whole seconds times 1000 plus the whole milliseconds of the fraction;
// 0 when the clock reads earlier than the epoch. Never fails.
std::int64_t now_ms();

}  // namespace tovu::domain::model

#endif  // TOVU_DOMAIN_MODEL_CLOCK_H_
