#include "app/core/playback/reminders.h"

#include <optional>
#include <utility>

#include "app/core/core.h"
#include "app/core/playback/player.h"
#include "domain/model/clock.h"
#include "domain/model/jobs/incoming.h"
#include "storage/db/connection.h"
#include "storage/db/job_actions.h"
#include "storage/db/notification_policy.h"

namespace tovu::app::core::playback {

namespace {

namespace asio = boost::asio;

constexpr std::string_view kReminderKind = "reminder";
constexpr std::string_view kLocalSource = "local-ui";

// The selection as [job id, token].
bool selection_is(const std::optional<json::Value>& picker, std::string_view job_id, std::string_view token) {
  if (!picker || !picker->is_array()) return false;
  const auto& pair = *picker->as_array();
  if (pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) return false;
  return *pair[0].as_string() == job_id && *pair[1].as_string() == token;
}

bool token_is(const std::optional<json::Value>& picker, std::string_view token) {
  if (!picker || !picker->is_array()) return false;
  const auto& pair = *picker->as_array();
  return pair.size() == 2 && pair[1].is_string() && *pair[1].as_string() == token;
}

// Whether the job may still be announced under its sources' policy.
asio::awaitable<Result<bool>> announceable(Core& core, domain::model::jobs::Job job) {
  auto work = [job = std::move(job)](storage::db::Connection& connection) {
    return storage::db::notification_policy::allowed(connection, job);
  };
  co_return co_await core.db().call(std::move(work));
}

// The reminder itself: the reminder job moved to `at`, or a new reminder
// item with the job's title and text.
asio::awaitable<Result<void>> remind_at(Core& core, const std::string& job_id, std::int64_t at) {
  if (auto window = check_reminder_window(domain::model::now_ms(), at); !window) {
    co_return fail(std::move(window.error()));
  }
  auto job = co_await core.db().job(job_id);
  if (!job) co_return fail(std::move(job.error()));
  if (job->deleted) co_return fail(std::string(kReminderRefused));
  auto allowed = co_await announceable(core, *job);
  if (!allowed) co_return fail(std::move(allowed.error()));
  if (!*allowed) co_return fail(std::string(kReminderRefused));

  if (job->kind == kReminderKind) {
    if (auto moved = co_await reschedule_reminder(core, job_id, at); !moved) co_return fail(std::move(moved.error()));
  } else {
    auto source = co_await core.db().source(std::string(kLocalSource));
    if (!source) co_return fail(std::move(source.error()));
    if (!*source) co_return fail("来源不存在");
    domain::model::jobs::Incoming item;
    item.ready_at_override = at;
    item.title = std::move(job->title);
    item.text = std::move(job->text);
    auto stored = co_await core.ingest(std::move(**source), std::move(item), std::string(kReminderKind),
                                       caption_reminder_key(job_id, at));
    if (!stored) co_return fail(std::move(stored.error()));
  }

  co_return Result<void>{};
}

}  // namespace

asio::awaitable<Result<void>> schedule_caption_reminder_at(Core& core, std::string job_id, std::int64_t at) {
  if (auto made = co_await remind_at(core, job_id, at); !made) co_return fail(std::move(made.error()));
  core.changed();
  co_return Result<void>{};
}

asio::awaitable<Result<void>> schedule_caption_reminder(Core& core, std::string job_id, std::string remainder) {
  auto answer = split_caption_time(remainder);
  if (!answer) co_return fail(std::move(answer.error()));

  Result<std::int64_t> at = 0;
  const bool cancel = answer->choice == "cancel";
  {
    auto runtime = core.runtime().lock_anyway();
    if (!selection_is(runtime->caption_time_picker, job_id, answer->token)) {
      co_return fail(std::string(kSelectionExpired));
    }
    if (cancel) {
      runtime->caption_time_picker.reset();
    } else {
      at = chosen_time(answer->choice);  // the selection stays until the reminder is made
    }
  }
  if (cancel) {
    core.changed();
    co_return Result<void>{};
  }
  if (!at) co_return fail(std::move(at.error()));

  if (auto made = co_await remind_at(core, job_id, *at); !made) co_return fail(std::move(made.error()));

  {
    auto runtime = core.runtime().lock_anyway();
    if (token_is(runtime->caption_time_picker, answer->token)) runtime->caption_time_picker.reset();
  }
  core.changed();
  co_return Result<void>{};
}

asio::awaitable<Result<void>> reschedule_reminder(Core& core, std::string job_id, std::int64_t due) {
  if (auto stopped = co_await stop_current(core, job_id); !stopped) co_return fail(std::move(stopped.error()));
  {
    auto runtime = core.runtime().lock_anyway();
    runtime->granted_jobs.erase(job_id);
    runtime::clear_manual_grant_for(*runtime, job_id);
  }
  // The runtime lock is a blocking lock and is not held across the store
  // call; the grants dropped above stay dropped either way.
  auto moved = co_await core.db().update_job(job_id, storage::db::job_actions::snooze_reminder(due));
  if (!moved) co_return fail(std::move(moved.error()));
  core.changed();
  co_return Result<void>{};
}

}  // namespace tovu::app::core::playback
