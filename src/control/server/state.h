// The control server's shared record: what the accept loop, every
// connection task and every request task read. Made once by the service
// start-up after the core has started; never replaced. Only the limits,
// the task set, the preview lock and the leases inside it change, each
// through its own operations.
#ifndef TOVU_CONTROL_SERVER_STATE_H_
#define TOVU_CONTROL_SERVER_STATE_H_

#include <memory>
#include <optional>
#include <string>

#include "base/runtime/async_lock.h"
#include "app/shutdown.h"
#include "base/runtime/change_signal.h"
#include "base/runtime/limit.h"
#include "app/tasks.h"

namespace tovu::app::core {
class Core;
}  // namespace tovu::app::core
namespace tovu::app::events {
class Events;
}  // namespace tovu::app::events
namespace tovu::control::leases {
class Leases;
}  // namespace tovu::control::leases

namespace tovu::control::server {

inline constexpr std::size_t kOrdinaryPermits = 64;
inline constexpr std::size_t kPriorityPermits = 16;
inline constexpr std::size_t kPreviewPermits = 1;

struct ServerState {
  std::string owner_token;  // the content of control/owner.token
  std::shared_ptr<app::core::Core> core;
  std::shared_ptr<app::events::Events> events;
  // The sending side of the shutdown signal: raised once the reply to
  // "service.stop" was written (or could not be); the run task watches it.
  std::optional<app::ShutdownSender> shutdown;
  std::shared_ptr<leases::Leases> leases;
  runtime::Limit ordinary{kOrdinaryPermits};
  runtime::Limit priority{kPriorityPermits};
  runtime::Limit preview{kPreviewPermits};
  // Every request task is spawned into it, so that the shutdown can stop
  // and drain them.
  std::optional<app::tasks::BackgroundTasks> request_tasks;
  // Serializes the three camera preview actions of all connections.
  runtime::AsyncMutex preview_lock;
  bool workers_enabled = true;
};

}  // namespace tovu::control::server

#endif  // TOVU_CONTROL_SERVER_STATE_H_
