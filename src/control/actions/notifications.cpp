// Notification applications and the SMS source: the installed-application
// list, the notification sources made or edited from it, and the probes of
// the notification history and of the Messages store.
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "app/core/core.h"
#include "app/core/sources.h"
#include "app/notification_sources.h"
#include "control/actions/actions.h"
#include "domain/notification_policy/source_config.h"
#include "platform/native/applications.h"
#include "platform/native/session_state.h"
#include "platform/notifications/access.h"
#include "platform/sms/access.h"
#include "storage/db/notification_startup.h"

namespace tovu::control::actions {

namespace {

using domain::model::jobs::Source;

// The installed applications read on the blocking pool; `failed_text` for
// a read that threw, else its description.
Task<Result<json::Value>> installed_applications(Core& core, std::optional<std::string_view> failed_text) {
  auto read = [failed_text]() -> Result<json::Value> {
    try {
      return platform::native::installed_applications();
    } catch (const std::exception& error) {
      return fail(std::string(failed_text.value_or(error.what())));
    }
  };
  co_return co_await core.runtime_handle().spawn_blocking(std::move(read));
}

}  // namespace

Task<Answer> get_notification_apps(Core& core) {
  auto apps = co_await installed_applications(core, std::nullopt);
  if (!apps) co_return failed(apps.error());
  co_return std::move(*apps);
}

Task<Answer> save_notification_apps(Core& core, params::SaveNotificationAppsParams params) {
  if (auto refused = guard(core)) co_return *refused;
  auto apps = co_await installed_applications(core, "无法读取系统应用列表");
  if (!apps) co_return failed(apps.error());
  auto sources = co_await core.db().sources();
  if (!sources) co_return failed(sources.error());
  const json::Array* listed = apps->as_array();
  if (listed == nullptr) co_return failed("系统应用列表格式无效");
  auto planned = app::notification_sources::plan(*sources, params.bundle_ids, params.source_id, *listed,
                                                 params.options);
  if (!planned) co_return failed(planned.error());

  std::vector<std::string> changed;
  for (const Source& source : *planned) {
    for (const Source& existing : *sources) {
      if (existing.id == source.id && domain::notification_policy::policy_changed(existing, source)) {
        changed.push_back(source.id);
      }
    }
  }
  // The store checks every planned configuration before it writes any and
  // takes each source's expected revision and the operation from the
  // request. The runtime lock is a blocking lock, never held across a
  // storage call: cancel_source_jobs takes it for its own in-memory steps.
  auto saved = co_await core.db().save_notification_sources(std::move(*planned));
  if (!saved) co_return failed(saved.error());
  for (const std::string& id : changed) {
    auto cancelled = co_await app::core::sources::cancel_source_jobs(core, id);
    if (!cancelled) co_return failed(cancelled.error());
    auto merged = co_await storage::db::notification_policy::consolidate_notifications(core.db(), id);
    if (!merged) co_return failed(merged.error());
  }
  core.changed();
  co_return json::Value(nullptr);
}

Task<Answer> recheck_notifications(Core& core) {
  if (auto refused = guard(core)) co_return *refused;
  auto probe = []() -> std::optional<json::Value> {
    try {
      return platform::notifications::access_status(2);
    } catch (const std::exception&) {
      return std::nullopt;
    }
  };
  std::optional<json::Value> status = co_await core.runtime_handle().spawn_blocking(std::move(probe));
  if (!status) co_return failed("通知能力检查失败，请重试");
  {
    auto runtime = core.runtime().lock_anyway();
    runtime->notification_access = std::move(*status);
  }
  core.changed();
  co_return json::Value(nullptr);
}

Task<Answer> recheck_sms(Core& core) {
  json::Value fresh = co_await core.runtime_handle().spawn_blocking([] { return platform::sms::cached_access_status(); });
  {
    auto runtime = core.runtime().lock_anyway();
    json::Value merged = platform::sms::merge_probe_status(runtime->sms, std::move(fresh));
    const json::Value* available = merged.is_object() ? merged.find("available") : nullptr;
    if (!available || available->as_bool() != std::optional<bool>(true)) {
      platform::native::set_sms_code_alerts_allowed(false);
    }
    runtime->sms = std::move(merged);
  }
  core.changed();
  co_return json::Value(nullptr);
}

Task<Answer> save_sms_topics(Core& core, params::SaveSmsTopicsParams params) {
  const std::string id = params.source_id;
  auto saved = co_await app::core::sources::save_sms_topics(core, std::move(params.source_id), std::move(params.topics));
  if (!saved && saved.error().message == app::core::sources::kSourceMissing) {
    co_return refused_params("source_id: unknown source `" + id + "`");
  }
  if (!saved) co_return failed(saved.error());
  co_return saved->to_value();
}

}  // namespace tovu::control::actions
