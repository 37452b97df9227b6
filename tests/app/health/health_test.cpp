/*
 * Checks how a health report is derived from the host's status, a view of the runtime and the
 * settings. Small helpers build the host's status and read states back out of the report. One test
 * fixes a whole report as text, one moves a single runtime from starting through failure to ready
 * and stopping, and one shows that a storage fault touches readiness alone. Runtime fields carry
 * over between the steps of a test until they are reset.
 */
#include "app/health.h"

#include <gtest/gtest.h>

#include "base/json/parse.h"
#include "base/json/write.h"

namespace tovu::app::health {
namespace {

json::Value host(bool shell, bool tray, bool shortcuts) {
  json::Value status = json::Value::object();
  status["native_shell_enabled"] = shell;
  status["tray_ready"] = tray;
  status["shortcuts_ready"] = shortcuts;
  status["installed"] = true;
  return status;
}

// Each lookup is dereferenced unchecked, so the name must be a capability the report holds.
std::string capability(const json::Value& report, std::string_view name) {
  return *report.find("capabilities")->find(name)->find("state")->as_string();
}

// The state of the service as a whole, not that of one capability.
std::string state(const json::Value& report) { return *report.find("state")->as_string(); }

TEST(Health, WithoutWorkersOrShellEverythingIsDisabledAndReady) {
  const json::Value host_status = json::Value::object();
  const auto report = health::report(host_status, {}, {true, true, true}, false, true);
  // Comparing the full text means an added, dropped or renamed member fails here. All three
  // settings are on, yet every capability is disabled, and that does not keep the service from
  // being ready.
  EXPECT_EQ(json::write_compact(report),
            R"({"acceptance":"unverified","capabilities":{"camera_assist":{"state":"disabled"},)"
            R"("notification_collection":{"state":"disabled"},"shortcuts":{"state":"disabled"},)"
            R"("sms_collection":{"state":"disabled"},"source_http":{"state":"disabled"},)"
            R"("tray":{"state":"disabled"}},"host":{},"installation":{"bound":false},)"
            R"("readiness":{"control":true,"storage":true},"state":"ready",)"
            R"("unverified":["real_user_installation","signed_host_permissions","physical_devices",)"
            R"("session_sleep_wake"]})");
}

TEST(Health, CapabilityStates) {
  RuntimeView runtime;
  runtime.camera_permission = "authorized";
  // Not available is not yet a failure: with status "unchecked" the capability is starting, with
  // "denied" it is unavailable.
  runtime.notification_access = *json::parse(R"({"available":false,"status":"unchecked"})");
  runtime.sms = *json::parse(R"({"available":false,"status":"denied"})");
  const SettingsView all{true, true, true};

  auto report = health::report(host(true, false, true), runtime, all, true, true);
  EXPECT_EQ(capability(report, "tray"), "starting");
  EXPECT_EQ(capability(report, "shortcuts"), "ready");
  // Neither api_running nor api_error has been set, so the source interface counts as still on its
  // way.
  EXPECT_EQ(capability(report, "source_http"), "starting");
  EXPECT_EQ(capability(report, "camera_assist"), "ready");
  EXPECT_EQ(capability(report, "notification_collection"), "starting");
  EXPECT_EQ(capability(report, "sms_collection"), "unavailable");
  EXPECT_EQ(state(report), "degraded");
  EXPECT_EQ(*report.find("installation")->find("bound")->as_bool(), true);

  // The tray flag stays false as before; being listed here is what turns "starting" into
  // "unavailable".
  runtime.unavailable = {"tray"};
  runtime.api_error = true;
  runtime.camera_permission = "denied";
  // A value of the wrong type must be reported as unavailable, not break the report.
  runtime.sms = json::Value("not an object");
  report = health::report(host(true, false, false), runtime, all, true, true);
  EXPECT_EQ(capability(report, "tray"), "unavailable");
  EXPECT_EQ(capability(report, "shortcuts"), "starting");
  EXPECT_EQ(capability(report, "source_http"), "unavailable");
  EXPECT_EQ(capability(report, "camera_assist"), "unavailable");
  EXPECT_EQ(capability(report, "sms_collection"), "unavailable");

  // Drops the listed tray and the api error, so the ready state below rests only on what is set
  // next.
  runtime = {};
  runtime.api_running = true;
  // Camera permission is accepted under this word as well as "authorized" above.
  runtime.camera_permission = "granted";
  runtime.notification_access = *json::parse(R"({"available":true,"status":"ok"})");
  runtime.sms = runtime.notification_access;
  report = health::report(host(true, true, true), runtime, all, true, true);
  EXPECT_EQ(state(report), "ready");
  // Everything else is unchanged from the ready report, so stopping takes precedence over it.
  runtime.stopping = true;
  EXPECT_EQ(state(health::report(host(true, true, true), runtime, all, true, true)), "stopping");
}

// A store that takes no writes says so, with its reason, in the readiness
// alone: the service's state and its capabilities stay as they were.
TEST(Health, AStoreThatTakesNoWritesIsNotReadyWithItsReason) {
  RuntimeView runtime;
  runtime.storage_fault = "no space left";
  const json::Value host_status = json::Value::object();
  auto report = health::report(host_status, runtime, {true, true, true}, false, true);
  EXPECT_EQ(json::write_compact(*report.find("readiness")),
            R"({"control":true,"storage":false,"storage_reason":"no space left"})");
  runtime.storage_fault.clear();
  auto sound = health::report(host_status, runtime, {true, true, true}, false, true);
  // With the readiness made equal, the comparison of the whole reports fails on a difference
  // anywhere else.
  report["readiness"] = *sound.find("readiness");
  EXPECT_EQ(report, sound);
}

}  // namespace
}  // namespace tovu::app::health
