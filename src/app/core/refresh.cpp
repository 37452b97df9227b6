#include "app/core/refresh.h"

#include <sys/socket.h>

#include <chrono>
#include <string>
#include <utility>

#include "app/core/core.h"
#include "app/host/screen_lock.h"
#include "base/runtime/async_lock.h"
#include "base/uuid.h"
#include "domain/model/clock.h"
#include "domain/model/jobs/source.h"

namespace tovu::app::core::refresh {

namespace {

namespace kinds = domain::model::jobs::source_kind;

// The runtime lock is never held across a storage call, so starts are
// kept apart here: a second start waits, then sees the first one running.
// One core per process.
const ::tovu::runtime::AsyncMutex& start_lock() {
  static const ::tovu::runtime::AsyncMutex lock;
  return lock;
}

}  // namespace

boost::asio::awaitable<Result<void>> check_and_speak(Core& core, const json::Value& session) {
  if (!host::screen_unlocked(session)) co_return fail(std::string(kUnlockComputer));
  auto sources = co_await core.db().sources();
  if (!sources) co_return fail(sources.error());
  const bool notifications = core.settings().lock_anyway()->notifications_enabled;
  auto starting = co_await start_lock().lock();
  if (core.runtime().lock_anyway()->refresh.running) co_return Result<void>{};
  auto id = uuid::generate_v4_hyphenated();
  if (!id) co_return fail(id.error());
  if (auto marked = co_await core.db().set_backlog_pending(); !marked) co_return fail(marked.error());
  {
    auto runtime = core.runtime().lock_anyway();
    core.raise_check_generation();
    runtime->grant_pending = !runtime->muted;
    auto& run = runtime->refresh;
    run.id = std::move(*id);
    run.completed_at.reset();
    run.errors.clear();
    run.results.clear();
    run.pending.clear();
    for (const auto& source : *sources) {
      if (!source.enabled) continue;
      if (source.kind == kinds::sms || source.kind == kinds::mail) {
        run.pending.insert(source.id);
      } else if (source.kind == kinds::webhook) {
        run.results[source.id] = std::string(kWebhookChecked);
      } else if (source.kind == kinds::notification) {
        if (notifications) {
          run.pending.insert(source.id);
        } else {
          run.results[source.id] = std::string(kNotificationsOff);
        }
      }
    }
    run.running = !run.pending.empty();
    if (!run.running) run.completed_at = domain::model::now_ms();
    run.started_at = std::chrono::steady_clock::now();
  }
  {
    auto registry = core.imap_refresh_registry().lock_anyway();
    for (const auto& [key, descriptor] : *registry) ::shutdown(descriptor, SHUT_RDWR);
  }
  core.wake_source_workers();
  core.changed();
  co_return Result<void>{};
}

}  // namespace tovu::app::core::refresh
