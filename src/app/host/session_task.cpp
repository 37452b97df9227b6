/*
 * Starts the desktop shell and keeps the status item in step with the settings, the runtime state
 * and the message counts. session_task first queues start_native_ui on the main thread, then
 * loops: it computes a state, queues it for apply_tray_update and sleeps until a wake-up or the
 * refresh interval. Main-thread code does not write the runtime state itself but spawns short
 * report coroutines on the core's runtime, which take its lock. Because dispatch keeps its order,
 * the start runs before the first update.
 */
#include "app/host/session_task.h"

#include <chrono>
#include <utility>

#include "app/core/core.h"
#include "app/core/gates.h"
#include "app/host/native_actions.h"
#include "app/host/session_host.h"
#include "app/shortcuts/shortcuts.h"
#include "base/log.h"
#include "base/runtime/timer.h"
#include "domain/model/clock.h"

namespace tovu::app::host {
namespace {

// Longest wait between two rounds; it lets a state that depends on the clock, such as a
// muted_until that has passed, show without a wake-up.
constexpr auto kRefresh = std::chrono::seconds(1);

// A gesture of the status item or a shortcut, forwarded while the host lives.
void forward(const std::weak_ptr<SessionHost>& weak, int code) {
  if (auto host = weak.lock()) host->dispatch_native_action(code);
}

// The item a watcher took late clears the start-up failure.
boost::asio::awaitable<void> report_tray_shown(std::shared_ptr<core::Core> core) {
  // The guard is a temporary that ends with this statement, so the lock is free before the change
  // is announced.
  core->runtime().lock_anyway()->host_errors.erase("tray");
  core->runtime_changed();
  co_return;
}

void tray_shown(const std::weak_ptr<SessionHost>& weak) {
  auto host = weak.lock();
  if (!host) return;
  // Set before the erase is spawned. report_native_ui tests this flag under the runtime lock, so
  // it either sees true and records no tray error, or records one that the erase then removes.
  host->set_tray_ready(true);
  if (auto core = host->attached_core()) core->runtime_handle().spawn(report_tray_shown(core), "native-ui-report");
}

}  // namespace

platform::tray::TrayState tray_state(const domain::model::settings::Settings& settings,
                                     const core::runtime::Runtime& runtime,
                                     const storage::db::queries::MessageCounts& counts, std::int64_t now_ms) {
  platform::tray::StatusFacts facts;
  // The end is exclusive: with muted_until at 5000, the mute holds at 4999 and is over at 5000.
  facts.temporarily_muted = settings.muted_until && *settings.muted_until > now_ms;
  facts.muted = runtime.muted || settings.muted || facts.temporarily_muted;
  facts.playing = runtime.playback.job_id.has_value();
  facts.paused = runtime.paused || runtime.playback.status == "paused";
  facts.hold = core::gates::hold_reason(settings, runtime, false);
  facts.open = counts.pending;
  // With agent_pending at 3 the item gets 3 only while the presence is not locked and the history
  // is unlocked for the local shortcut, else 0. The open count has no such gate.
  facts.review =
      !runtime.presence.locked && runtime.history.is_unlocked_for_local_shortcut() ? counts.agent_pending : 0;
  return platform::tray::TrayState{.language = settings.output_language,
                                   .status = platform::tray::status_text(settings.output_language, facts),
                                   .open = facts.open,
                                   .review = facts.review,
                                   .playing = facts.playing,
                                   .paused = facts.paused,
                                   .muted = facts.muted};
}

boost::asio::awaitable<void> session_task(std::shared_ptr<core::Core> core, std::shared_ptr<SessionHost> host) {
  const auto first = *core->settings().lock_anyway();
  std::weak_ptr<SessionHost> weak = host;
  (void)host->dispatch([language = first.output_language, shortcuts = first.shortcuts, weak, host]() mutable {
    start_native_ui(std::move(language), std::move(shortcuts), std::move(weak), std::move(host));
  });
  while (!core->shutting_down()) {
    // Read before the state below: a change that lands during the reads moves the version past
    // this one, so the wait returns at once instead of missing it.
    const std::uint64_t seen = core->session_wake().version();
    const auto settings = *core->settings().lock_anyway();
    auto counts = co_await core->db().message_counts();
    // A failed count query falls back to default counts, so the round still refreshes the other
    // facts.
    const storage::db::queries::MessageCounts read = counts ? *counts : storage::db::queries::MessageCounts{};
    platform::tray::TrayState state;
    {
      // Taken after the database await and released before the dispatch, so the lock is never held
      // across a suspension.
      auto runtime = core->runtime().lock_anyway();
      state = tray_state(settings, *runtime, read, domain::model::now_ms());
    }
    (void)host->dispatch([state = std::move(state), host]() { apply_tray_update(state, *host); });
    (void)co_await runtime::with_timeout(core->session_wake().wait_changed(seen), kRefresh);
  }
}

void start_native_ui(std::string language, domain::model::settings::ShortcutSettings shortcuts,
                     std::weak_ptr<SessionHost> weak, std::shared_ptr<SessionHost> host) {
  std::optional<std::string> tray_error;
  // Both callbacks hold the host weakly, so the status item does not keep it alive and a late
  // gesture does nothing.
  auto created = platform::tray::create(
      language, !host->spec().installed, [weak](int code) { forward(weak, code); }, [weak] { tray_shown(weak); });
  if (!created) tray_error = created.error().message;
  host->set_tray_ready(created.has_value());

  std::optional<std::string> shortcut_error;
  auto started = shortcuts::start([weak](std::size_t index) {
    if (index < kShortcutActions.size()) forward(weak, kShortcutActions[index]);
  });
  // Start, validate and apply run in turn; the first failure ends the chain and its message is the
  // one reported. A tray failure above does not stop the shortcuts.
  if (!started) {
    shortcut_error = started.error().message;
  } else if (auto bindings = shortcuts::validate(shortcuts); !bindings) {
    shortcut_error = bindings.error().message;
  } else if (auto applied = shortcuts::apply(*bindings); !applied) {
    shortcut_error = applied.error().message;
  }
  host->set_shortcuts_ready(!shortcut_error);

  auto core = host->attached_core();
  if (!core) return;
  core->runtime_handle().spawn(report_native_ui(std::move(tray_error), std::move(shortcut_error), core),
                               "native-ui-report");
}

boost::asio::awaitable<void> report_native_ui(std::optional<std::string> tray_error,
                                              std::optional<std::string> shortcut_error,
                                              std::shared_ptr<core::Core> core) {
  {
    auto state = core->runtime().lock_anyway();
    // A watcher that took the item meanwhile has already made it ready.
    const bool shown = core->host() && core->host()->tray_ready();
    // The tray's own message only decides whether there is an error; the fixed text is stored. For
    // shortcuts the detailed message is kept too, in shortcut_error.
    if (tray_error && !shown) state->host_errors["tray"] = std::string(kTrayUnavailable);
    if (shortcut_error) {
      state->shortcut_error = std::move(*shortcut_error);
      state->host_errors["shortcuts"] = std::string(kShortcutsUnavailable);
    }
  }
  core->runtime_changed();
  co_return;
}

void apply_tray_update(const platform::tray::TrayState& state, SessionHost& host) {
  // Without an item the state is dropped, which loses nothing lasting: each round of session_task
  // queues a complete new one.
  if (!host.tray_ready()) return;
  if (auto updated = platform::tray::update(state); !updated) log::warn("TRAY_UPDATE_FAILED; detail=redacted");
}

}  // namespace tovu::app::host
