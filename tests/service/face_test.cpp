// The owner's face through the running service of a package without face
// models: verification without a profile needs no model, enrolment fails
// before the camera.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <string>

#include "base/json/write.h"
#include "support/control_call.h"
#include "support/program.h"
#include "support/service_process.h"

namespace tovu {
namespace {

using testing::ServiceProcess;

TEST(ServiceFace, WithoutModelsVerifyAnswersUnenrolledAndEnrolmentFails) {
  testing::ShortTempDir dir;
  const std::filesystem::path data = dir.path() / "d";
  const std::filesystem::path resources = dir.path() / "r";
  std::filesystem::create_directories(resources);
  ServiceProcess service({"--data-dir", data.string(), "--resources", resources.string(), "--background",
                          "--no-workers"});
  ASSERT_TRUE(testing::eventually([&] {
    return std::filesystem::exists(data / "control/owner.sock") &&
           testing::call(data, "service.status", "status").has_value();
  }));

  json::Value verify = json::Value::object();
  verify["action"] = "verify";
  auto verified = testing::call(data, "presence_action", "verify-1", std::move(verify));
  ASSERT_TRUE(verified.has_value()) << verified.error().message;
  const json::Value* value = verified->find("value");
  ASSERT_TRUE(value && value->find("outcome")) << json::write_compact(*verified);
  EXPECT_EQ(*value->find("outcome"), json::Value("unenrolled"));
  EXPECT_EQ(*value->find("captured_frames"), json::Value(0));

  json::Value enrol = json::Value::object();
  enrol["action"] = "enroll";
  auto enrolled = testing::call(data, "presence_action", "enroll-1", std::move(enrol));
  ASSERT_FALSE(enrolled.has_value());
  // The socket answers failures in their redacted form (the dispatcher's
  // text is "缺少人脸模型文件：face_detection_yunet_2023mar.onnx").
  EXPECT_TRUE(enrolled.error().message.starts_with("action_failed")) << enrolled.error().message;
  EXPECT_FALSE(std::filesystem::exists(data / "identity/owner.bin"));

  ASSERT_TRUE(testing::call(data, "service.stop", "stop-1").has_value());
  EXPECT_EQ(service.wait().exit.code, 0);
}

}  // namespace
}  // namespace tovu
