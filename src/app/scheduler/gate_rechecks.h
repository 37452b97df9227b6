// The backlog gates a walk asked about its jobs, kept with their answers so
// that the next pass can tell whether they still answer so (a walk that
// settled on them need not be walked again while they do). The jobs are
// those of the walk's shared candidate lists (one, or a page after
// another), of which those with a checked job are kept alive with them.
//
//   GateRechecks rechecks;                                // lives with the worker
//   rechecks.start(candidates);                           // a walk begins
//   rechecks.also(next_page);                             // it goes on over another list
//   rechecks.keep(job, source, bypass);                   // a gate it asked
//   if (rechecks.hold(core, gates::summary_bypasses_backlog)) ...  // the next pass
#ifndef TOVU_APP_SCHEDULER_GATE_RECHECKS_H_
#define TOVU_APP_SCHEDULER_GATE_RECHECKS_H_

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/core/gates.h"

namespace tovu::app::core {
class Core;
}

namespace tovu::app::scheduler {

class GateRechecks {
 public:
  using Job = core::gates::Job;
  using Source = core::gates::Source;
  using Gate = bool (*)(const core::gates::Settings&, const core::gates::Runtime&, const Job&, const Source&, bool,
                        const core::gates::Moment&);

  // A new walk over `jobs`: the checks of the last one go.
  void start(std::shared_ptr<const std::vector<Job>> jobs);
  // The walk goes on over `jobs` too; the last list goes unless one of its
  // jobs was checked.
  void also(std::shared_ptr<const std::vector<Job>> jobs);
  // The gate answered `answer` for `job` (of the walk's list) of `source`.
  void keep(const Job& job, const Source& source, bool answer);
  // Whether `gate` (asked with its fallback considered) still answers every
  // kept check as it did, at one moment under one reading of the settings
  // and the runtime state.
  bool hold(core::Core& core, Gate gate) const;

 private:
  struct Check {
    const Job* job;
    const Source* source;
    bool answer;
  };
  std::vector<std::shared_ptr<const std::vector<Job>>> jobs_;
  std::deque<Source> sources_;                    // each source once as asked
  std::map<std::string, const Source*> by_id_;  // the latest of each id
  std::vector<Check> checks_;
  std::size_t checks_before_last_ = 0;  // the checks before the last list came
};

}  // namespace tovu::app::scheduler

#endif  // TOVU_APP_SCHEDULER_GATE_RECHECKS_H_
