// The vision module (OpenCV) is loaded only when the camera, the preview
// JPEG or the face embedding is first used: a service with its workers
// maps none of it while idle, the first use loads it and works, and a
// module that cannot be loaded leaves the camera without frames and the
// face embedding failing, never the process. Each first use runs in a
// program of its own (a death test re-runs this one), so that nothing
// earlier in this program has loaded the module.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "TovuNative/camera_controller.h"
#include "TovuNative/camera_testing.h"
#include "TovuNative/face.h"
#include "TovuNative/vision_module.h"
#include "support/face_models.h"
#include "support/service_process.h"

namespace {

namespace fs = std::filesystem;
namespace vision = tovu::native::vision;
namespace camera = tovu::native::camera;
using namespace tovu::testing;

std::string maps_of(const std::string& pid) {
  std::ifstream in("/proc/" + pid + "/maps");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool maps_vision(const std::string& maps) {
  return maps.find("libopencv_") != std::string::npos || maps.find(vision::kModuleName) != std::string::npos;
}

// Runs `check` in a fresh copy of this program; it answers what went
// wrong, nothing when all held.
void in_fresh_program(const std::function<std::string()>& check) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const std::string failed = check();
        if (!failed.empty()) std::fprintf(stderr, "FAILED: %s\n", failed.c_str());
        std::fflush(stderr);
        std::_Exit(failed.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

int embed(const fs::path& detector, const fs::path& recognizer, std::string& reason) {
  const std::vector<std::uint8_t> frame = face_frame(kOneFace, kOwner);
  std::array<float, 128> embedding{};
  std::array<float, 4> quality{};
  std::array<char, 256> text{};
  const int result = tovu_face_embedding(frame.data(), kFaceFrameWidth, kFaceFrameHeight, detector.c_str(),
                                         recognizer.c_str(), embedding.data(), quality.data(), text.data(),
                                         text.size());
  reason = text.data();
  return result;
}

TEST(VisionModule, AServiceWithItsWorkersMapsNoOpenCvWhileIdle) {
  ShortTempDir dir;
  const fs::path data = dir.path() / "d";
  fs::create_directories(dir.path() / "r");
  ServiceProcess service({"--data-dir", data.string(), "--resources", (dir.path() / "r").string(), "--background"});
  ASSERT_TRUE(eventually(
      [&] {
        std::ifstream log(data / "logs/tovu-service.log");
        std::stringstream text;
        text << log.rdbuf();
        return text.str().find("SERVICE_CONTROL_READY") != std::string::npos;
      },
      std::chrono::seconds(30)));
  // The workers' first passes (presence among them, which looks for
  // cameras) have run.
  ::sleep(3);
  const std::string maps = maps_of(std::to_string(service.pid()));
  ASSERT_FALSE(maps.empty());
  EXPECT_FALSE(maps_vision(maps));
  EXPECT_NE(maps.find("libtovu_core"), std::string::npos) << "the service of the test tree shares the core";
  service.signal(SIGTERM);
  service.wait();
}

TEST(VisionModule, TheFirstUseLoadsTheModuleAndWorks) {
  struct Case {
    const char* name;
    std::function<std::string()> use;
  };
  const std::vector<Case> cases = {
      {"a preview JPEG",
       [] {
         const std::vector<std::uint8_t> bgra(64 * 48 * 4, 0x80);
         const auto url = camera::jpeg_data_url(bgra, 64, 48);
         if (!url || !url->starts_with("data:image/jpeg;base64,/9j/")) return std::string("no JPEG");
         return std::string();
       }},
      {"the test picture's frames",
       [] {
         auto driver = camera::testing::make_test_picture_driver();
         auto stream = driver->open(driver->cameras().front());
         if (!stream) return std::string("the test picture did not open");
         camera::Picture picture;
         if (!stream->next(picture)) return std::string("no frame");
         if (picture.width != 640 || picture.height != 480 || picture.bgra.size() != 640u * 480 * 4)
           return std::string("a frame of another size");
         return std::string();
       }},
      {"a face embedding",
       [] {
         std::string reason;
         const int result = embed(face_models().detector, face_models().recognizer, reason);
         // The fresh program ends without its exit handlers.
         std::error_code ignored;
         fs::remove_all(face_models().dir, ignored);
         return result == 0 ? std::string() : "result " + std::to_string(result) + ": " + reason;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    in_fresh_program([&] {
      if (maps_vision(maps_of("self")) || vision::testing::loaded()) return std::string("loaded before the use");
      std::string failed = c.use();
      if (!failed.empty()) return failed;
      if (!vision::testing::loaded()) return std::string("not loaded by the use");
      const std::string maps = maps_of("self");
      if (maps.find("libopencv_core") == std::string::npos || maps.find(vision::kModuleName) == std::string::npos)
        return std::string("OpenCV is not mapped after the use");
      return std::string();
    });
  }
}

TEST(VisionModule, AModuleThatCannotBeLoadedLeavesTheCameraAndFacesUnavailable) {
  struct Case {
    const char* name;
    const char* module;  // in a fresh folder, unless absolute
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"missing", "absent.so", "missing"},
      {"not a library", "garbage.so", "not_loadable"},
      {"another library", "/lib/x86_64-linux-gnu/libz.so.1", "other_version"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
          char folder[] = "/tmp/tv-vision-XXXXXX";
          if (::mkdtemp(folder) == nullptr) std::_Exit(2);
          std::ofstream(fs::path(folder) / "garbage.so") << "not a library";
          const fs::path module = fs::path(folder) / c.module;
          vision::testing::use_module_path(module);
          std::string failed;
          const std::vector<std::uint8_t> bgra(64 * 48 * 4, 0x80);
          if (camera::jpeg_data_url(bgra, 64, 48)) failed += " a JPEG;";
          auto driver = camera::testing::make_test_picture_driver();
          if (driver->open(driver->cameras().front())) failed += " a capture;";
          std::string reason;
          if (embed(module, module, reason) != -1 || reason != "Face embedding is unavailable")
            failed += " a face: " + reason;
          if (vision::testing::loaded() || maps_vision(maps_of("self"))) failed += " loaded;";
          std::error_code ignored;
          fs::remove_all(folder, ignored);
          if (!failed.empty()) std::fprintf(stderr, "FAILED:%s\n", failed.c_str());
          std::_Exit(failed.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), std::string("VISION_MODULE_UNAVAILABLE; reason=") + c.reason);
  }
}

}  // namespace
