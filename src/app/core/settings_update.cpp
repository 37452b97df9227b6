// The entry of a settings change: refused while stopping, checked against
// the stored revision, a mute switched on at once, then applied.
#include "base/context/context.h"
#include "app/core/core.h"
#include "domain/model/clock.h"
#include "storage/config/patch.h"

namespace tovu::app::core {

using domain::model::settings::Settings;

inline constexpr std::string_view kPatchNotObject = "设置更改必须是 JSON 对象";

namespace {

// The mute step: a boolean "muted" is recorded at once; true also mutes
// the audio output and the runtime before the save.
void mute_step(Core& core, const json::Value& patch) {
  const auto* muted = patch.is_object() ? patch.find("muted") : nullptr;
  if (muted == nullptr || !muted->is_bool()) return;
  const bool value = *muted->as_bool();
  core.request_mute(value);
  if (value) core.sync_mute_state();
}

}  // namespace

boost::asio::awaitable<Result<Settings>> Core::update_settings(json::Value patch) {
  if (shutting_down()) co_return fail("Service is stopping");
  // A patch that is no object would replace the whole document.
  if (!patch.is_object()) co_return fail(std::string(kPatchNotObject));
  const auto expected = context::expected_revision();
  if (expected) {
    auto held = co_await configuration_lock_.lock();
    auto stored = co_await db_.settings_revision();
    if (!stored) co_return fail(stored.error());
    if (*stored != *expected) co_return fail("CONFIGURATION_CONFLICT: Settings changed; reload before saving");
    json::Value normalized = storage::config::normalize_mute_patch(std::move(patch));
    mute_step(*this, normalized);
    co_return co_await apply_settings(std::move(normalized), expected);
  }
  json::Value normalized = storage::config::normalize_mute_patch(std::move(patch));
  mute_step(*this, normalized);
  auto held = co_await configuration_lock_.lock();
  co_return co_await apply_settings(std::move(normalized), std::nullopt);
}

boost::asio::awaitable<Result<Settings>> Core::mute_for_minutes(std::int64_t minutes) {
  const std::int64_t until =
      domain::model::now_ms() + std::max<std::int64_t>(minutes, 1) * 60'000;
  audio_->stop_now();
  json::Object patch;
  patch.emplace("muted", false);
  patch.emplace("muted_until", until);
  co_return co_await update_settings(json::Value(std::move(patch)));
}

}  // namespace tovu::app::core
