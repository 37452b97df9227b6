// The settings actions: mute, a settings save (which waits for the local
// API listener when the patch names "server"), clearing an environment
// override with its undo, and adopting the theme an earlier installation
// kept.
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <string_view>

#include "base/context/context.h"
#include "app/core/core.h"
#include "base/runtime/timer.h"
#include "control/actions/actions.h"
#include "domain/record/message.h"
#include "storage/config/environment.h"
#include "storage/config/overrides.h"
#include "storage/config_file.h"
#include "storage/env_file/store.h"

namespace tovu::control::actions {

namespace {

namespace asio = boost::asio;
using namespace std::chrono_literals;

// Used both for the check and for the list of names in the refusal, so the two stay in step.
constexpr std::array<std::string_view, 3> kThemes = {"dark", "light", "system"};
constexpr auto kListenerPoll = 100ms;
constexpr auto kListenerProbe = 500ms;
constexpr std::string_view kListenerTimeout = "切换等待超时，请重新检测连接状态";

// Atomic, since set_listener_wait may store a new limit while a wait runs. Each wait reads it once
// at its start, so a change counts from the next wait on.
std::atomic<std::chrono::milliseconds::rep> listener_wait_ms{22'000};

// Whether a TCP connection to 127.0.0.1:port is made within the probe limit.
Task<bool> accepts(std::uint16_t port) {
  asio::ip::tcp::socket socket(co_await asio::this_coro::executor);
  const asio::ip::tcp::endpoint endpoint(asio::ip::address_v4::loopback(), port);
  // The lambda refers to the socket and endpoint in this frame, which stays alive because the
  // connection attempt is awaited here.
  auto connect = [&]() -> Task<bool> {
    auto [error] = co_await socket.async_connect(endpoint, asio::as_tuple(asio::use_awaitable));
    co_return !error;
  };
  auto connected = co_await ::tovu::runtime::with_timeout(connect(), kListenerProbe);
  // A probe that ran out of time has no value and counts as not accepting.
  co_return connected.value_or(false);
}

// Waits until the listener runs on the saved address (or is off when the
// saved settings switch it off); the last listener error on a timeout.
Task<Answer> await_listener(Core& core, const domain::model::settings::ServerSettings& saved) {
  // The steady clock keeps the limit unaffected by changes to the system time.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(listener_wait_ms.load());
  for (;;) {
    std::optional<std::pair<std::string, std::uint16_t>> bound;
    std::optional<std::string> error;
    bool running = false;
    {
      // The three values are copied together under one lock, so they belong to the same moment.
      // The lock ends with the block, before the probe or the sleep suspends the coroutine.
      auto runtime = core.runtime().lock_anyway();
      bound = runtime->api_bound;
      error = runtime->api_error;
      running = runtime->api_running;
    }
    if (!bound && !saved.enabled) co_return json::Value(nullptr);
    // The cheap comparisons come first, so a connection is tried only once the state already
    // matches. Until then an old address that is still bound keeps the loop going.
    if (saved.enabled && running && bound && bound->first == saved.host && bound->second == saved.port &&
        co_await accepts(bound->second)) {
      co_return json::Value(nullptr);
    }
    // Tested after the state, so even a limit of zero gives the listener one look.
    if (std::chrono::steady_clock::now() > deadline) {
      co_return failed(std::string(kListenerNotReady) + (error ? *error : std::string(kListenerTimeout)));
    }
    co_await ::tovu::runtime::sleep_for(kListenerPoll);
  }
}

}  // namespace

void set_listener_wait(std::chrono::milliseconds limit) { listener_wait_ms.store(limit.count()); }

Task<Answer> set_muted(Core& core, params::SetMutedParams params) {
  json::Object patch;
  patch["muted"] = params.muted;
  auto saved = co_await core.update_settings(json::Value(std::move(patch)));
  if (!saved) co_return failed(saved.error());
  co_return json::Value(nullptr);
}

Task<Answer> update_settings(Core& core, params::UpdateSettingsParams params) {
  if (auto refused = guard(core)) co_return *refused;
  // Any other value would replace the whole document.
  if (!params.patch.is_object()) co_return refused_params("patch: must be an object");
  // Must be read before the patch is moved into the save.
  const bool wait = params.patch.find("server") != nullptr;
  auto saved = co_await core.update_settings(std::move(params.patch));
  if (!saved) co_return failed(saved.error());
  if (wait) {
    // The save already stands at this point; a failure here reports the listener and takes nothing
    // back.
    if (auto ready = co_await await_listener(core, saved->server); !ready) co_return ready;
  }
  json::Value answer = saved->persisted_value();
  // The calendar address is a secret, so it leaves the answer even though the saved settings may
  // hold it.
  if (auto* object = answer.as_object()) object->erase("calendar_ics_url");
  co_return answer;
}

Task<Answer> adopt_legacy_theme(Core& core, params::AdoptLegacyThemeParams params) {
  if (auto refused = guard(core)) co_return *refused;
  auto configuration = co_await core.configuration_lock().lock();
  // Tested after the lock is obtained, because the service may have begun to stop during the wait
  // for it.
  if (core.shutting_down()) co_return failed("Service is stopping");
  auto expected = context::expected_revision();
  if (!expected) co_return failed("CONFIGURATION_CONFLICT: Read settings before adopting a legacy theme");
  if (std::find(kThemes.begin(), kThemes.end(), params.theme) == kThemes.end()) {
    co_return refused_params("theme: unknown theme `" + params.theme + "`, expected " +
                             domain::record::name_list(kThemes));
  }
  auto adopted = co_await core.db().adopt_legacy_theme(std::move(params.theme), *expected);
  if (!adopted) co_return failed(adopted.error());
  // An empty result is no error: nothing was adopted, so nothing is announced.
  if (!*adopted) co_return json::Value(nullptr);
  auto settings = std::move(**adopted);
  // Overrides from the environment are applied to the stored document first, and then only its
  // theme is copied over, so other running settings stay as they are.
  storage::config::apply_environment(settings);
  core.settings().lock_anyway()->theme = settings.theme;
  core.changed();
  co_return json::Value(nullptr);
}

Task<Answer> clear_environment_override(Core& core, params::ClearEnvironmentOverrideParams params) {
  if (auto refused = guard(core)) co_return *refused;
  auto configuration = co_await core.configuration_lock().lock();
  auto expected = context::expected_revision();
  if (!expected) co_return failed("CONFIGURATION_CONFLICT: Read settings before changing an override");
  auto revision = co_await core.db().settings_revision();
  if (!revision) co_return failed(revision.error());
  // Compared before the file is touched, so a conflict leaves nothing to take back.
  if (*revision != *expected) co_return failed("CONFIGURATION_CONFLICT: Settings changed; reload before saving");
  // Keeps what is needed to restore the file until the outcome of the save is known.
  auto undo = storage::config::clear_file_override(params.variable);
  if (!undo) co_return failed(undo.error());
  // The patch is empty because no field is edited; the save carries the settings on without the
  // override.
  auto saved = co_await core.apply_settings(json::Value::object(), expected);
  if (saved) {
    core.changed();
    co_return json::Value(nullptr);
  }
  // The save failed: the file change is taken back unless some other save
  // has moved the settings on meanwhile.
  auto again = co_await core.db().settings_revision();
  // If the revision moved or cannot be read, the file stays as it is now, because restoring it
  // could undo the basis of another save.
  if (!again || *again != *expected) co_return failed(saved.error());
  auto store = storage::env_file::global();
  if (!store) co_return failed(store.error());
  // When the file is restored, the client gets the error of the save, which is what went wrong
  // first.
  if (auto undone = (*store)->undo(*undo); undone) co_return failed(saved.error());
  // Both the save and the undo failed, so file and settings may disagree; this is marked where
  // configuration files are in use.
  if (const auto& files = core.db().config_files()) files->set_index_diverged();
  co_return failed("Override rollback failed; restart and inspect configuration");
}

}  // namespace tovu::control::actions
