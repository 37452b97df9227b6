// The owner's face check as the service runs it: the model files of the
// resources directory and the verification unit that the camera presence
// check and the enrolment actions await.
//
//   auto outcome = platform::face::verification_unit("verify", resources, "default", flag);
//
// This build has no face pipeline yet: the unit answers what is decided
// before any camera work (the action check, "unenrolled" for "verify"
// without a profile, the enrolment refusals, a missing model file) over the
// stored profile, and otherwise that the camera is unavailable.
#ifndef TOVU_PLATFORM_FACE_VERIFY_H_
#define TOVU_PLATFORM_FACE_VERIFY_H_

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json/value.h"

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

// Blocking. A cleared `keep_going` flag answers kCancelled untouched.
Result<Outcome> verification_unit(std::string_view action, const std::filesystem::path& resources,
                                  const std::filesystem::path& data_dir, std::string_view camera_id,
                                  const std::shared_ptr<std::atomic<bool>>& keep_going);

}  // namespace tovu::platform::face

#endif  // TOVU_PLATFORM_FACE_VERIFY_H_
