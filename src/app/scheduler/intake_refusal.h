// Which intake failures refuse the item itself (and not storage, the
// source or the stopping service): the source workers count these per
// item and set an item aside after three, so that one bad item never
// stalls its source.
//
//   if (scheduler::refuses_item(error) && ++refusals[key] >= scheduler::kRefusalsBeforeSetAside) ...
#ifndef TOVU_APP_SCHEDULER_INTAKE_REFUSAL_H_
#define TOVU_APP_SCHEDULER_INTAKE_REFUSAL_H_

#include <string_view>

namespace tovu::app::scheduler {

inline constexpr int kRefusalsBeforeSetAside = 3;

inline bool refuses_item(std::string_view error) {
  return error.starts_with("VALIDATION:") || error.starts_with("IDEMPOTENCY_CONFLICT:");
}

}  // namespace tovu::app::scheduler

#endif  // TOVU_APP_SCHEDULER_INTAKE_REFUSAL_H_
