/*
 * Gives up one caption's hold on the runtime its caller has locked; a pause that did not interrupt
 * the caption names it for resuming, unless a job is already named.
 */
#include "app/scheduler/delivery/subtitle.h"

namespace tovu::app::scheduler::delivery::subtitle {

bool release_subtitle_runtime(core::runtime::Runtime& runtime, std::string_view job_id, bool interrupted) {
  if (runtime.caption_job == job_id) runtime.caption_job.reset();
  if (runtime.paused && !interrupted && !runtime.resume_job) runtime.resume_job = std::string(job_id);
  core::runtime::clear_manual_grant_for(runtime, job_id);
  runtime.granted_jobs.erase(std::string(job_id));
  return runtime.paused;
}

}  // namespace tovu::app::scheduler::delivery::subtitle
