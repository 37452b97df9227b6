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
#include <expected>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "app/core/audio_output.h"
#include "app/core/connection_tests.h"
#include "app/core/lock_order.h"
#include "app/core/prefetch_slot.h"
#include "app/core/runtime_state.h"
#include "app/core/settings_hooks.h"
#include "app/core/summary_backoff.h"
#include "app/host/core_options.h"
#include "app/host/native_ui.h"
#include "app/tasks.h"
#include "base/json/value.h"
#include "base/runtime/async_lock.h"
#include "base/runtime/change_signal.h"
#include "base/runtime/limit.h"
#include "base/error.h"
#include "base/sync/guarded.h"
#include "domain/model/settings/settings.h"
#include "integrations/services/speech/credentials.h"
#include "platform/face/verify.h"
#include "platform/native/capabilities.h"
#include "storage/db/database.h"
#include "storage/db/intake.h"

namespace tovu::app::core {

// What a settings change fails with, before the reason, when the caller's
// own values do not read or hold (not the environment's overrides).
inline constexpr std::string_view kSettingsInvalid = "SETTINGS_INVALID: ";

class Core : public std::enable_shared_from_this<Core> {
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
  // The managed environment file the service entry named, if any.
  const std::optional<std::filesystem::path>& env_path() const { return env_path_; }

  bool shutting_down() const { return shutting_down_.load(std::memory_order_acquire); }

  // The runtime state; held only for in-memory steps, never across a wait.
  sync::Guarded<runtime::Runtime>& runtime() { return runtime_; }
  sync::Guarded<domain::model::settings::Settings>& settings() { return settings_; }
  // Held across reading the settings revision and the settings together.
  const ::tovu::runtime::AsyncMutex& configuration_lock() const { return configuration_lock_; }

  // ---- change signals and credentials (core.cpp, core_signals.cpp) ----
  // Wakes the source workers after credentials changed; with `revoke` the
  // check generation moves on and open IMAP sockets are shut down first.
  void credentials_changed(bool revoke);
  const ::tovu::runtime::ChangeSignal& session_wake() const { return session_wake_; }
  const ::tovu::runtime::ChangeSignal& delivery_wake() const { return delivery_wake_; }
  // Wakes the delivery pipeline alone (a caption report).
  void wake_delivery() const { delivery_wake_.notify(); }
  const ::tovu::runtime::ChangeSignal& credentials_revoked() const { return credentials_revoked_; }
  // Wakes every source worker waiting for its next pass.
  void wake_source_workers() const { credentials_revoked_.notify(); }
  ::tovu::runtime::ChangeSignal& activity() { return activity_; }
  std::uint64_t check_generation() const { return check_generation_.load(std::memory_order_acquire); }
  std::uint64_t raise_check_generation() { return check_generation_.fetch_add(1, std::memory_order_acq_rel) + 1; }
  // The counter itself, for the IMAP idle wait that watches it.
  const std::atomic<std::uint64_t>& check_generation_counter() const { return check_generation_; }
  // Connection key -> duplicated socket descriptor of an open IMAP connection.
  sync::Guarded<std::map<std::string, int>>& imap_refresh_registry() { return imap_refresh_registry_; }
  const ::tovu::runtime::Limit& automation_limit() const { return automation_limit_; }
  const ::tovu::runtime::Limit& mail_read_limit() const { return mail_read_limit_; }
  const ::tovu::runtime::Limit& summary_limit() const { return summary_limit_; }
  SummaryBackoff& summary_backoff() { return summary_backoff_; }
  const ::tovu::runtime::Limit& fourth_limit() const { return fourth_limit_; }
  const ::tovu::runtime::AsyncMutex& history_action_lock() const { return history_action_lock_; }
  const ::tovu::runtime::AsyncMutex& source_change_lock() const { return source_change_lock_; }
  AudioOutput& audio() const { return *audio_; }
  std::shared_ptr<AudioOutput> audio_shared() const { return audio_; }
  // Gives the core the audio output of spoken delivery (at start-up, before
  // the core is shared).
  void set_audio(std::shared_ptr<AudioOutput> audio);

