/*
 * Turns a report about a caption into work on its job. The callback vets the report, trades the
 * caption id for a job id, wakes delivery and spawns caption_action, which routes the action text
 * to the time picker, a reminder or act_on_job. The host is stored weakly, so a report that
 * arrives after it is gone ends early. The runtime is touched under its lock in short scopes that
 * close before anything is awaited.
 */
#include "app/host/caption_action.h"

#include <optional>
#include <utility>

#include "TovuNative/caption.h"
#include "TovuNative/session.h"
#include "app/core/core.h"
#include "app/core/playback/caption_time.h"
#include "app/core/playback/job_action.h"
#include "app/core/playback/player.h"
#include "app/core/playback/reminders.h"
#include "app/host/session_host.h"
#include "base/log.h"
#include "base/text/utf8.h"
#include "base/uuid.h"
#include "domain/model/clock.h"
#include "platform/native/captions.h"
#include "storage/db/briefing_delivery.h"
#include "storage/db/connection.h"

namespace tovu::app::host {

namespace {

namespace asio = boost::asio;

constexpr std::string_view kRemindPrefix = "remind:";

// The host the callback reaches; main thread only.
std::weak_ptr<SessionHost>& callback_host() {
  // Allocated once and not deleted, so no static destructor can remove it while a late callback
  // still reads it.
  static auto* host = new std::weak_ptr<SessionHost>();  // read by the callback up to the end
  return *host;
}

// "remind:" and a decimal integer with at most one sign, within i64.
std::optional<std::int64_t> remind_moment(std::string_view action) {
  if (!action.starts_with(kRemindPrefix)) return std::nullopt;
  auto moment = core::playback::chosen_time(action.substr(kRemindPrefix.size()));
  // "remind:" with unusable text gives nullopt just as "skip" does, so the caller goes on to
  // act_on_job, where neither branch nor reminder follows from it.
  if (!moment) return std::nullopt;
  return *moment;
}

bool session_locked(core::Core& core) {
  if (core.host()) return core.host()->session_locked();
  return tovu_user_session_blocked() != 0;
}

asio::awaitable<void> ask_for_time(core::Core& core, const std::string& job_id) {
  // A fresh id for each request lets two requests for the same job be told apart.
  auto request = uuid::generate_v4_hyphenated();
  if (!request) co_return;
  {
    // The request is stored and the lock released before changed() announces it, so whoever reacts
    // can take the lock and find it.
    auto runtime = core.runtime().lock_anyway();
    runtime->caption_time_picker = json::Value::array({json::Value(job_id), json::Value(*request)});
  }
  core.changed();
  // The GUI shows the picker; starting it blocks, so it runs on the blocking
  // pool. The local keeps the host alive while the pool uses it.
  std::shared_ptr<SessionHost> host = core.host();
  bool opened = false;
  if (host) {
    SessionHost* target = host.get();
    auto open = [target] { return target->open_gui().has_value(); };
    opened = co_await core.runtime_handle().spawn_blocking(open);
  }
  if (!opened) log::warn("CAPTION_PICKER_OPEN_FAILED");
}

asio::awaitable<void> act_on_job(core::Core& core, const std::string& action, const std::string& job_id) {
  bool playing = false;
  bool captioned = false;
  {
    auto runtime = core.runtime().lock_anyway();
    playing = runtime->playback.job_id == job_id;
    captioned = runtime->caption_job == job_id;
    // Test and reset share one lock, so of two reports for the same captioned job only the first
    // sees captioned as true. The reset happens whatever the action is.
    if (captioned) runtime->caption_job.reset();
  }
  if (action == "skip") {
    if (!playing && !captioned) co_return;
    (void)co_await core::playback::stop_current(core, job_id);
    (void)co_await core::playback::job_action(core, job_id, "skip");
  } else if (action == "close") {
    if (!captioned || playing) co_return;
    // The closure owns a copy of the id, so it does not lean on this coroutine's reference while
    // the database runs it.
    auto finish = [job_id](storage::db::Connection& connection) {
      return storage::db::transaction(connection, [&] {
        return storage::db::briefings::finish_briefing_playback(connection, job_id, domain::model::now_ms());
      });
    };
    (void)co_await core.db().call(std::move(finish));
    core.changed();
  } else if (action == "handled") {
    (void)co_await core::playback::job_action(core, job_id, "handled");
  }
}

}  // namespace

// The parameters are taken by value and live in the coroutine frame; the helpers awaited here
// borrow them by reference.
asio::awaitable<void> caption_action(std::shared_ptr<core::Core> core, std::string action, std::string job_id) {
  // In a locked session this action falls through to act_on_job, which has no branch for it and at
  // most clears caption_job.
  if (action == "choose-reminder-time" && !session_locked(*core)) {
    co_await ask_for_time(*core, job_id);
    co_return;
  }
  if (auto moment = remind_moment(action)) {
    if (session_locked(*core)) co_return;
    auto scheduled = co_await core::playback::schedule_caption_reminder_at(*core, job_id, *moment);
    if (!scheduled) log::warn("CAPTION_REMINDER_FAILED");
    co_return;
  }
  co_await act_on_job(*core, action, job_id);
}

void caption_action_callback(const char* action, const char* caption_id) {
  if (action == nullptr || caption_id == nullptr) return;
  const std::string_view action_text(action);
  const std::string_view id_text(caption_id);
  if (!text::is_valid_utf8(action_text) || !text::is_valid_utf8(id_text)) return;
  std::optional<std::string> job_id = platform::native::take_caption(id_text);
  if (!job_id) return;
  // The spawned task can outlive this call, so it gets its own copy instead of the bridge's
  // pointer.
  std::string copied(action_text);
  std::shared_ptr<SessionHost> host = callback_host().lock();
  if (!host) return;
  std::shared_ptr<core::Core> core = host->attached_core();
  if (!core || core->shutting_down()) return;
  core->wake_delivery();
  if (copied == "dismissed") return;
  auto tasks = core->tasks();
  (void)tasks.spawn(caption_action(core, std::move(copied), std::move(*job_id)), "caption-action");
}

void install_caption_callback(std::weak_ptr<SessionHost> host) {
  // A host that is still alive is kept and the new one ignored; only an expired entry is replaced.
  // The callback is registered either way.
  if (callback_host().expired()) callback_host() = std::move(host);
  tovu_caption_set_action_callback(&caption_action_callback);
}

void clear_caption_callback() {
  platform::native::hide_caption();
  tovu_caption_set_action_callback(nullptr);
}

}  // namespace tovu::app::host
