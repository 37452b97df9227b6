#include "TovuNative/permissions.h"

#include "TovuNative/desktop.h"
#include "TovuNative/snapshot_rules.h"

extern "C" {

char* tovu_permissions_snapshot(void) {
  try {
    using namespace tovu;
    native::Desktop& system = native::desktop();
    const std::vector<int> nodes = system.camera_nodes();
    json::Object report;
    report["camera"] = native::camera_status(nodes);
    report["accessibility"] = system.accessibility();
    report["input_monitoring"] = system.input_monitoring();
    return native::duplicate_json(json::Value(std::move(report)));
  } catch (...) {
    return nullptr;
  }
}

// Linux asks nobody: access is decided by file modes, the bus policy and
// the X server, none of which shows a prompt.
void tovu_request_camera_permission(void) {}
void tovu_request_accessibility_permission(void) {}
void tovu_request_input_monitoring_permission(void) {}

}  // extern "C"
