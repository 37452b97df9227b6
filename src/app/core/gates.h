// The delivery gates: whether a job may be spoken, captioned or summarised
// ahead of the held backlog now, and the reason shown when not. Pure
// functions of the settings, the runtime state (read under its lock by the
// caller), the job, its source and the moment; an absent reason lets the
// job go.
//
//   auto held = gates::gate_for_source(settings, *runtime, job, source);
//   if (held) wait_with(*held);
#ifndef TOVU_APP_CORE_GATES_H_
#define TOVU_APP_CORE_GATES_H_

#include <cstdint>
#include <optional>
#include <string>

#include "app/core/runtime_state.h"
#include "base/time/civil_text.h"
#include "domain/model/jobs/job.h"
#include "domain/model/jobs/source.h"
#include "domain/model/settings/settings.h"

namespace tovu::app::core::gates {

// The wall clock in ms and the local time of day the quiet hours read.
struct Moment {
  std::int64_t now_ms = 0;
  timefmt::TimeOfDay local;
  static Moment current();
};

using Settings = domain::model::settings::Settings;
using Runtime = runtime::Runtime;
using Job = domain::model::jobs::Job;
using Source = domain::model::jobs::Source;
using Reason = std::optional<std::string>;

bool audio_muted(const Settings& settings, const Runtime& runtime, const Moment& moment = Moment::current());
Reason hold_reason(const Settings& settings, const Runtime& runtime, bool skip_quiet_hours,
                   const Moment& moment = Moment::current());
Reason headphones_reason(const Settings& settings, const Runtime& runtime);
Reason gate_for_source(const Settings& settings, const Runtime& runtime, const Job& job, const Source& source,
                       const Moment& moment = Moment::current());
Reason caption_block_reason(const Settings& settings, const Runtime& runtime, const Job& job,
                            const Moment& moment = Moment::current());
Reason subtitle_fallback_notice(const Settings& settings, const Runtime& runtime, bool quota_exhausted,
                                const Moment& moment = Moment::current());
bool job_bypasses_backlog(const Settings& settings, const Runtime& runtime, const Job& job, const Source& source,
                          bool consider_fallback, const Moment& moment = Moment::current());
bool summary_bypasses_backlog(const Settings& settings, const Runtime& runtime, const Job& job,
                              const Source& source, bool consider_fallback,
                              const Moment& moment = Moment::current());

}  // namespace tovu::app::core::gates

#endif  // TOVU_APP_CORE_GATES_H_
