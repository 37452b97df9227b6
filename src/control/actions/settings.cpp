// The settings actions that need no settings save of the core: adopting
// the theme an earlier installation kept, and the checks before an
// environment override is cleared (whose save through the core this build
// lacks).
#include <algorithm>
#include <array>
#include <string_view>

#include "app/context.h"
#include "app/core/core.h"
#include "control/actions/actions.h"
#include "storage/config/overrides.h"

namespace tovu::control::actions {

namespace {

constexpr std::array<std::string_view, 3> kThemes = {"dark", "light", "system"};

}  // namespace

Task<Answer> adopt_legacy_theme(Core& core, params::AdoptLegacyThemeParams params) {
  if (auto refused = guard(core)) co_return *refused;
  auto configuration = co_await core.configuration_lock().lock();
  if (core.shutting_down()) co_return failed("Service is stopping");
  auto expected = app::context::expected_revision();
  if (!expected) co_return failed("CONFIGURATION_CONFLICT: Read settings before adopting a legacy theme");
  if (std::find(kThemes.begin(), kThemes.end(), params.theme) == kThemes.end()) co_return failed("外观设置无效");
  auto adopted = co_await core.db().adopt_legacy_theme(std::move(params.theme), *expected);
  if (!adopted) co_return failed(adopted.error().message);
  if (!*adopted) co_return json::Value(nullptr);
  auto settings = std::move(**adopted);
  storage::config::apply_environment(settings);
  core.settings().lock_anyway()->theme = settings.theme;
  core.changed();
  co_return json::Value(nullptr);
}

Task<Answer> clear_environment_override(Core& core, params::ClearEnvironmentOverrideParams) {
  if (auto refused = guard(core)) co_return *refused;
  auto configuration = co_await core.configuration_lock().lock();
  auto expected = app::context::expected_revision();
  if (!expected) co_return failed("CONFIGURATION_CONFLICT: Read settings before changing an override");
  auto revision = co_await core.db().settings_revision();
  if (!revision) co_return failed(revision.error().message);
  if (*revision != *expected) co_return failed("CONFIGURATION_CONFLICT: Settings changed; reload before saving");
  // Removing the variable needs the core's settings save to follow it.
  co_return unavailable();
}

}  // namespace tovu::control::actions
