#include "TovuNative/desktop.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "TovuNative/monitor.h"
#include "TovuNative/testing.h"

namespace tovu::native {

namespace {

struct Chosen {
  std::mutex mutex;
  std::atomic<Desktop*> current{nullptr};
  std::vector<std::unique_ptr<Desktop>> kept;  // every desktop ever chosen
};

Chosen& chosen() {
  static Chosen* instance = new Chosen();  // lives as long as the process
  return *instance;
}

Desktop& install(std::unique_ptr<Desktop> desktop) {
  Chosen& slot = chosen();
  std::lock_guard lock(slot.mutex);
  Desktop* raw = desktop.get();
  slot.kept.push_back(std::move(desktop));
  slot.current.store(raw, std::memory_order_release);
  return *raw;
}

}  // namespace

Desktop& desktop() {
  Chosen& slot = chosen();
  if (Desktop* current = slot.current.load(std::memory_order_acquire)) return *current;
  std::lock_guard lock(slot.mutex);
  if (Desktop* current = slot.current.load(std::memory_order_acquire)) return *current;
  slot.kept.push_back(make_linux_desktop());
  slot.current.store(slot.kept.back().get(), std::memory_order_release);
  return *slot.kept.back();
}

namespace testing {

void FakeDesktop::refresh_input() {
  const FakeReadings now = readings();
  set([](FakeReadings& r) { ++r.input_refreshes; });
  std::lock_guard lock(state_lock());
  SessionState& state = state_locked();
  state.accessibility = now.accessibility;
  state.input_monitoring = now.input_monitoring;
  if (now.input_monitoring) {
    state.input_tap_active = true;
  } else {
    state.input_tap_active = false;
    state.input_source_pid = -1;
    state.input_is_synthetic = true;
  }
}

FakeDesktop& use_fake() {
  auto fake = std::make_unique<FakeDesktop>();
  FakeDesktop& ref = *fake;
  install(std::move(fake));
  reset_session();
  return ref;
}

Desktop& use_linux() {
  Desktop& desktop = install(make_linux_desktop());
  reset_session();
  return desktop;
}

}  // namespace testing

}  // namespace tovu::native
