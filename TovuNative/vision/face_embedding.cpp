// The face embedding: detection at 320 and 640 on the frame, then on an
// enhanced copy, then on copies turned by -20 and +20 degrees; the checks
// of the one face found; the aligned crop and its SFace feature.
#include <opencv2/core.hpp>
#include <opencv2/dnn.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect/face.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <exception>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

#include "TovuNative/vision.h"
#include "TovuNative/vision/face_image.h"

namespace tovu::native::face {
namespace {

// Width and height are each accepted from 1 up to this value; anything else is answered with -1
// before a model is touched.
constexpr int kMaxSide = 1920;
constexpr int kEmbeddingSize = 128;
// Both sides of the box must reach this, in full-size pixels of the searched image, since detect
// has already scaled the boxes back.
constexpr int kMinFace = 48;

struct Models {
  cv::Ptr<cv::FaceDetectorYN> detector;
  cv::Ptr<cv::FaceRecognizerSF> recognizer;
  std::string detector_path;
  std::string recognizer_path;
};

// Lives until the process ends; guarded by model_mutex.
Models& models() {
  static auto* made = new Models();
  return *made;
}
std::mutex model_mutex;

// Fills the cache and returns at once while the same two paths are asked for. Both networks are
// made and checked before the cache changes, so a failure throws and leaves the earlier pair in
// use. The caller must hold model_mutex, and neither path may be null.
void load(Models& cache, const char* detector_path, const char* recognizer_path) {
  if (cache.detector && cache.recognizer && cache.detector_path == detector_path &&
      cache.recognizer_path == recognizer_path) {
    return;
  }
  // The 320x320 size is just a starting value; detect sets the real one before each run.
  auto detector = cv::FaceDetectorYN::create(detector_path, "", cv::Size(320, 320), 0.65f, 0.3f, 5000,
                                             cv::dnn::DNN_BACKEND_OPENCV, cv::dnn::DNN_TARGET_CPU);
  auto recognizer = cv::FaceRecognizerSF::create(recognizer_path, "", cv::dnn::DNN_BACKEND_OPENCV,
                                                 cv::dnn::DNN_TARGET_CPU);
  if (!detector || !recognizer) throw std::runtime_error("Face model could not be loaded");
  cache.detector = std::move(detector);
  cache.recognizer = std::move(recognizer);
  cache.detector_path = detector_path;
  cache.recognizer_path = recognizer_path;
}

// The faces found at the size limit, in the coordinates of `image`.
cv::Mat detect(cv::FaceDetectorYN& detector, const cv::Mat& image, int limit) {
  cv::Mat scaled;
  const double scale = scale_to_limit(image, limit, scaled);
  detector.setInputSize(scaled.size());
  cv::Mat faces;
  detector.detect(scaled, faces);
  if (faces.empty()) return cv::Mat();
  faces.convertTo(faces, CV_32F);
  for (int row = 0; row < faces.rows; ++row) {
    // Columns 0 to 13 are the box and five landmark points and go back to image pixels; column 14
    // is the score and stays as it is. A 1920x1080 image at limit 320 has scale 1/6, so an x of 40
    // becomes 240.
    for (int col = 0; col < 14; ++col) faces.at<float>(row, col) = static_cast<float>(faces.at<float>(row, col) / scale);
  }
  return faces;
}

void write_reason(char* reason, std::int32_t capacity, const std::string& text) {
  if (reason == nullptr || capacity < 1) return;
  // One byte is kept for the terminator: with capacity 8, "too_small" is written as "too_sma" and
  // a zero byte.
  const std::size_t length = std::min(text.size(), static_cast<std::size_t>(capacity) - 1);
  std::memcpy(reason, text.data(), length);
  reason[length] = '\0';
}

std::int32_t reject(std::string& reason, const char* why) {
  reason = why;
  return 3;
}

// Answers 0 with the embedding written, 1 for no face, 2 for several, and 3 for a single face that
// fails a check, with the word for it in `reason`. Model and image errors throw.
std::int32_t embed(const std::uint8_t* pixels, int width, int height, const char* detector_path,
                   const char* recognizer_path, float* embedding, float* quality, std::string& reason) {
  // In order: the face's score, the crop's mean gray level, how the face was found (0 frame, 1
  // enhanced, 2 turned) and the number of faces. It is reported at each stage, so the caller has
  // what was known when a later step rejects or throws.
  std::array<float, 4> record{};
  auto report = [&] {
    if (quality != nullptr) std::copy(record.begin(), record.end(), quality);
  };
  Models& cache = models();
  load(cache, detector_path, recognizer_path);

  // A view of the caller's pixels, not a copy: rows must be packed at width * 4 bytes.
  const cv::Mat bgra(height, width, CV_8UC4, const_cast<std::uint8_t*>(pixels));
  cv::Mat frame;
  cv::cvtColor(bgra, frame, cv::COLOR_BGRA2BGR);

  struct Attempt {
    int source;  // 0 the frame, 1 enhanced, 2 and 3 turned
    int limit;
  };
  constexpr std::array<Attempt, 6> kAttempts = {{{0, 320}, {0, 640}, {1, 320}, {1, 640}, {2, 320}, {3, 320}}};
  cv::Mat enhanced;
  cv::Mat image;
  cv::Mat faces;
  float how = 0;
  // Stops at the first attempt that finds anything, even several faces. `image` then still holds
  // the copy that was searched; the box and landmarks are in its coordinates, so the checks and
  // alignCrop below must use it and not `frame`.
  for (const Attempt& attempt : kAttempts) {
    if (attempt.source >= 1 && enhanced.empty()) enhanced = enhance(frame);
    if (attempt.source == 0) {
      image = frame;
    } else if (attempt.source == 1) {
      image = enhanced;
    } else {
      image = rotated(enhanced, attempt.source == 2 ? -20.0 : 20.0);
    }
    faces = detect(*cache.detector, image, attempt.limit);
    if (!faces.empty()) {
      how = static_cast<float>(std::min(attempt.source, 2));
      break;
    }
  }
  if (faces.empty()) {
    report();
    return 1;
  }
  if (faces.rows > 1) {
    record[3] = static_cast<float>(faces.rows);
    report();
    return 2;
  }
  const cv::Mat face = faces.row(0).clone();
  const float* v = face.ptr<float>(0);
  record[0] = v[14];
  record[2] = how;
  record[3] = 1;
  report();
  // Comparisons with NaN are false, so a broken box would otherwise pass the size and pose checks
  // below.
  for (int i = 0; i < 15; ++i) {
    if (!std::isfinite(v[i])) throw std::runtime_error("Invalid face landmarks");
  }
  const double x = v[0], y = v[1], w = v[2], h = v[3];
  const double visible_w = std::min(x + w, static_cast<double>(image.cols)) - std::max(x, 0.0);
  const double visible_h = std::min(y + h, static_cast<double>(image.rows)) - std::max(y, 0.0);
  const double visible = (visible_w <= 0 || visible_h <= 0 || w <= 0 || h <= 0) ? 0.0 : visible_w * visible_h;
  if (w < kMinFace || h < kMinFace) return reject(reason, "too_small");
  // A box at x = -30 with sides of 100 shows 70 * 100 = 7000 of its 10000 square pixels, under the
  // 8000 needed, and is rejected.
  if (visible < 0.8 * w * h) return reject(reason, "cropped_face");
  // Values 4 to 7 are the two eye points; a head turned far aside brings them close together.
  if (std::hypot(v[4] - v[6], v[5] - v[7]) < 10.0) return reject(reason, "extreme_pose");

  cv::Mat crop;
  cache.recognizer->alignCrop(image, face, crop);
  const auto [mean, deviation] = gray_level(crop);
  record[1] = static_cast<float>(mean);
  report();
  if (mean < 10 || deviation < 6) return reject(reason, "too_dark");
  // Only a crop from the plain frame is enhanced here, since the other sources were enhanced
  // already. record[1] keeps the mean from before this step.
  if (mean < 65 && how == 0) {
    crop = enhance(crop);
    record[2] = 1;
    report();
  }
  cv::Mat feature;
  cache.recognizer->feature(crop, feature);
  if (feature.total() != kEmbeddingSize) throw std::runtime_error("Unexpected SFace embedding dimensions");
  feature = feature.reshape(1, 1);
  feature.convertTo(feature, CV_32F);
  // At unit length, the dot product of two embeddings is their cosine similarity.
  cv::normalize(feature, feature);
  std::copy_n(feature.ptr<float>(0), kEmbeddingSize, embedding);
  return 0;
}

}  // namespace

double scale_to_limit(const cv::Mat& image, int limit, cv::Mat& scaled) {
  const double scale = std::min(static_cast<double>(limit) / std::max(image.cols, image.rows), 1.0);
  cv::resize(image, scaled, cv::Size(), scale, scale, cv::INTER_AREA);
  return scale;
}

cv::Mat enhance(const cv::Mat& bgr) {
  cv::Mat lab;
  cv::cvtColor(bgr, lab, cv::COLOR_BGR2Lab);
  std::vector<cv::Mat> channels;
  cv::split(lab, channels);
  cv::createCLAHE(2.0, cv::Size(8, 8))->apply(channels[0], channels[0]);
  cv::merge(channels, lab);
  cv::Mat out;
  cv::cvtColor(lab, out, cv::COLOR_Lab2BGR);
  if (gray_level(out).first < 75) {
    cv::Mat table(1, 256, CV_8U);
    for (int value = 0; value < 256; ++value) {
      // The exponent below 1 lifts dark values and keeps both ends: 0 stays 0, 64 becomes 97, 255
      // stays 255.
      const double mapped = std::nearbyint(255.0 * std::pow(value / 255.0, 0.7));
      table.at<std::uint8_t>(value) = static_cast<std::uint8_t>(std::clamp(mapped, 0.0, 255.0));
    }
    cv::LUT(out, table, out);
  }
  return out;
}

cv::Mat rotated(const cv::Mat& bgr, double degrees) {
  const cv::Mat turn = cv::getRotationMatrix2D(cv::Point2f(bgr.cols * 0.5f, bgr.rows * 0.5f), degrees, 1.0);
  cv::Mat out;
  cv::warpAffine(bgr, out, turn, bgr.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar());
  return out;
}

std::pair<double, double> gray_level(const cv::Mat& bgr) {
  cv::Mat gray;
  cv::cvtColor(bgr, gray, cv::COLOR_BGR2GRAY);
  cv::Scalar mean;
  cv::Scalar deviation;
  cv::meanStdDev(gray, mean, deviation);
  return {mean[0], deviation[0]};
}

}  // namespace tovu::native::face

extern "C" int32_t tovu_vision_face_embedding(const uint8_t* pixels, int32_t width, int32_t height,
                                              const char* detector_model, const char* recognizer_model,
                                              float* embedding, float* quality, char* reason,
                                              int32_t reason_capacity) {
  using namespace tovu::native::face;
  if (quality != nullptr) std::fill_n(quality, 4, 0.0f);
  if (width < 1 || width > kMaxSide || height < 1 || height > kMaxSide || pixels == nullptr ||
      detector_model == nullptr || recognizer_model == nullptr || embedding == nullptr) {
    write_reason(reason, reason_capacity, "Invalid camera frame dimensions");
    return -1;
  }
  try {
    // Held for the whole run, because calls share the cached networks and the detector's input
    // size.
    std::lock_guard lock(model_mutex);
    std::string rejected;
    const std::int32_t result =
        embed(pixels, width, height, detector_model, recognizer_model, embedding, quality, rejected);
    if (result == 3) write_reason(reason, reason_capacity, rejected);
    return result;
  } catch (const std::exception& error) {
    write_reason(reason, reason_capacity, error.what());
    return -1;
  } catch (...) {
    write_reason(reason, reason_capacity, "Face embedding failed");
    return -1;
  }
}
