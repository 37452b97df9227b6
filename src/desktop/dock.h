// Whether the application would show its Dock icon. Linux has no Dock: the
// state is kept and each decision is recorded, nothing else happens.
#ifndef TOVU_DESKTOP_DOCK_H_
#define TOVU_DESKTOP_DOCK_H_

#include <atomic>
#include <chrono>
#include <memory>

#include "base/runtime/runtime.h"

namespace tovu::desktop {

struct DockState {
  std::atomic<bool> show_in_dock{true};  // the user's preference
  std::atomic<bool> window_open{true};
  // What was last applied, and how often something was applied.
  std::atomic<bool> icon_shown{true};
  std::atomic<int> applied{0};
};

// Shows the icon while either flag holds, else hides it and checks again
// after `recheck` (1.1 s), hiding it once more if both are still clear.
void apply_dock_visibility(const std::shared_ptr<DockState>& dock, runtime::Runtime& runtime,
                           std::chrono::steady_clock::duration recheck = std::chrono::milliseconds(1100));

}  // namespace tovu::desktop

#endif  // TOVU_DESKTOP_DOCK_H_
