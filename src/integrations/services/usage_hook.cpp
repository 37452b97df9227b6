/*
 * Holds the one process-wide hook, replaced under an exclusive lock and called under a shared one.
 */
#include "integrations/services/usage_hook.h"

#include <mutex>
#include <shared_mutex>
#include <utility>

namespace tovu::integrations::services {

namespace {

struct Slot {
  std::shared_mutex lock;
  UsageHook hook;
};

Slot& slot() {
  static Slot instance;
  return instance;
}

}  // namespace

void set_usage_hook(UsageHook hook) {
  // Declared outside the locked block so that the old hook is destroyed only after the lock is
  // released.
  UsageHook previous;
  {
    std::unique_lock lock(slot().lock);
    previous = std::exchange(slot().hook, std::move(hook));
  }
}

void emit_usage(UsageReport report) {
  std::shared_lock lock(slot().lock);
  if (slot().hook) slot().hook(std::move(report));
}

}  // namespace tovu::integrations::services
