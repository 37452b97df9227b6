/*
 * Builds the health report as one JSON object from the values passed in, keeping no state between
 * calls. `report` first settles one word per capability, then folds these words into the overall
 * state, and only then assembles the output. A capability that is switched off reads "disabled"
 * whatever its runtime flags say.
 */
#include "app/health.h"

#include <string_view>

namespace tovu::app::health {
namespace {

// A missing key, a value that is not a boolean and a host status that is not an object all count
// as false.
bool is_true(const json::Value& object, std::string_view key) {
  const json::Value* value = object.is_object() ? object.find(key) : nullptr;
  return value != nullptr && value->as_bool() == true;
}

// A null value, as in a fresh RuntimeView, gives "unavailable". With "available" false, a status
// of "unchecked" gives "starting" and other statuses give "unavailable".
std::string access_state(const json::Value& access) {
  if (!access.is_object()) return "unavailable";
  if (is_true(access, "available")) return "ready";
  const json::Value* status = access.find("status");
  if (status != nullptr && status->is_string() && *status->as_string() == "unchecked") return "starting";
  return "unavailable";
}

json::Value state(std::string text) {
  json::Value value = json::Value::object();
  value["state"] = std::move(text);
  return value;
}

}  // namespace

json::Value report(const json::Value& host_status, const RuntimeView& runtime, const SettingsView& settings,
                   bool workers, bool sms_configured) {
  std::string tray;
  std::string shortcuts;
  if (!is_true(host_status, "native_shell_enabled")) {
    tray = shortcuts = "disabled";
  } else {
    // The ready flag is tested first, so it wins over an entry in `unavailable`; "starting" is
    // what remains when neither has been reported.
    tray = is_true(host_status, "tray_ready") ? "ready" : runtime.unavailable.contains("tray") ? "unavailable" : "starting";
    shortcuts = is_true(host_status, "shortcuts_ready")            ? "ready"
                : runtime.unavailable.contains("shortcuts") ? "unavailable"
                                                             : "starting";
  }
  std::string source_http = "disabled";
  if (workers && settings.api_enabled)
    source_http = runtime.api_running ? "ready" : runtime.api_error ? "unavailable" : "starting";
  std::string camera = "disabled";
  if (workers && settings.camera_assist_enabled) {
    // Both spellings count as permission. The camera has no "starting" state: a permission not yet
    // granted already reads "unavailable".
    const bool granted = runtime.camera_permission == "granted" || runtime.camera_permission == "authorized";
    camera = granted && !runtime.camera_error ? "ready" : "unavailable";
  }
  const std::string notifications =
      workers && settings.notifications_enabled ? access_state(runtime.notification_access) : "disabled";
  const std::string sms = workers && sms_configured ? access_state(runtime.sms) : "disabled";

  std::string service = "ready";
  // "disabled" does not count against the service: tray "ready" with all others "disabled" stays
  // "ready", while a single "starting" makes it "degraded".
  for (const std::string* capability : std::initializer_list<const std::string*>{&tray, &shortcuts, &source_http, &camera, &notifications, &sms})
    if (*capability == "starting" || *capability == "unavailable") service = "degraded";
  // Set after the loop so that stopping overrides "degraded".
  if (runtime.stopping) service = "stopping";

  json::Value capabilities = json::Value::object();
  capabilities["camera_assist"] = state(camera);
  capabilities["notification_collection"] = state(notifications);
  capabilities["shortcuts"] = state(shortcuts);
  capabilities["sms_collection"] = state(sms);
  capabilities["source_http"] = state(source_http);
  capabilities["tray"] = state(tray);

  json::Value installation = json::Value::object();
  const json::Value* installed = host_status.is_object() ? host_status.find("installed") : nullptr;
  installation["bound"] = installed != nullptr && installed->as_bool() ? *installed->as_bool() : false;
  json::Value readiness = json::Value::object();
  readiness["control"] = true;
  // A storage fault shows here and in the reason, but does not enter the overall state.
  readiness["storage"] = runtime.storage_fault.empty();
  if (!runtime.storage_fault.empty()) readiness["storage_reason"] = runtime.storage_fault;

  json::Value out = json::Value::object();
  out["acceptance"] = "unverified";
  out["capabilities"] = std::move(capabilities);
  out["host"] = host_status;
  out["installation"] = std::move(installation);
  out["readiness"] = std::move(readiness);
  out["state"] = std::move(service);
  out["unverified"] = json::Value::array(
      {"real_user_installation", "signed_host_permissions", "physical_devices", "session_sleep_wake"});
  return out;
}

}  // namespace tovu::app::health
