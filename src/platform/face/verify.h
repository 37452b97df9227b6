// The owner's face check as the service runs it: verification ("verify"),
// enrolment ("enroll") and adding an angle ("enroll_add") over one camera
// burst, the model files of the resources directory, and the verification
// unit that the camera presence check and the enrolment actions await.
//
//   auto outcome = platform::face::verification_unit("verify", resources, "default", flag);
//
// A call tries the identity lock and never waits for it: a second call
// while one runs answers "身份操作正在进行，请稍后". Everything decided from
// the profile and the model files is decided before the camera opens. Each
// frame's embedding must be usable for at least 3 frames, one of them among
// the last two, all within a cosine of 0.7 of their mean; a frame matches
// the profile when it reaches 0.48 with one stored sample.
#ifndef TOVU_PLATFORM_FACE_VERIFY_H_
#define TOVU_PLATFORM_FACE_VERIFY_H_

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/json/value.h"
#include "storage/face/profile.h"

namespace tovu::platform::face {

inline constexpr std::string_view kDetectorModel = "face_detection_yunet_2023mar.onnx";
inline constexpr std::string_view kRecognizerModel = "face_recognition_sface_2021dec.onnx";
inline constexpr std::string_view kUnknownAction = "未知的身份操作";
inline constexpr std::string_view kCancelled = "自动核验已取消";

// One check's answer. Confirmed: "owner", "enrolled" or "updated".
struct Outcome {
  std::string outcome;
  std::optional<std::string> detail;
  bool enrolled = false;
  std::uint64_t elapsed_ms = 0;
  std::uint64_t captured_frames = 0;
  std::uint64_t detected_frames = 0;
  std::uint64_t usable_frames = 0;
  std::uint64_t enhanced_frames = 0;
  std::uint64_t profile_count = 0;

  bool confirmed() const;
};

// The nine keys (a missing detail as null).
json::Value to_value(const Outcome& outcome);

// resources/models/name when it is a regular file, else
// "缺少人脸模型文件：{name}".
Result<std::filesystem::path> model_path(const std::filesystem::path& resources, std::string_view name);
// Both model files are there.
bool models_present(const std::filesystem::path& resources);

inline constexpr float kMatchSimilarity = 0.48f;
inline constexpr float kConsistentSimilarity = 0.7f;
// The cosine of two embeddings of norm 1, summed in index order.
float similarity(const storage::face::Embedding& a, const storage::face::Embedding& b);
// Every embedding reaches kConsistentSimilarity with `mean`.
bool consistent(const std::vector<storage::face::Embedding>& embeddings, const storage::face::Embedding& mean);
// At least 3 embeddings, each reaching kMatchSimilarity with some sample.
bool matches_profile(const std::vector<storage::face::Embedding>& embeddings,
                     const std::vector<storage::face::Embedding>& samples);

// Blocking, on the pool for blocking work (the burst refuses the main
// thread). An error text, or the outcome.
Result<Outcome> verify_identity(std::string_view action, const std::filesystem::path& resources,
                                std::string_view camera_id);

// The same, unless the cleared `keep_going` flag answers kCancelled first.
Result<Outcome> verification_unit(std::string_view action, const std::filesystem::path& resources,
                                  std::string_view camera_id, const std::shared_ptr<std::atomic<bool>>& keep_going);

}  // namespace tovu::platform::face

#endif  // TOVU_PLATFORM_FACE_VERIFY_H_
