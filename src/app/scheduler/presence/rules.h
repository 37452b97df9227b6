// Camera assist: when a camera check of the owner is worth running. A job
// makes it worthwhile when it could be spoken (or summarised) now; assist
// is armed while the user sits idle with something to say, or looks at the
// service's own window; an armed check comes due at once and then every
// `idle_seconds`. Pure functions of their inputs, applied by the presence
// worker under the runtime lock.
//
//   bool worth = presence::camera_work_eligible(settings, state, job, now_ms, summary_ready, speech_ready);
//   bool cancelled = presence::arm(settings, state, locked, idle, worth);   // true: stop the camera
//   bool due = presence::camera_probe_due(settings, state, steady_now);
#ifndef TOVU_APP_SCHEDULER_PRESENCE_RULES_H_
#define TOVU_APP_SCHEDULER_PRESENCE_RULES_H_

#include <chrono>
#include <cstdint>

#include "app/core/runtime_state.h"
#include "domain/model/jobs/job.h"
#include "domain/model/settings/settings.h"

namespace tovu::app::scheduler::presence {

using Settings = domain::model::settings::Settings;
using Runtime = core::runtime::Runtime;

bool camera_work_eligible(const Settings& settings, const Runtime& runtime, const domain::model::jobs::Job& job,
                          std::int64_t now_ms, bool summary_ready, bool speech_ready);

// Whether camera assist is wanted now (`idle` in seconds, infinite when
// unknown).
bool assist_wanted(const Settings& settings, const Runtime& runtime, bool locked, double idle, bool eligible_job);

// Arms or disarms; a fresh arming makes a check due at once. A disarm
// cancels an automatic check in progress (never a manual one) and answers
// true then: the caller stops every camera activity.
bool arm(const Settings& settings, Runtime& runtime, bool locked, double idle, bool eligible_job);

bool camera_probe_due(const Settings& settings, const Runtime& runtime, std::chrono::steady_clock::time_point now);

}  // namespace tovu::app::scheduler::presence

#endif  // TOVU_APP_SCHEDULER_PRESENCE_RULES_H_
