/*
 * Runs one identity action from the camera burst to the answer. verify_identity holds the identity
 * lock while decide reads the cached profile, refuses what the profile or the model files rule
 * out, captures the frames and turns each into an embedding. The embeddings then pass the count,
 * recency and consistency checks, and the profile match where the action needs one, before an
 * owner is confirmed or a sample is stored. An error result means the action could not be carried
 * out, while an Outcome carries an answer, including "unavailable" for camera and quality
 * problems.
 */
#include "platform/face/verify.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "TovuNative/bridge.h"
#include "TovuNative/camera.h"
#include "TovuNative/face.h"
#include "base/log.h"
#include "platform/camera/preview.h"
#include "platform/face/identity.h"

namespace tovu::platform::face {
namespace {

using storage::face::Embedding;

// The limit for each side of a frame. With kMaxFrames it bounds the copy in capture to 1920 * 1920
// * 4 * 8 = 117,964,800 bytes.
constexpr int kMaxSide = 1920;
// Serves twice: as the fewest frames a burst may return, and as the fewest usable embeddings for a
// decision.
constexpr int kMinFrames = 3;
constexpr int kMaxFrames = 8;
constexpr std::size_t kReasonBuffer = 1024;
constexpr std::string_view kBusy = "身份操作正在进行，请稍后";
constexpr std::string_view kDefaultAdvice =
    "请先检查预览。可用日常坐姿录入，低位摄像头无需搬到正前方；如果五官太暗或未完整入镜，请补光或微调角度";

// Any reason not listed falls through to the general advice, so a new reason from the native side
// still gives a readable message.
std::string quality_message(std::string_view reason) {
  if (reason == "too_small") return "人脸在画面中太小，请稍微靠近摄像头";
  if (reason == "cropped_face") return "人脸未完整入镜，请调整坐姿，让额头到下巴都在画面中";
  if (reason == "extreme_pose") return "当前角度遮住了过多五官，请让双眼和鼻子保持可见";
  if (reason == "too_dark") return "五官信息过暗或对比度过低，请适当补光";
  return "部分画面质量不足，请保持当前姿势后重试";
}

// The frames of one burst, copied out of the bridge's buffer.
struct Frames {
  std::vector<std::uint8_t> pixels;
  int width = 0;
  int height = 0;
  int count = 0;
};

// The burst, or the detail of "unavailable".
Result<Frames> capture(const std::string& identifier) {
  void* pixels = nullptr;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t count = 0;
  const std::int32_t status = tovu_camera_burst(identifier.c_str(), &pixels, &width, &height, &count);
  // Declared before the first return, so the native buffer is freed on each path below, including
  // a failed status that still set the pointer.
  struct Release {
    void* pixels;
    ~Release() {
      if (pixels) tovu_native_free(pixels);
    }
  } release{pixels};
  if (status != 0) return fail(camera::status_message(status));
  if (!pixels) return fail("Camera returned no frames");
  // These checks must come before the size is computed: negative or huge values would otherwise
  // turn into a wrong length for the copy.
  if (width < 1 || width > kMaxSide || height < 1 || height > kMaxSide || count < kMinFrames ||
      count > kMaxFrames) {
    return fail("Camera returned invalid frame dimensions");
  }
  Frames frames;
  frames.width = width;
  frames.height = height;
  frames.count = count;
  // The cast on the first factor makes the whole product std::size_t. Four bytes per pixel: three
  // frames of 640 by 480 give 640 * 480 * 3 * 4 = 3,686,400 bytes.
  const std::size_t bytes = static_cast<std::size_t>(width) * height * count * 4;
  const auto* start = static_cast<const std::uint8_t*>(pixels);
  frames.pixels.assign(start, start + bytes);
  return frames;
}

std::string summary(const Outcome& outcome) {
  return "已采集 " + std::to_string(outcome.captured_frames) + " 帧，" + std::to_string(outcome.detected_frames) +
         " 帧检测到人脸，" + std::to_string(outcome.usable_frames) + " 帧可用于比对";
}

// Used when a burst is given up halfway, so the answer does not show counts from only part of the
// frames.
void zero_counters(Outcome& outcome) {
  outcome.captured_frames = outcome.detected_frames = outcome.usable_frames = outcome.enhanced_frames = 0;
}

// Steps from the action check to the outcome, under the identity lock.
Result<Outcome> decide(std::string_view action, const std::filesystem::path& resources,
                       std::string_view camera_id) {
  // Takes the cache lock only for the copy, so other readers are not held up while the camera and
  // the models run.
  auto held = cached_profile();
  if (!held) return fail(std::move(held.error()));
  const Profile profile = std::move(*held);
  Outcome outcome;
  outcome.enrolled = profile.has_value();
  const std::size_t samples = profile ? profile->size() : 0;
  // A missing profile is a regular answer for "verify", but an error for "enroll_add", which needs
  // an existing profile to extend.
  if (action == "verify" && !profile) {
    outcome.outcome = "unenrolled";
    outcome.detail = "请先录入本人身份，再进行核验";
    outcome.enrolled = false;
    return outcome;
  }
  if (action == "enroll_add" && !profile) return fail("请先录入本人身份，再补充角度");
  if (action == "enroll" && profile) return fail("已存在身份档案，请先移除后再重新录入");
  if (action == "enroll_add" && samples >= storage::face::kMaxSamples) {
    return fail("已保存 5 组角度样本，暂不再添加；如需重建档案，请移除后重新录入");
  }
  auto detector = model_path(resources, kDetectorModel);
  if (!detector) return fail(std::move(detector.error()));
  auto recognizer = model_path(resources, kRecognizerModel);
  if (!recognizer) return fail(std::move(recognizer.error()));

  // The default from here on: the later returns that set only a detail answer "unavailable".
  outcome.outcome = "unavailable";
  auto device = camera::resolve_device(camera_id);
  if (!device) {
    outcome.detail = device.error().message;
    return outcome;
  }
  // The identifier goes to the bridge as a C string, which would end at an embedded NUL and name a
  // different device.
  if (device->find('\0') != std::string::npos) {
    outcome.detail = "Invalid camera identifier";
    return outcome;
  }
  auto frames = capture(*device);
  if (!frames) {
    outcome.detail = frames.error().message;
    return outcome;
  }

  // Named strings keep the c_str() pointers valid for all the calls in the loop.
  const std::string detector_text = detector->string();
  const std::string recognizer_text = recognizer->string();
  // The distance between frames in the buffer: frame i starts at frame_bytes * i, so with 640 by
  // 480 frames, frame 2 starts at byte 2,457,600.
  const std::size_t frame_bytes = static_cast<std::size_t>(frames->width) * frames->height * 4;
  std::vector<Embedding> usable;
  std::optional<int> last_usable;
  std::optional<std::string> last_quality;
  outcome.captured_frames = static_cast<std::uint64_t>(frames->count);
  for (int i = 0; i < frames->count; ++i) {
    Embedding embedding{};
    float quality[4] = {};
    char reason[kReasonBuffer] = {};
    const std::int32_t result =
        tovu_face_embedding(frames->pixels.data() + frame_bytes * i, frames->width, frames->height,
                            detector_text.c_str(), recognizer_text.c_str(), embedding.data(), quality, reason,
                            static_cast<std::int32_t>(kReasonBuffer));
    // Counted before the result is looked at, so a frame later rejected for quality can still
    // count as detected.
    if (quality[3] > 0) ++outcome.detected_frames;
    if (quality[2] > 0) ++outcome.enhanced_frames;
    if (result == 0) {
      // similarity is a bare dot product, so each embedding must have norm 1 before it is compared
      // or averaged.
      auto normalised = storage::face::normalized_mean({embedding});
      if (!normalised) return fail(std::move(normalised.error()));
      usable.push_back(*normalised);
      last_usable = i;
    } else if (result == 1) {
      // Adds neither a usable frame nor a quality reason; the burst goes on.
      continue;
    } else if (result == 2) {
      // One such frame ends the whole burst, even when earlier frames were usable, because the
      // samples could belong to different people.
      zero_counters(outcome);
      outcome.outcome = "multiple";
      outcome.detail = "采样中检测到多个人脸，请确保只有你一人在镜头前后重试";
      return outcome;
    } else if (result == 3) {
      // Later reasons overwrite earlier ones, so the user is told about the most recent problem.
      last_quality = quality_message(reason);
    } else {
      log::warn("FACE_MODEL_FAILED details=redacted");
      zero_counters(outcome);
      outcome.detail = "人脸模型处理失败，请检查模型文件后重试";
      return outcome;
    }
  }
  outcome.usable_frames = usable.size();
  // Built after usable_frames is set, since the text includes that count; the messages below all
  // start with it.
  const std::string counted = summary(outcome);
  if (usable.size() < static_cast<std::size_t>(kMinFrames)) {
    // With 8 frames captured and none detected the answer is "absent"; with 5 detected and 2
    // usable it is "unavailable", with the last quality reason or the default advice.
    outcome.outcome = outcome.detected_frames == 0 ? "absent" : "unavailable";
    outcome.detail = counted + "，至少需要 3 帧。" + last_quality.value_or(std::string(kDefaultAdvice)) + "。";
    return outcome;
  }
  // The usable count checked above guarantees that last_usable has a value. Of 8 frames, index 6
  // or 7 must be usable: a last usable index of 5 is below 8 - 2 and is refused, since the person
  // may have left.
  if (*last_usable < frames->count - 2) {
    outcome.detail = counted + "，但最后的画面未检测到可用人脸，请保持当前姿势直到采样结束。";
    return outcome;
  }
  auto mean = storage::face::normalized_mean(usable);
  if (!mean) return fail(std::move(mean.error()));
  // One embedding below the limit is enough to refuse the burst, which keeps a mixture of poses or
  // faces from being averaged into one sample.
  if (!consistent(usable, *mean)) {
    outcome.detail = counted + "，但样本差异较大。每次保持一个角度，左右或仰拍角度请分次补充。";
    return outcome;
  }
  if (action == "verify" || action == "enroll_add") {
    if (!profile) return fail("身份档案已被移除，请重新录入");
    // "enroll_add" has to match as well, so a new angle is accepted only when the present samples
    // already recognise it.
    if (!matches_profile(usable, *profile)) {
      outcome.outcome = "stranger";
      outcome.detail = counted + "，但未能稳定匹配本人。补充角度时请从已有角度逐步调整；身份匹配标准不会自动降低。";
      outcome.enrolled = true;
      return outcome;
    }
  }
  if (action == "verify") {
    outcome.outcome = "owner";
    outcome.detail = counted + "，身份核验通过。";
    outcome.enrolled = true;
    return outcome;
  }
  std::vector<Embedding> stored = profile ? *profile : std::vector<Embedding>();
  // The burst adds a single sample, its mean, at the end: 2 stored samples and 8 usable frames
  // give 3 samples, not 10. The order stays oldest first.
  stored.push_back(*mean);
  auto bytes = storage::face::encode_profile(stored);
  if (!bytes) return fail(std::move(bytes.error()));
  auto written = store_profile(*bytes);
  // Wiped before the write result is checked, so the encoded profile is cleared after a failed
  // write too.
  std::fill(bytes->begin(), bytes->end(), '\0');
  if (!written) return fail(std::move(written.error()));
  {
    // The cache changes only after the file is written, so a failed write leaves readers with the
    // old profile. The identity lock is already held here, which keeps the lock order.
    auto cache = profile_cache().lock(std::string(kProfileUnreadable));
    if (!cache) return fail(std::move(cache.error()));
    (*cache)->loaded = Result<Profile>(Profile(stored));
  }
  outcome.outcome = action == "enroll" ? "enrolled" : "updated";
  outcome.detail = counted + "。身份样本已保存，当前共 " + std::to_string(stored.size()) + " 组角度；未保存照片。";
  outcome.enrolled = true;
  return outcome;
}

}  // namespace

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
  // The overload with an error code does not throw; a path that cannot be examined counts as
  // missing.
  if (!std::filesystem::is_regular_file(path, error)) return fail("缺少人脸模型文件：" + std::string(name));
  if (path.string().find('\0') != std::string::npos) return fail("人脸模型路径无效");
  return path;
}

