#include "platform/face/verify.h"

#include <chrono>

#include "storage/face/profile.h"

namespace tovu::platform::face {

bool Outcome::confirmed() const { return outcome == "owner" || outcome == "enrolled" || outcome == "updated"; }

json::Value to_value(const Outcome& outcome) {
  json::Object object;
  object["outcome"] = outcome.outcome;
  object["detail"] = outcome.detail ? json::Value(*outcome.detail) : json::Value(nullptr);
  object["enrolled"] = outcome.enrolled;
  object["elapsed_ms"] = outcome.elapsed_ms;
  object["captured_frames"] = outcome.captured_frames;
  object["detected_frames"] = outcome.detected_frames;
  object["usable_frames"] = outcome.usable_frames;
  object["enhanced_frames"] = outcome.enhanced_frames;
  object["profile_count"] = outcome.profile_count;
  return json::Value(std::move(object));
}

Result<std::filesystem::path> model_path(const std::filesystem::path& resources, std::string_view name) {
  std::filesystem::path path = resources / "models" / name;
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return fail("缺少人脸模型文件：" + std::string(name));
  return path;
}

bool models_present(const std::filesystem::path& resources) {
  return model_path(resources, kDetectorModel).has_value() && model_path(resources, kRecognizerModel).has_value();
}

Result<Outcome> verification_unit(std::string_view action, const std::filesystem::path& resources,
                                  const std::filesystem::path& data_dir, std::string_view camera_id,
                                  const std::shared_ptr<std::atomic<bool>>& keep_going) {
  (void)camera_id;
  if (keep_going && !keep_going->load(std::memory_order_acquire)) return fail(std::string(kCancelled));
  const auto started = std::chrono::steady_clock::now();
  if (action != "verify" && action != "enroll" && action != "enroll_add") return fail(std::string(kUnknownAction));
  auto samples = storage::face::identity_profile_status(data_dir);
  if (!samples) return fail(std::move(samples.error()));
  const bool profile = *samples > 0;
  Outcome outcome;
  outcome.enrolled = profile;
  if (action == "verify" && !profile) {
    outcome.outcome = "unenrolled";
    outcome.detail = "请先录入本人身份，再进行核验";
    outcome.enrolled = false;
  } else if (action == "enroll_add" && !profile) {
    return fail("请先录入本人身份，再补充角度");
  } else if (action == "enroll" && profile) {
    return fail("已存在身份档案，请先移除后再重新录入");
  } else if (action == "enroll_add" && *samples >= storage::face::kMaxSamples) {
    return fail("已保存 5 组角度样本，暂不再添加；如需重建档案，请移除后重新录入");
  } else {
    if (auto detector = model_path(resources, kDetectorModel); !detector) return fail(std::move(detector.error()));
    if (auto recognizer = model_path(resources, kRecognizerModel); !recognizer) {
      return fail(std::move(recognizer.error()));
    }
    // No camera burst in this build.
    outcome.outcome = "unavailable";
    outcome.detail = "摄像头暂时不可用，请稍后重试";
  }
  const auto elapsed = std::chrono::steady_clock::now() - started;
  outcome.elapsed_ms = static_cast<std::uint64_t>(
      std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()));
  outcome.profile_count = *samples;
  return outcome;
}

}  // namespace tovu::platform::face
