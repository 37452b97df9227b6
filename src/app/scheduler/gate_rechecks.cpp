/*
 * Records gate answers as pointers into job lists and sources it keeps alive itself, then replays
 * them against the current state.
 */
#include "app/scheduler/gate_rechecks.h"

#include <utility>

#include "app/core/core.h"

namespace tovu::app::scheduler {

void GateRechecks::start(std::shared_ptr<const std::vector<Job>> jobs) {
  jobs_.clear();
  jobs_.push_back(std::move(jobs));
  sources_.clear();
  by_id_.clear();
  checks_.clear();
  checks_before_last_ = 0;
}

void GateRechecks::also(std::shared_ptr<const std::vector<Job>> jobs) {
  // Only the lists whose jobs were checked stay alive, so that a long walk
  // holds no more than those.
  if (checks_.size() == checks_before_last_) jobs_.pop_back();
  checks_before_last_ = checks_.size();
  jobs_.push_back(std::move(jobs));
}

void GateRechecks::keep(const Job& job, const Source& source, bool answer) {
  const Source*& kept = by_id_[source.id];
  // A source that changed under the same id gets a new entry; earlier checks keep the old one,
  // whose address stays valid because a deque's `emplace_back` moves no element.
  if (kept == nullptr || !(*kept == source)) kept = &sources_.emplace_back(source);
  checks_.push_back(Check{&job, kept, answer});
}

bool GateRechecks::hold(core::Core& core, Gate gate) const {
  // With nothing recorded, the answer is true.
  if (checks_.empty()) return true;
  const auto moment = core::gates::Moment::current();
  auto settings = core.settings().lock_anyway();
  auto state = core.runtime().lock_anyway();
  for (const Check& check : checks_) {
    if (gate(*settings, *state, *check.job, *check.source, true, moment) != check.answer) return false;
  }
  return true;
}

}  // namespace tovu::app::scheduler
