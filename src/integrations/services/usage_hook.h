// The process-wide usage hook of the AI and speech clients.
//
// `set_usage_hook` stores one hook (replacing the one before) under a
// reader-writer lock; `emit_usage` hands each reported use to it under the
// read lock, or drops the report when no hook is stored. This is the start
// of the module of the service clients.
#ifndef TOVU_INTEGRATIONS_SERVICES_USAGE_HOOK_H_
#define TOVU_INTEGRATIONS_SERVICES_USAGE_HOOK_H_

#include <functional>

#include "storage/db/usage.h"

namespace tovu::integrations::services {

using UsageReport = storage::db::usage::UsageEvent;
using UsageHook = std::function<void(UsageReport)>;

void set_usage_hook(UsageHook hook);
void emit_usage(UsageReport report);

}  // namespace tovu::integrations::services

#endif  // TOVU_INTEGRATIONS_SERVICES_USAGE_HOOK_H_
