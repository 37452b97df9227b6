// Notification applications and the SMS source. This build reads no
// installed applications and has no notification or Messages probe: the
// application list is empty, a save is refused by the plan's own checks
// against that list, and an SMS recheck finds no store ("not_found").
#include <cstddef>

#include "app/core/core.h"
#include "app/core/sources.h"
#include "control/actions/actions.h"
#include "platform/native/session_state.h"
#include "platform/sms/access.h"

namespace tovu::control::actions {

namespace {

constexpr std::size_t kMaxChosenApps = 100;

}  // namespace

Task<Answer> get_notification_apps(Core&) { co_return json::Value(json::Array{}); }

Task<Answer> save_notification_apps(Core& core, params::SaveNotificationAppsParams params) {
  if (auto refused = guard(core)) co_return *refused;
  const std::size_t chosen = params.bundle_ids.size();
  if (chosen == 0 || chosen > kMaxChosenApps || (params.source_id && chosen > 1)) {
    co_return failed("请选择系统应用，编辑时只能选择一个应用");
  }
  if (params.source_id) {
    auto source = co_await core.db().source(*params.source_id);
    if (!source) co_return failed(source.error().message);
    if (!*source || (*source)->kind != "notification") co_return failed("通知来源不存在");
  }
  // Every chosen application is missing from the (empty) installed list.
  co_return failed("所选应用已不在系统列表中，请重新读取列表");
}

Task<Answer> recheck_notifications(Core& core) {
  if (auto refused = guard(core)) co_return *refused;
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
  auto saved = co_await app::core::sources::save_sms_topics(core, std::move(params.source_id), std::move(params.topics));
  if (!saved) co_return failed(saved.error().message);
  co_return saved->to_value();
}

}  // namespace tovu::control::actions
