// The tests' own face models (written by make_face_models.py at test time)
// and the frames that drive them: the top-left 8x8 patch holds the code
// that decides what the detector finds, the rest of the frame is one colour
// with a ±25 checkerboard (or none), which is what the recogniser sees.
//
//   const auto& models = tovu::testing::face_models();   // 160x120 frames
//   auto frame = tovu::testing::face_frame(kOneFace, kOwner);
#ifndef TOVU_TESTS_SUPPORT_FACE_MODELS_H_
#define TOVU_TESTS_SUPPORT_FACE_MODELS_H_

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace tovu::testing {

inline constexpr int kFaceFrameWidth = 160;
inline constexpr int kFaceFrameHeight = 120;

// Patch codes.
inline constexpr int kOneFace = 30;
inline constexpr int kTwoFaces = 60;
inline constexpr int kSmallFace = 90;
inline constexpr int kCutOffFace = 120;
inline constexpr int kCloseEyes = 150;
inline constexpr int kNoCode = 250;  // nothing; in a red frame, a face once turned

// Frame colours (B, G, R).
using Bgr = std::array<int, 3>;
inline constexpr Bgr kOwner = {60, 60, 200};
inline constexpr Bgr kStranger = {60, 200, 60};
inline constexpr Bgr kTeal = {140, 140, 20};  // no red: never a face
inline constexpr Bgr kDim = {30, 30, 60};

struct FaceModels {
  std::filesystem::path dir;
  std::filesystem::path detector;        // the code detector
  std::filesystem::path detector_none;   // never a face
  std::filesystem::path recognizer;      // red minus green first
  std::filesystem::path recognizer_flip; // green minus red first
  std::filesystem::path recognizer_short;
};

// Written once per process for frames of width x height, removed at exit.
inline FaceModels make_face_models(int width, int height) {
  std::string pattern = (std::filesystem::temp_directory_path() / "tovu-face-models-XXXXXX").string();
  FaceModels models;
  models.dir = ::mkdtemp(pattern.data());
  const std::string command = "/usr/bin/python3 " TOVU_TEST_SOURCE_DIR "/tests/support/make_face_models.py '" +
                              models.dir.string() + "' " + std::to_string(width) + " " + std::to_string(height);
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  models.detector = models.dir / "detector.onnx";
  models.detector_none = models.dir / "detector_none.onnx";
  models.recognizer = models.dir / "recognizer.onnx";
  models.recognizer_flip = models.dir / "recognizer_flip.onnx";
  models.recognizer_short = models.dir / "recognizer_short.onnx";
  return models;
}

inline const FaceModels& face_models() {
  static const FaceModels* made = [] {
    auto* models = new FaceModels(make_face_models(kFaceFrameWidth, kFaceFrameHeight));
    static std::filesystem::path dir = models->dir;
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(dir, ignored);
    });
    return models;
  }();
  return *made;
}

// Puts the models where the service looks for them: resources/models/ under
// their shipped names.
inline void install_face_models(const std::filesystem::path& resources) {
  const FaceModels& models = face_models();
  std::filesystem::create_directories(resources / "models");
  std::filesystem::copy_file(models.detector, resources / "models/face_detection_yunet_2023mar.onnx",
                             std::filesystem::copy_options::overwrite_existing);
  std::filesystem::copy_file(models.recognizer, resources / "models/face_recognition_sface_2021dec.onnx",
                             std::filesystem::copy_options::overwrite_existing);
}

// A BGRA frame: the code patch, the colour, and the checkerboard unless
// `flat`.
inline std::vector<std::uint8_t> face_frame(int code, Bgr colour, bool flat = false,
                                            int width = kFaceFrameWidth, int height = kFaceFrameHeight) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
      const bool patch = x < 8 && y < 8;
      const int shade = flat ? 0 : (((x / 2) + (y / 2)) % 2 == 0 ? 25 : -25);
      for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>(patch ? code : std::clamp(colour[c] + shade, 0, 255));
      p[3] = 255;
    }
  }
  return pixels;
}

}  // namespace tovu::testing

#endif  // TOVU_TESTS_SUPPORT_FACE_MODELS_H_
