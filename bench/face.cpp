// The face embedding's image work on a 640x480 camera frame (conversion,
// the 320 and 640 scalings, enhancement with CLAHE and gamma, both turns,
// the aligned crop and its gray level), and the whole step on a 320x240
// frame with the tests' own small models (written by
// tests/support/make_face_models.py at start). Real YuNet and SFace models
// are not shipped, so their figures cannot be taken here.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect/face.hpp>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "TovuNative/face.h"
#include "TovuNative/vision/face_image.h"

namespace {

namespace fs = std::filesystem;
namespace face = tovu::native::face;

// A dim 640x480 picture with noise, so that every step has real work and
// the gamma step runs.
std::vector<std::uint8_t> frame(int width, int height, int code) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
  std::mt19937 noise(7);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
      const bool patch = x < 8 && y < 8;
      p[0] = static_cast<std::uint8_t>(patch ? code : 20 + noise() % 80);
      p[1] = static_cast<std::uint8_t>(patch ? code : 20 + noise() % 80);
      p[2] = static_cast<std::uint8_t>(patch ? code : 130 + noise() % 80);
      p[3] = 0xFF;
    }
  }
  return pixels;
}

const fs::path& models() {
  static const fs::path dir = [] {
    std::string pattern = (fs::temp_directory_path() / "tovu-bench-face-XXXXXX").string();
    fs::path made = ::mkdtemp(pattern.data());
    const std::string command = "/usr/bin/python3 " TOVU_BENCH_SOURCE_DIR "/tests/support/make_face_models.py '" +
                                made.string() + "' 320 240";
    if (std::system(command.c_str()) != 0) std::abort();
    static fs::path removed = made;
    std::atexit([] { fs::remove_all(removed); });
    return made;
  }();
  return dir;
}

void BM_ImageWork640(benchmark::State& state) {
  const auto pixels = frame(640, 480, 250);
  auto recognizer = cv::FaceRecognizerSF::create((models() / "recognizer.onnx").string(), "");
  // A face row as the detector gives it: box, eyes, nose, mouth, score.
  cv::Mat row = (cv::Mat_<float>(1, 15) << 200, 120, 240, 240, 290, 216, 350, 216, 320, 264, 295, 312, 345, 312, 1);
  for (auto _ : state) {
    const cv::Mat bgra(480, 640, CV_8UC4, const_cast<std::uint8_t*>(pixels.data()));
    cv::Mat bgr;
    cv::cvtColor(bgra, bgr, cv::COLOR_BGRA2BGR);
    cv::Mat small;
    cv::Mat large;
    benchmark::DoNotOptimize(face::scale_to_limit(bgr, 320, small));
    benchmark::DoNotOptimize(face::scale_to_limit(bgr, 640, large));
    const cv::Mat enhanced = face::enhance(bgr);
    benchmark::DoNotOptimize(face::rotated(enhanced, -20.0).data);
    benchmark::DoNotOptimize(face::rotated(enhanced, 20.0).data);
    cv::Mat crop;
    recognizer->alignCrop(bgr, row, crop);
    benchmark::DoNotOptimize(face::gray_level(crop));
  }
}
BENCHMARK(BM_ImageWork640)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WholeStep320(benchmark::State& state) {
  const auto pixels = frame(320, 240, 30);  // one face, found at once
  const std::string detector = (models() / "detector.onnx").string();
  const std::string recognizer = (models() / "recognizer.onnx").string();
  std::array<float, 128> embedding{};
  std::array<float, 4> quality{};
  for (auto _ : state) {
    const int result = tovu_face_embedding(pixels.data(), 320, 240, detector.c_str(), recognizer.c_str(),
                                           embedding.data(), quality.data(), nullptr, 0);
    if (result != 0) state.SkipWithError(("no embedding: " + std::to_string(result)).c_str());
  }
}
BENCHMARK(BM_WholeStep320)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_NoFaceInAnyAttempt320(benchmark::State& state) {
  const auto pixels = frame(320, 240, 200);  // no code: all six attempts run
  const std::string detector = (models() / "detector_none.onnx").string();
  const std::string recognizer = (models() / "recognizer.onnx").string();
  std::array<float, 128> embedding{};
  for (auto _ : state) {
    benchmark::DoNotOptimize(tovu_face_embedding(pixels.data(), 320, 240, detector.c_str(), recognizer.c_str(),
                                                 embedding.data(), nullptr, nullptr, 0));
  }
}
BENCHMARK(BM_NoFaceInAnyAttempt320)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
