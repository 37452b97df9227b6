// The service's central object: one per service process, built by
// Core::start from the entry's options and shared by reference count. It
// owns the database handle (with the configuration files attached), the
// settings in force, the runtime state and the set of background tasks.
//
//   auto core = co_await app::core::Core::start(std::move(options));
//   ...
//   co_await (*core)->stop();   // never fails; tasks are cancelled, not awaited
#ifndef TOVU_APP_CORE_CORE_H_
#define TOVU_APP_CORE_CORE_H_

#include <boost/asio/awaitable.hpp>

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>

#include "app/core/runtime_state.h"
#include "app/host/core_options.h"
#include "app/tasks.h"
#include "base/runtime/async_lock.h"
#include "base/error.h"
#include "base/sync/guarded.h"
#include "domain/model/settings/settings.h"
#include "storage/db/database.h"

namespace tovu::app::core {

class Core {
 public:
  // Checks the options and the installation receipt, opens the database
  // (schema and upgrades applied), sets up the replay fence when a receipt
  // exists, opens the configuration files and attaches them to the
  // database, settles the work a previous run left unfinished and loads the
  // settings. Runs on the task runtime; the core's tasks go to that runtime.
  static boost::asio::awaitable<Result<std::shared_ptr<Core>>> start(host::CoreOptions options);

  Core(const Core&) = delete;
  Core& operator=(const Core&) = delete;

  // Refuses new work, stops the background tasks (without waiting for
  // them), marks the runtime state stopping, muted and locked, and tells the
  // host. A second call changes nothing more.
  boost::asio::awaitable<void> stop();

  // Stored data or settings changed: clients reload the workspace.
  void changed() const;
  // The runtime state changed: clients reload it.
  void runtime_changed() const;

  const storage::db::Database& db() const { return db_; }
  ::tovu::runtime::Runtime& runtime_handle() const { return *runtime_handle_; }
  const tasks::BackgroundTasks& tasks() const { return tasks_; }
  const std::shared_ptr<host::SessionHost>& host() const { return host_; }
  const std::filesystem::path& data_dir() const { return data_dir_; }
  const std::filesystem::path& log_dir() const { return log_dir_; }
  const std::filesystem::path& resources_dir() const { return resources_dir_; }

  bool shutting_down() const { return shutting_down_.load(std::memory_order_acquire); }

  // The runtime state; held only for in-memory steps, never across a wait.
  sync::Guarded<runtime::Runtime>& runtime() { return runtime_; }
  sync::Guarded<domain::model::settings::Settings>& settings() { return settings_; }
  // Held across reading the settings revision and the settings together.
  const ::tovu::runtime::AsyncMutex& configuration_lock() const { return configuration_lock_; }

 private:
  Core(storage::db::Database db, ::tovu::runtime::Runtime& runtime_handle,
       domain::model::settings::Settings settings, host::CoreOptions options);

  storage::db::Database db_;
  ::tovu::runtime::Runtime* runtime_handle_;
  tasks::BackgroundTasks tasks_;
  sync::Guarded<domain::model::settings::Settings> settings_;
  sync::Guarded<runtime::Runtime> runtime_;
  std::shared_ptr<host::SessionHost> host_;
  std::filesystem::path data_dir_;
  std::filesystem::path log_dir_;
  std::filesystem::path resources_dir_;
  std::optional<std::filesystem::path> env_path_;
  std::atomic<bool> shutting_down_{false};
  ::tovu::runtime::AsyncMutex configuration_lock_;
};

}  // namespace tovu::app::core

#endif  // TOVU_APP_CORE_CORE_H_
