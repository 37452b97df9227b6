// The camera for real once: GStreamer's test picture through OpenCV gives a
// preview of 640x480 JPEG frames and bursts of BGRA frames.
#include <gtest/gtest.h>

#include <cstdlib>
#include <future>

#include "TovuNative/bridge.h"
#include "TovuNative/camera.h"
#include "TovuNative/camera_testing.h"
#include "TovuNative/testing.h"
#include "base/base64.h"
#include "desktop_servers.h"
#include "platform/native/bridge_json.h"

namespace {

namespace native = tovu::native;
namespace json = tovu::json;

// Width and height from a JPEG's start-of-frame segment.
std::pair<int, int> jpeg_size(const std::vector<std::uint8_t>& jpeg) {
  for (std::size_t at = 2; at + 9 < jpeg.size();) {
    if (jpeg[at] != 0xFF) return {0, 0};
    const std::uint8_t marker = jpeg[at + 1];
    const std::size_t length = (jpeg[at + 2] << 8) | jpeg[at + 3];
    if (marker >= 0xC0 && marker <= 0xC2) {
      return {(jpeg[at + 7] << 8) | jpeg[at + 8], (jpeg[at + 5] << 8) | jpeg[at + 6]};
    }
    at += 2 + length;
  }
  return {0, 0};
}

TEST(CameraPicture, PreviewsAndBurstsTheTestPicture) {
  native::testing::use_fake();
  native::camera::testing::use_test_picture();

  auto started = tovu::platform::native::take_json(tovu_camera_preview_start("test-picture"));
  ASSERT_TRUE(started);
  ASSERT_EQ(started->find("status")->as_i64(), 0) << json::Value(*started).find("status")->as_i64().value_or(1);
  EXPECT_EQ(*started->find("device_name")->as_string(), "Test picture");
  const std::string token = *started->find("session_id")->as_string();

  std::string image;
  ASSERT_TRUE(tovu::testing::desktop::eventually(
      [&] {
        auto frame = tovu::platform::native::take_json(tovu_camera_preview_frame(token.c_str()));
        const json::Value* shown = frame ? frame->find("image") : nullptr;
        if (shown == nullptr || !shown->is_string()) return false;
        image = *shown->as_string();
        return true;
      },
      std::chrono::seconds(10)));
  constexpr std::string_view prefix = "data:image/jpeg;base64,";
  ASSERT_TRUE(image.starts_with(prefix));
  std::vector<std::uint8_t> jpeg;
  ASSERT_TRUE(tovu::base64::decode_append(std::string_view(image).substr(prefix.size()), jpeg));
  EXPECT_EQ(jpeg_size(jpeg), std::make_pair(640, 480));

  // A burst on the camera the preview holds, off the main thread.
  auto burst = std::async(std::launch::async, [] {
    void* pixels = nullptr;
    std::int32_t width = 0, height = 0, count = 0;
    const std::int32_t status = tovu_camera_burst("test-picture", &pixels, &width, &height, &count);
    std::vector<std::uint8_t> bytes;
    if (status == 0) {
      const auto* first = static_cast<const std::uint8_t*>(pixels);
      bytes.assign(first, first + static_cast<std::size_t>(width) * height * 4 * count);
    }
    tovu_native_free(pixels);
    return std::tuple{status, width, height, count, bytes};
  });
  const auto [status, width, height, count, bytes] = burst.get();
  ASSERT_EQ(status, 0);
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 480);
  EXPECT_GE(count, 3);
  EXPECT_LE(count, 8);
  for (std::size_t alpha = 3; alpha < bytes.size(); alpha += 4 * 997) EXPECT_EQ(bytes[alpha], 0xFF) << alpha;

  tovu_camera_preview_stop(token.c_str());
  auto after = tovu::platform::native::take_json(tovu_camera_preview_frame(token.c_str()));
  ASSERT_TRUE(after);
  EXPECT_EQ(after->find("active")->as_bool(), false);
}

}  // namespace