  // The slot's secret: the launch environment first, .env second; blank is none.
  Result<std::optional<std::string>> read_managed_secret(std::string_view slot) const;
  // The same for speech; MiniMax reads the key bound to its base URL's origin.
  Result<std::optional<std::string>> read_speech_secret(const domain::model::settings::Settings& settings,
                                                        std::string_view slot) const;
  // The origin a provider key of that kind is entered for, from the settings in force.
  std::optional<std::string> credential_origin(std::string_view kind);
  // The key, settings and account fingerprint of the active speech
  // provider, read under configuration_lock from the settings in force.
  boost::asio::awaitable<std::expected<integrations::services::speech::provider::ResolvedSpeech,
                                       integrations::services::speech::provider::SpeechError>>
  speech_credentials();
  // The fingerprint of the active speech account (also when incomplete).
  boost::asio::awaitable<std::string> speech_account_fingerprint();
  // read_speech_secret in the form the speech providers take.
  integrations::services::speech::SpeechSecretReader speech_reader() const;

  // ---- spoken delivery ----
  // The presence snapshot and the caption panel (given at start, headless
  // without).
  host::NativeUi& native() const { return *native_; }
  // The next parts being synthesised ahead, by "{job id}:{part key}".
  PrefetchTable& prefetches() { return prefetches_; }

  // ---- mute (core_mute.cpp) ----
  // Records a mute request; true mutes the audio output at once.
  void request_mute(bool muted);
  // Brings a pending mute request into the runtime and signals a change.
  void sync_mute_state();
  bool mute_requested() { return *mute_request_.lock_anyway(); }

  // ---- intake (intake.cpp) ----
  boost::asio::awaitable<Result<storage::db::jobs_store::IngestResult>> ingest(
      domain::model::jobs::Source source, domain::model::jobs::Incoming item, std::string kind,
      std::optional<std::string> idempotency_key, bool completes_operation = false);
  // `completes_operation`: the item is the calling request's whole effect, its
  // operation is recorded "succeeded" with the stored item (jobs_store::Ingest).
  boost::asio::awaitable<Result<storage::db::jobs_store::IngestResult>> submit_speech(
      std::string text, bool completes_operation = false);
  // The end of one source's check in a check-and-speak run.
  void finish_activity(std::string message, std::string source_id, std::uint64_t generation, bool failed);
  boost::asio::awaitable<void> record_automation_intent(std::optional<std::string> source_id,
                                                        json::Value payload, std::string event_name);

  // ---- settings (settings_update.cpp, settings_apply.cpp) ----
  // A client's settings change, checked against the stored revision when
  // the control request in progress carries an expected revision; answers
  // the settings now in force. A patch whose own values do not read or
  // hold fails with kSettingsInvalid before the reason.
  boost::asio::awaitable<Result<domain::model::settings::Settings>> update_settings(json::Value patch);
  // Mutes for `minutes` (at least one) through a settings save.
  boost::asio::awaitable<Result<domain::model::settings::Settings>> mute_for_minutes(std::int64_t minutes);
  // Filters, merges, validates and saves the patch, then applies its
  // effects. The caller holds configuration_lock.
  boost::asio::awaitable<Result<domain::model::settings::Settings>> apply_settings(
      json::Value patch, std::optional<std::uint64_t> expected_revision);
  // The effects of a save outside the core (set before the core is shared).
  void set_settings_hooks(SettingsHooks hooks) { settings_hooks_ = std::move(hooks); }
  const SettingsHooks& settings_hooks() const { return settings_hooks_; }
  // ---- connection tests (connection_tests.cpp) ----
  // The test of `kind` ("summary", "summary_fallback", "tts_openai",
  // "minimax", "minimax_cn", "minimax_global", "minimax_original", "mail"
  // with the source's ID, or "voice_preview_<target>" with the preview's
  // ID): the success text, or the failure text as the error.
  boost::asio::awaitable<Result<std::string>> test_connection(std::string kind,
                                                              std::optional<std::string> source_id);
  void set_connection_clients(connection_tests::Clients clients) { connection_clients_ = std::move(clients); }

  // Wakes the calendar worker after its settings changed.
  const ::tovu::runtime::ChangeSignal& calendar_wake() const { return calendar_wake_; }

  // ---- playback actions (playback/) ----
  // Gives the core its native layer (at start-up, before the core is shared).
  void set_native(std::shared_ptr<host::NativeUi> ui) {
    if (ui) native_ = std::move(ui);
  }
  // Orders the player actions: held across one action's audio call and its
  // runtime step, never across a storage call. Taken before the runtime lock.
  const ::tovu::runtime::AsyncMutex& playback_lock() const { return playback_lock_; }

