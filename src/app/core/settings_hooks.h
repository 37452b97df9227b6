// The effects of a settings save on the parts of the service outside the
// core: the session host (global shortcuts, autostart, the native UI
// language, the camera), the content store (translations) and spoken
// delivery (the playback in progress). Each hook answers its failure; an
// empty hook does nothing and succeeds, which is what a service without the
// desktop session or without workers gets.
#ifndef TOVU_APP_CORE_SETTINGS_HOOKS_H_
#define TOVU_APP_CORE_SETTINGS_HOOKS_H_

#include <functional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "domain/model/settings/settings.h"

namespace tovu::app::core {

struct SettingsHooks {
  using Shortcuts = domain::model::settings::ShortcutSettings;
  std::function<Result<void>(const Shortcuts& from, const Shortcuts& to)> replace_shortcuts;
  std::function<Result<void>(bool enabled)> set_autostart;
  std::function<void(std::string_view language)> set_ui_language;
  // Puts the translations of waiting jobs back in line for the new target.
  std::function<Result<void>()> requeue_translations;
  // The playing job goes back to the queue with `reason` as its wait reason
  // (unset: playback::interrupt_playback).
  std::function<Result<void>(std::string_view reason)> interrupt_playback;
  // Stops any camera preview and resets the default camera binding.
  std::function<Result<void>()> reset_default_binding;
};

}  // namespace tovu::app::core

#endif  // TOVU_APP_CORE_SETTINGS_HOOKS_H_
