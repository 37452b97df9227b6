// The permission report that clients show on their permissions page:
// camera, accessibility and input monitoring as the native bridge reports
// them, and a Full Disk Access probe of protected stores under HOME.
//
// When the bridge's report cannot be read, camera is "unknown", both flags
// false, and the probe's sentence carries the reading's error. Blocks on
// the file system and the bus: run it on the blocking pool.
#ifndef TOVU_PLATFORM_NATIVE_PERMISSIONS_H_
#define TOVU_PLATFORM_NATIVE_PERMISSIONS_H_

#include "base/json/value.h"

namespace tovu::platform::native {

// {"camera", "accessibility", "input_monitoring", "full_disk_access",
//  "full_disk_detail"}.
json::Value permissions();

}  // namespace tovu::platform::native

#endif  // TOVU_PLATFORM_NATIVE_PERMISSIONS_H_
