#include "app/local_api.h"

#include <utility>

#include "app/core/core.h"
#include "app/core/playback/job_action.h"

namespace tovu::app::local_api {

integrations::api::Host host(std::shared_ptr<core::Core> core) {
  core::Core* at = core.get();
  integrations::api::Host host;
  host.keep = core;
  host.tasks = &at->runtime_handle();
  host.db = &at->db();
  host.stopping = [at] { return at->shutting_down(); };
  host.changed = [at] { at->changed(); };
  host.server = [at] { return at->settings().lock_anyway()->server; };
  host.listener = [at] {
    auto runtime = at->runtime().lock_anyway();
    return integrations::api::ListenerState{runtime->api_running, runtime->api_bound, runtime->api_error};
  };
  host.set_listener = [at](const integrations::api::ListenerState& state) {
    auto runtime = at->runtime().lock_anyway();
    runtime->api_running = state.running;
    runtime->api_bound = state.bound;
    runtime->api_error = state.error;
  };
  host.health = [at] {
    auto settings = at->settings().lock_anyway();
    auto runtime = at->runtime().lock_anyway();
    integrations::api::HealthReads reads;
    reads.paused = runtime->paused || runtime->playback.status == "paused";
    reads.muted = core::runtime::effectively_muted(*runtime, *settings);
    reads.muted_until = settings->muted_until;
    return reads;
  };
  host.ingest = [at](domain::model::jobs::Source source, domain::model::jobs::Incoming item, std::string kind,
                     std::optional<std::string> key) {
    return at->ingest(std::move(source), std::move(item), std::move(kind), std::move(key));
  };
  host.job_action = [at](std::string job_id, std::string action) {
    return core::playback::job_action(*at, std::move(job_id), std::move(action));
  };
  return host;
}

}  // namespace tovu::app::local_api
