/*
 * Derives the icon's state from two flags and records each decision; a hide is followed by a
 * delayed second look on the runtime.
 */
#include "desktop/dock.h"

#include "base/runtime/timer.h"

namespace tovu::desktop {

namespace {

void set_icon(DockState& dock, bool shown) {
  // Stored before the count rises, so whoever reads the new count also sees this value.
  dock.icon_shown.store(shown, std::memory_order_release);
  dock.applied.fetch_add(1, std::memory_order_acq_rel);
}

bool wanted(const DockState& dock) {
  return dock.show_in_dock.load(std::memory_order_acquire) || dock.window_open.load(std::memory_order_acquire);
}

boost::asio::awaitable<void> recheck_dock_visibility(std::shared_ptr<DockState> dock,
                                                     std::chrono::steady_clock::duration after) {
  co_await runtime::sleep_for(after);
  // The flags are read anew, so a window reopened during the wait keeps its icon.
  if (!wanted(*dock)) set_icon(*dock, false);
}

}  // namespace

void apply_dock_visibility(const std::shared_ptr<DockState>& dock, runtime::Runtime& runtime,
                           std::chrono::steady_clock::duration recheck) {
  const bool shown = wanted(*dock);
  set_icon(*dock, shown);
  if (!shown) runtime.spawn(recheck_dock_visibility(dock, recheck), "dock-recheck");
}

}  // namespace tovu::desktop
