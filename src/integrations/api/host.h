// What the local API needs of the service's core, handed in by the
// application layer (app/local_api.h builds it from the core): the
// database, the task runtime, the stop flag, the change notification, the
// server settings in force, the listener fields of the runtime state, the
// health reads, the intake and the job actions. Copies share the core.
#ifndef TOVU_INTEGRATIONS_API_HOST_H_
#define TOVU_INTEGRATIONS_API_HOST_H_

#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "base/error.h"
#include "base/runtime/runtime.h"
#include "domain/model/jobs/incoming.h"
#include "domain/model/jobs/source.h"
#include "domain/model/settings/server.h"
#include "storage/db/database.h"
#include "storage/db/intake.h"

namespace tovu::integrations::api {

// The listener's fields of the runtime state.
struct ListenerState {
  bool running = false;
  std::optional<std::pair<std::string, std::uint16_t>> bound;  // host, port
  std::optional<std::string> error;
  bool operator==(const ListenerState&) const = default;
};

// What the health answer reads, under the settings lock and then the
// runtime lock.
struct HealthReads {
  bool paused = false;  // the pause flag, or the player is paused
  bool muted = false;   // runtime mute, configured mute or a timed mute still running
  std::optional<std::int64_t> muted_until;
};

using Ingest = std::function<boost::asio::awaitable<Result<storage::db::jobs_store::IngestResult>>(
    domain::model::jobs::Source source, domain::model::jobs::Incoming item, std::string kind,
    std::optional<std::string> idempotency_key)>;
using JobAction =
    std::function<boost::asio::awaitable<Result<void>>(std::string job_id, std::string action)>;

struct Host {
  std::shared_ptr<const void> keep;  // keeps the core alive as long as a copy exists
  runtime::Runtime* tasks = nullptr;
  const storage::db::Database* db = nullptr;
  std::function<bool()> stopping;
  std::function<void()> changed;
  std::function<domain::model::settings::ServerSettings()> server;
  std::function<ListenerState()> listener;
  std::function<void(const ListenerState&)> set_listener;
  std::function<HealthReads()> health;
  Ingest ingest;
  JobAction job_action;
};

}  // namespace tovu::integrations::api

#endif  // TOVU_INTEGRATIONS_API_HOST_H_