  // ---- presence (presence_action.cpp) ----
  // One camera check of the owner ("verify", "enroll", "enroll_add"), asked
  // for by a client or, `automatic`, by the presence worker, and what its
  // answer makes of presence: the outcome with "applied", or the error.
  boost::asio::awaitable<Result<json::Value>> presence_action(std::string action, bool automatic);
  // The blocking face work of one check (the face module's unit unless
  // set; set before the core is shared, or while no check runs).
  using VerificationUnit = std::function<Result<platform::face::Outcome>(
      const std::string& action, const std::shared_ptr<std::atomic<bool>>& keep_going)>;
  void set_verification_unit(VerificationUnit unit) { verification_unit_ = std::move(unit); }
  // The program that opens a system settings pane (set before the core is
  // shared; tests give a recording one).
  const std::filesystem::path& settings_program() const { return settings_program_; }
  void set_settings_program(std::filesystem::path program) { settings_program_ = std::move(program); }

 private:
  Core(storage::db::Database db, ::tovu::runtime::Runtime& runtime_handle,
       domain::model::settings::Settings settings, host::CoreOptions options);

  storage::db::Database db_;
  ::tovu::runtime::Runtime* runtime_handle_;
  tasks::BackgroundTasks tasks_;
  sync::Guarded<domain::model::settings::Settings> settings_;
  sync::Guarded<runtime::Runtime> runtime_{lock_order::kRuntime};
  std::shared_ptr<host::SessionHost> host_;
  std::filesystem::path data_dir_;
  std::filesystem::path log_dir_;
  std::filesystem::path resources_dir_;
  std::optional<std::filesystem::path> env_path_;
  std::atomic<bool> shutting_down_{false};
  ::tovu::runtime::AsyncMutex configuration_lock_{lock_order::kConfiguration};

  // Lock order, outermost first (ranked in app/core/lock_order.h and
  // checked in debug builds):
  //   configuration_lock_ -> settings_ -> runtime_ -> mute_request_
  // history_action_lock_, source_change_lock_ and the voice-preview lock are
  // taken on their own and never while runtime_ is held. settings_,
  // runtime_, mute_request_ and imap_refresh_registry_ are blocking locks
  // (sync::Guarded) held for in-memory steps only, never across a co_await,
  // so an asynchronous lock can never be awaited inside them. The history
  // guard (history::require_unlocked) takes runtime_ itself: code that
  // needs both the guard and the runtime (cancel_source_jobs and its
  // callers) runs the guard first, and a function that is given a held
  // runtime guard takes no guard of its own.
  ::tovu::runtime::AsyncMutex history_action_lock_{lock_order::kHistoryAction};
  ::tovu::runtime::AsyncMutex source_change_lock_{lock_order::kSourceChange};
  sync::Guarded<bool> mute_request_{lock_order::kMuteRequest, false};
  sync::Guarded<std::map<std::string, int>> imap_refresh_registry_{lock_order::kImapRefreshRegistry};
  std::shared_ptr<AudioOutput> audio_ = std::make_shared<SilentOutput>();
  std::atomic<std::uint64_t> check_generation_{0};
  mutable ::tovu::runtime::ChangeSignal session_wake_;     // one merged wake-up for the session task
  mutable ::tovu::runtime::ChangeSignal delivery_wake_;    // one merged wake-up for the delivery worker
  mutable ::tovu::runtime::ChangeSignal credentials_revoked_;  // wakes the source workers waiting now
  mutable ::tovu::runtime::ChangeSignal activity_;         // input activity, for the presence worker
  ::tovu::runtime::Limit automation_limit_{2};
  ::tovu::runtime::Limit mail_read_limit_{1};
  ::tovu::runtime::Limit summary_limit_{2};
  SummaryBackoff summary_backoff_;
  ::tovu::runtime::Limit fourth_limit_{1};
  mutable ::tovu::runtime::ChangeSignal calendar_wake_;
  SettingsHooks settings_hooks_;
  connection_tests::Clients connection_clients_;
  // Spoken delivery.
  std::shared_ptr<host::NativeUi> native_ = std::make_shared<host::HeadlessUi>();
  PrefetchTable prefetches_;
  ::tovu::runtime::AsyncMutex playback_lock_{lock_order::kPlayback};
  VerificationUnit verification_unit_;
  std::filesystem::path settings_program_{std::string(platform::native::kSettingsProgram)};
};

// Which MiniMax slot the configured MiniMax service belongs to.
std::string_view minimax_credential_slot(const domain::model::speech::SpeechSettings& speech);

}  // namespace tovu::app::core

#endif  // TOVU_APP_CORE_CORE_H_