bool models_present(const std::filesystem::path& resources) {
  return model_path(resources, kDetectorModel).has_value() && model_path(resources, kRecognizerModel).has_value();
}

float similarity(const Embedding& a, const Embedding& b) {
  float sum = 0;
  // There is no division by the norms, so the sum is a cosine only for inputs of norm 1.
  for (std::size_t i = 0; i < a.size(); ++i) sum += a[i] * b[i];
  return sum;
}

bool consistent(const std::vector<Embedding>& embeddings, const Embedding& mean) {
  return std::ranges::all_of(embeddings,
                             [&](const Embedding& embedding) { return similarity(embedding, mean) >= kConsistentSimilarity; });
}

bool matches_profile(const std::vector<Embedding>& embeddings, const std::vector<Embedding>& samples) {
  // The size check is needed because all_of is true for an empty list, which would accept a burst
  // without embeddings.
  if (embeddings.size() < static_cast<std::size_t>(kMinFrames) || samples.empty()) return false;
  // Different frames may match different samples: 0.50 with the first and 0.49 with the second
  // both pass, but one frame whose best value is 0.47 fails the whole burst.
  return std::ranges::all_of(embeddings, [&](const Embedding& embedding) {
    return std::ranges::any_of(samples,
                               [&](const Embedding& sample) { return similarity(embedding, sample) >= kMatchSimilarity; });
  });
}

