// Reading the native bridge's JSON texts and the service's fallbacks.
#include "platform/native/bridge_json.h"

#include <gtest/gtest.h>

#include <cstring>

#include "TovuNative/testing.h"
#include "platform/native/permissions.h"
#include "platform/native/session_state.h"

namespace {

namespace native = tovu::platform::native;

// take_json takes ownership of its text and releases it, so a string literal cannot be passed
// directly; strdup gives it a heap copy.
char* bridge_text(const char* text) { return ::strdup(text); }

TEST(TakeJson, ReadsTheTextOrNamesWhyNot) {
  auto array = native::take_json(bridge_text("[]"));
  ASSERT_TRUE(array.has_value());
  EXPECT_TRUE(array->is_array());
  EXPECT_TRUE(array->as_array()->empty());

  // A null pointer is an answer of its own, with a message different from that of a parse error.
  auto none = native::take_json(nullptr);
  ASSERT_FALSE(none.has_value());
  EXPECT_EQ(none.error().message, "Native bridge returned no data");

  // Released also when it is not JSON (the sanitizer sees a leak otherwise).
  auto broken = native::take_json(bridge_text("{\n  \"a\": tru}"));
  ASSERT_FALSE(broken.has_value());
  EXPECT_NE(broken.error().message.find(" at line 2 column "), std::string::npos) << broken.error().message;
}

TEST(NativeState, SnapshotIsTheBridgesObject) {
  auto& fake = tovu::native::testing::use_fake();
  // The fake's "blocked" state is what the snapshot reports as "locked".
  fake.set([](auto& r) { r.blocked = true; });
  const tovu::json::Value snapshot = native::snapshot();
  EXPECT_EQ(snapshot.as_object()->size(), 19u);
  EXPECT_EQ(*snapshot.find("locked"), true);
  // The "error" key belongs to the fallback, so its absence shows that the bridge itself answered.
  EXPECT_EQ(snapshot.find("error"), nullptr);
}

TEST(NativeState, AFailingBridgeGivesTheFallbackSnapshot) {
  tovu::native::testing::use_fake().set([](auto& r) { r.fail_reads = true; });
  const tovu::json::Value snapshot = native::snapshot();
  // The fallback is smaller, 13 entries against 19, and leaves out keys such as output_muted
  // instead of inventing a value.
  EXPECT_EQ(snapshot.as_object()->size(), 13u);
  // When the state cannot be read the session counts as locked, so callers that hold back while
  // locked also do so here.
  EXPECT_EQ(*snapshot.find("locked"), true);
  EXPECT_EQ(*snapshot.find("input_source_pid"), -1);
  EXPECT_EQ(*snapshot.find("camera_permission"), "unavailable");
  EXPECT_EQ(*snapshot.find("microphone_detail"), "Native bridge unavailable");
  EXPECT_EQ(*snapshot.find("error"), "Native bridge returned no data");
  EXPECT_EQ(snapshot.find("output_muted"), nullptr);
}

TEST(NativeState, PermissionsCarryTheBridgesValues) {
  auto& fake = tovu::native::testing::use_fake();
  fake.set([](auto& r) {
    r.accessibility = true;
    r.input_monitoring = true;
    // One camera node that answers EACCES, the system's permission error, is reported as "denied"
    // and not as absent.
    r.camera_nodes = {EACCES};
  });
  const tovu::json::Value report = native::permissions();
  EXPECT_EQ(*report.find("camera"), "denied");
  EXPECT_EQ(*report.find("accessibility"), true);
  EXPECT_EQ(*report.find("input_monitoring"), true);
  const std::string* detail = report.find("full_disk_detail")->as_string();
  // Fatal, because the next line dereferences the pointer.
  ASSERT_NE(detail, nullptr);
  // The text says that the native permission check failed; it must not appear when the bridge has
  // answered.
  EXPECT_EQ(detail->find("原生权限检查失败"), std::string::npos);
}

}  // namespace
