// The core as the local HTTP API sees it (integrations/api/host.h): its
// database and task runtime, the stop flag, the change notification, the
// server settings in force, the listener fields of the runtime state, the
// health reads, the intake and the job actions.
//
//   runtime.spawn(integrations::api::serve(app::local_api::host(core)), "local-api");
#ifndef TOVU_APP_LOCAL_API_H_
#define TOVU_APP_LOCAL_API_H_

#include <memory>

#include "integrations/api/host.h"

namespace tovu::app::core {
class Core;
}  // namespace tovu::app::core

namespace tovu::app::local_api {

integrations::api::Host host(std::shared_ptr<core::Core> core);

}  // namespace tovu::app::local_api

#endif  // TOVU_APP_LOCAL_API_H_
