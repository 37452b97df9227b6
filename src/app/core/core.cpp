#include "app/core/core.h"

#include <sys/socket.h>

#include <string>
#include <utility>

#include "app/host/session_host.h"
#include "platform/native/language.h"
#include "platform/native/session_state.h"
#include "storage/config_file.h"
#include "storage/env_file/store.h"
#include "storage/config/environment.h"
#include "platform/face/identity.h"
#include "storage/recovery/recovery.h"

namespace tovu::app::core {

namespace db = storage::db;

// The steps of the start that other files hold (startup.cpp).
boost::asio::awaitable<Result<void>> migrate_legacy_credentials(const db::Database& database);
boost::asio::awaitable<Result<void>> recover_rest(const db::Database& database);
boost::asio::awaitable<Result<void>> prepare_settings(const db::Database& database,
                                                      domain::model::settings::Settings& settings);
boost::asio::awaitable<Result<void>> finish_start(std::shared_ptr<Core> core);

Core::Core(db::Database db, ::tovu::runtime::Runtime& runtime_handle,
           domain::model::settings::Settings settings, host::CoreOptions options)
    : db_(std::move(db)),
      runtime_handle_(&runtime_handle),
      tasks_(runtime_handle),
      settings_(lock_order::kSettings, std::move(settings)),
      host_(std::move(options.host)),
      data_dir_(std::move(options.data_dir)),
      log_dir_(std::move(options.log_dir)),
      resources_dir_(std::move(options.resources_dir)),
      env_path_(std::move(options.env_path)) {
  if (options.audio) audio_ = std::move(options.audio);
  if (options.native) native_ = std::move(options.native);
}

boost::asio::awaitable<Result<std::shared_ptr<Core>>> Core::start(host::CoreOptions options) {
  if (auto valid = options.validate(); !valid) co_return fail(valid.error());
  ::tovu::runtime::Runtime* runtime_handle = ::tovu::runtime::Runtime::current();
  if (runtime_handle == nullptr) co_return fail("Core start requires the task runtime");
  const std::filesystem::path data_dir = options.data_dir;

  // The installation gate: a receipt, when there is one, must be complete
  // and name this database.
  auto receipt = storage::recovery::receipt(data_dir);
  if (!receipt) co_return fail(receipt.error());
  if (*receipt) {
    auto validated = storage::recovery::validate(data_dir);
    if (!validated) co_return fail(validated.error());
  }

  auto open = [data_dir] { return db::Database::open_profile(data_dir, platform::native::prefers_chinese); };
  Result<db::Database> opened = co_await runtime_handle->spawn_blocking(std::move(open));
  if (!opened) co_return fail(opened.error());
  db::Database database = std::move(*opened);

  auto receipt_again = storage::recovery::receipt(data_dir);
  if (!receipt_again) co_return fail(receipt_again.error());
  if (*receipt_again) {
    if (auto fenced = co_await database.start_fence(data_dir); !fenced) co_return fail(fenced.error());
  }

  auto env = storage::env_file::global();
  if (!env) co_return fail(env.error());

  if (auto opened_files = co_await database.open_configuration(data_dir, *env); !opened_files) {
    co_return fail(opened_files.error());
  }

  if (options.legacy_credential_migration) {
    if (auto migrated = co_await migrate_legacy_credentials(database); !migrated) co_return fail(migrated.error());
  }
  if (auto refreshed = co_await database.refresh(); !refreshed) co_return fail(refreshed.error());

  // What the previous run left in the middle of work.
  if (auto settled = co_await database.recover_interrupted_work(); !settled) co_return fail(settled.error());
  if (auto settled = co_await database.recover_automation_runs(); !settled) co_return fail(settled.error());
  if (auto settled = co_await recover_rest(database); !settled) co_return fail(settled.error());

  auto settings = co_await database.load_settings();
  if (!settings) co_return fail(settings.error());
  if (auto checked = storage::config::validate_environment(); !checked) co_return fail(checked.error());
  if (auto prepared = co_await prepare_settings(database, *settings); !prepared) co_return fail(prepared.error());
  {
    auto reloaded = co_await database.load_settings();
    if (!reloaded) co_return fail(reloaded.error());
    if (auto reconciled = co_await database.refresh_settings_fingerprint(std::move(*reloaded)); !reconciled) {
      co_return fail(reconciled.error());
    }
  }
  if (auto refreshed = co_await database.refresh(); !refreshed) co_return fail(refreshed.error());
  const bool muted = settings->muted;
  platform::native::set_ui_language(settings->output_language);
  const auto profile = platform::face::identity_profile_status();

  std::shared_ptr<Core> core(new Core(std::move(database), *runtime_handle, std::move(*settings),
                                      std::move(options)));
  {
    auto state = core->runtime_.lock_anyway();
    state->muted = muted;
    if (profile) {
      state->presence.identity_samples = *profile;
      state->presence.enrolled = *profile > 0;
    } else {
      state->presence.identity_storage_error = profile.error().message;
    }
  }
  *core->mute_request_.lock_anyway() = muted;
  if (muted) core->audio_->set_muted(true);
  auto history_hash = co_await core->db_.meta_value(std::string(db::kHistoryPasswordHashKey));
  if (!history_hash) co_return fail(history_hash.error());
  core->runtime_.lock_anyway()->history = history::HistoryLock(std::move(*history_hash));
  if (auto finished = co_await finish_start(core); !finished) co_return fail(finished.error());
  co_return core;
}

boost::asio::awaitable<void> Core::stop() {
  shutting_down_.store(true, std::memory_order_release);
  audio_->set_muted(true);
  audio_->stop_now();
  tasks_.stop();
  {
    auto state = runtime_.lock_anyway();
    state->stopping = true;
    state->muted = true;
    state->presence.locked = true;
    state->presence.state = "stopping";
    state->presence.reason = "后台正在停止";
    state->presence.identity_valid = false;
    state->presence.identity_expires_at.reset();
    state->history.lock();
    ++state->revision;
    runtime::invalidate(*state, "stopping", "后台正在停止");
    if (auto flag = std::exchange(state->camera_cancel, nullptr)) flag->store(false, std::memory_order_release);
    ++state->camera_generation;
    state->camera_wanted = false;
  }
  {
    auto registry = imap_refresh_registry_.lock_anyway();
    for (const auto& [key, descriptor] : *registry) ::shutdown(descriptor, SHUT_RDWR);
  }
  platform::native::set_sms_code_alerts_allowed(false);
  session_wake_.notify();
  delivery_wake_.notify();
  if (host_) host_->changed();
  co_return;
}

void Core::changed() const {
  session_wake_.notify();
  delivery_wake_.notify();
  if (host_) host_->changed();
}

void Core::runtime_changed() const {
  session_wake_.notify();
  delivery_wake_.notify();
  if (host_) host_->runtime_changed();
}

}  // namespace tovu::app::core