Result<Outcome> verify_identity(std::string_view action, const std::filesystem::path& resources,
                                std::string_view camera_id) {
  const auto started = std::chrono::steady_clock::now();
  if (action != "verify" && action != "enroll" && action != "enroll_add") return fail(std::string(kUnknownAction));
  // Held until the function returns, so no other identity operation changes the profile between
  // the decision and the count below. A broken lock gives the same busy answer as a held one.
  auto run = identity_lock().try_lock();
  if (!run) return fail(std::string(kBusy));
  auto outcome = decide(action, resources, camera_id);
  if (!outcome) return outcome;
  const auto elapsed = std::chrono::steady_clock::now() - started;
  outcome->elapsed_ms = static_cast<std::uint64_t>(
      std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()));
  // Read again because an enrolment may have just changed the cache. An unreadable profile counts
  // as 0 here and does not undo the outcome.
  auto now = cached_profile();
  outcome->profile_count = now && *now ? (*now)->size() : 0;
  return outcome;
}

Result<Outcome> verification_unit(std::string_view action, const std::filesystem::path& resources,
                                  std::string_view camera_id, const std::shared_ptr<std::atomic<bool>>& keep_going) {
  // The flag is looked at once, before the work starts; clearing it later does not stop a running
  // check. A null flag means the check cannot be cancelled.
  if (keep_going && !keep_going->load(std::memory_order_acquire)) return fail(std::string(kCancelled));
  return verify_identity(action, resources, camera_id);
}

}  // namespace tovu::platform::face
