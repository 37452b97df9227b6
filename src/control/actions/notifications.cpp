// Notification applications and the SMS source. This build reads no
// installed applications and has no notification or Messages probe: the
// application list is empty, a save is refused by the plan's own checks
// against that list, and a recheck finds nothing ("not_found").
#include <cstddef>

#include "app/core/core.h"
#include "control/actions/actions.h"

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
  if (auto refused = guard(core)) co_return *refused;
  core.changed();
  co_return json::Value(nullptr);
}

}  // namespace tovu::control::actions
