// Verification and enrolment over the fake camera's bursts and the tests'
// own models: what is refused before the camera, how the frames of a burst
// count, matching, storing angles, and the identity lock.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/face/face_data.h"
#include "platform/face/identity.h"
#include "platform/face/verify.h"
#include "support/face_camera.h"
#include "support/face_models.h"

namespace {

namespace face = tovu::platform::face;
namespace fs = std::filesystem;
using tovu::storage::face::Embedding;
using namespace tovu::testing;
using Frame = std::vector<std::uint8_t>;

// Each of these three frames is drawn once, on first use, and then shared by the tests.
const Frame& owner() {
  static const Frame frame = face_frame(kOneFace, kOwner);
  return frame;
}
const Frame& stranger() {
  static const Frame frame = face_frame(kOneFace, kStranger);
  return frame;
}
const Frame& nobody() {
  static const Frame frame = face_frame(kNoCode, kTeal);
  return frame;
}

// Joins the outcome and its detail, with "-" when there is no detail. The "error " prefix keeps a
// failed call apart from an outcome that merely reports a refusal.
std::string answer(const tovu::Result<face::Outcome>& outcome) {
  return outcome ? outcome->outcome + ": " + outcome->detail.value_or("-") : "error " + outcome.error().message;
}

class Verification : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_identity();
    std::string pattern = (fs::temp_directory_path() / "tovu-face-resources-XXXXXX").string();
    resources_ = ::mkdtemp(pattern.data());
    install_face_models(resources_);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(resources_, ignored);
  }

  // The action over a burst of `frames` (none: the camera is not expected).
  tovu::Result<face::Outcome> run(const std::string& action, std::vector<Frame> frames = {}) {
    std::future<bool> fed;
    // The burst is offered before the action starts, because the action blocks until its frames
    // arrive.
    if (!frames.empty()) fed = camera_.feed(std::move(frames), kFaceFrameWidth, kFaceFrameHeight);
    // The lambda borrows the locals by reference, which holds because get() waits for it to end
    // before this function returns.
    auto outcome = std::async(std::launch::async, [&] { return face::verify_identity(action, resources_, "cam-1"); }).get();
    // The future is valid only when frames were given; calling get() on an empty one is not
    // allowed.
    if (fed.valid()) {
      EXPECT_TRUE(fed.get()) << "the camera was never asked for a burst";
    }
    return outcome;
  }

  fs::path resources_;
  FaceCamera camera_;
};

// Unknown actions, a missing or full profile and missing model files must all be answered without
// turning the camera on. None of these runs supplies frames.
TEST_F(Verification, WhatIsDecidedBeforeTheCameraNeverOpensIt) {
  auto unenrolled = run("verify");
  ASSERT_TRUE(unenrolled);
  EXPECT_EQ(answer(unenrolled), "unenrolled: 请先录入本人身份，再进行核验");
  EXPECT_FALSE(unenrolled->enrolled);
  EXPECT_EQ(unenrolled->profile_count, 0u);
  EXPECT_EQ(unenrolled->captured_frames, 0u);

  struct Case {
    const char* action;
    std::size_t samples;
    const char* removed_model;  // null: both present
    std::string answer;
  };
  // Action names are case-sensitive, so "Verify" is unknown. Adding needs between one and four
  // stored samples, while a first enrolment needs none.
  const std::vector<Case> cases = {
      {"Verify", 1, nullptr, "error 未知的身份操作"},
      {"enroll_add", 0, nullptr, "error 请先录入本人身份，再补充角度"},
      {"enroll", 1, nullptr, "error 已存在身份档案，请先移除后再重新录入"},
      {"enroll_add", 5, nullptr, "error 已保存 5 组角度样本，暂不再添加；如需重建档案，请移除后重新录入"},
      {"enroll", 0, "face_recognition_sface_2021dec.onnx", "error 缺少人脸模型文件：face_recognition_sface_2021dec.onnx"},
      {"verify", 2, "face_detection_yunet_2023mar.onnx", "error 缺少人脸模型文件：face_detection_yunet_2023mar.onnx"},
  };
  for (const Case& c : cases) {
    // The previous case may have left a profile or removed a model, so both are restored. The
    // reset also leaves the cache unloaded, so a file written after it is seen without a refresh.
    reset_identity();
    install_face_models(resources_);
    if (c.samples > 0) write_owner_file(profile_bytes(c.samples));
    if (c.removed_model) fs::remove(resources_ / "models" / c.removed_model);
    EXPECT_EQ(answer(run(c.action)), c.answer) << c.action;
  }
  // Covers the unenrolled call and the whole table, as the fixture's camera lives through all of
  // them.
  EXPECT_TRUE(camera_.opened().empty());
}

TEST_F(Verification, TheLastUsableFrameMustBeAmongTheLastTwo) {
  const std::string counted = "已采集 8 帧，5 帧检测到人脸，5 帧可用于比对";
  // The last usable frame is the fifth of eight, and the last two are the seventh and eighth. Five
  // usable frames are more than the three required, yet nothing is saved.
  auto early = run("enroll", {owner(), owner(), owner(), owner(), owner(), nobody(), nobody(), nobody()});
  EXPECT_EQ(answer(early), "unavailable: " + counted + "，但最后的画面未检测到可用人脸，请保持当前姿势直到采样结束。");
  EXPECT_FALSE(fs::exists(owner_file()));

  // Now the seventh frame is usable, which is enough although the eighth and the sixth show
  // nobody.
  auto late = run("enroll", {owner(), owner(), owner(), owner(), owner(), nobody(), owner(), nobody()});
  ASSERT_TRUE(late) << late.error().message;
  EXPECT_EQ(answer(late), "enrolled: 已采集 8 帧，6 帧检测到人脸，6 帧可用于比对。身份样本已保存，当前共 1 组角度；未保存照片。");
  EXPECT_EQ(late->usable_frames, 6u);
  EXPECT_EQ(late->profile_count, 1u);
  EXPECT_EQ(fs::file_size(owner_file()), 525u);
}

TEST_F(Verification, TooFewUsableFramesAnswerAbsentOrUnavailable) {
  // With no face in any frame the outcome is "absent". Faces that were found but cannot be used
  // give "unavailable" instead, with a hint about the cause.
  const std::vector<Frame> empty(4, nobody());
  auto absent = run("enroll", empty);
  EXPECT_EQ(answer(absent),
            "absent: 已采集 4 帧，0 帧检测到人脸，0 帧可用于比对，至少需要 3 帧。请先检查预览。可用日常坐姿录入，"
            "低位摄像头无需搬到正前方；如果五官太暗或未完整入镜，请补光或微调角度。");
  ASSERT_TRUE(absent);
  EXPECT_EQ(absent->captured_frames, 4u);

  auto small = run("enroll", std::vector<Frame>(5, face_frame(kSmallFace, kOwner)));
  EXPECT_EQ(answer(small), "unavailable: 已采集 5 帧，5 帧检测到人脸，0 帧可用于比对，至少需要 3 帧。"
                           "人脸在画面中太小，请稍微靠近摄像头。");
  ASSERT_TRUE(small);
  EXPECT_EQ(small->detected_frames, 5u);

  // One frame with two faces ends the attempt, even though the other three would have met the
  // minimum.
  auto several = run("enroll", {owner(), face_frame(kTwoFaces, kOwner), owner(), owner()});
  EXPECT_EQ(answer(several), "multiple: 采样中检测到多个人脸，请确保只有你一人在镜头前后重试");
  ASSERT_TRUE(several);
  // The counts are unsigned, so a sum of 0 means that each of them is 0.
  EXPECT_EQ(several->captured_frames + several->detected_frames + several->usable_frames, 0u);
  EXPECT_FALSE(fs::exists(owner_file()));
}

TEST_F(Verification, EnrolmentGrowsToFiveAnglesAndOnlyTheOwnerMatches) {
  // Three frames, the smallest burst that can be used.
  const std::vector<Frame> burst(3, owner());
  ASSERT_EQ(run("enroll", burst)->outcome, "enrolled");
  auto verified = run("verify", burst);
  ASSERT_TRUE(verified);
  EXPECT_EQ(answer(verified), "owner: 已采集 3 帧，3 帧检测到人脸，3 帧可用于比对，身份核验通过。");
  EXPECT_TRUE(verified->confirmed());

  // New angles must match the stored owner first. A stranger's burst is not an error but an
  // outcome, and the file keeps its one sample, 13 + 512 = 525 bytes.
  auto foreign = run("enroll_add", std::vector<Frame>(3, stranger()));
  ASSERT_TRUE(foreign);
  EXPECT_EQ(foreign->outcome, "stranger");
  EXPECT_TRUE(foreign->enrolled);
  EXPECT_EQ(fs::file_size(owner_file()), 525u);

  for (int added = 2; added <= 5; ++added) {
    auto more = run("enroll_add", burst);
    ASSERT_TRUE(more);
    EXPECT_EQ(more->outcome, "updated") << answer(more);
    EXPECT_EQ(more->profile_count, static_cast<std::uint64_t>(added));
  }
  // Five samples: 13 + 5 * 512 = 2573. The next attempt is refused without a burst.
  EXPECT_EQ(fs::file_size(owner_file()), 2573u);
  EXPECT_EQ(answer(run("enroll_add")), "error 已保存 5 组角度样本，暂不再添加；如需重建档案，请移除后重新录入");
  // No refresh is needed here: unlike store_profile, the enrolment brings the cache up to date
  // itself.
  EXPECT_EQ(face::identity_profile_status().value_or(0), 5u);
}

TEST_F(Verification, ASecondCallWhileOneRunsIsRefusedAtOnce) {
  write_owner_file(profile_bytes(1));
  auto first = std::async(std::launch::async, [&] { return face::verify_identity("verify", resources_, "cam-1"); });
  // Limits the polling to 20 seconds, so a first call that never reaches the camera cannot keep
  // this loop running forever.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Once the camera is waited for, the first call surely holds the identity lock. Without this
  // wait the second call might take the lock first.
  while (!tovu::native::camera::controller()->burst_waiting() && std::chrono::steady_clock::now() < limit) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Adding an angle would be allowed with one stored sample, so only the running call can be the
  // reason for the refusal.
  EXPECT_EQ(answer(face::verify_identity("enroll_add", resources_, "cam-1")), "error 身份操作正在进行，请稍后");
  // The first call needs these frames to finish, and the future from std::async would otherwise
  // block in its destructor.
  EXPECT_TRUE(camera_.feed(std::vector<Frame>(3, owner()), kFaceFrameWidth, kFaceFrameHeight).get());
  EXPECT_EQ(first.get()->outcome, "stranger");  // an axis sample is nobody's face
}

TEST_F(Verification, ACancelledUnitNeverStarts) {
  // False means the check is no longer wanted. No profile exists either, so getting the cancelled
  // message shows that the flag is looked at before the enrolment.
  auto flag = std::make_shared<std::atomic<bool>>(false);
  EXPECT_EQ(answer(face::verification_unit("verify", resources_, "cam-1", flag)), "error 自动核验已取消");
  EXPECT_TRUE(camera_.opened().empty());
}

TEST(FaceMatching, ThresholdsAreInclusive) {
  // Builds a unit vector whose dot product with axis_sample(0) is exactly the given number. For
  // 0.48 the second component is about 0.877, as 0.2304 + 0.7696 = 1. The argument must lie
  // between -1 and 1, or the square root is not a number.
  const auto along = [](float first) {
    Embedding e{};
    e[0] = first;
    e[1] = std::sqrt(1.0f - first * first);
    return e;
  };
  const Embedding sample = axis_sample(0);
  const std::vector<Embedding> matching(3, along(0.48f));
  EXPECT_TRUE(face::matches_profile(matching, {axis_sample(1), sample}));
  // One frame at 0.47 is enough to refuse, whatever the other two score.
  EXPECT_FALSE(face::matches_profile({along(0.48f), along(0.48f), along(0.47f)}, {sample}));
  EXPECT_FALSE(face::matches_profile({along(0.9f), along(0.9f)}, {sample}));  // fewer than 3
  // With no stored samples nothing can match.
  EXPECT_FALSE(face::matches_profile(matching, {}));

  EXPECT_TRUE(face::consistent({along(0.7f), sample}, sample));
  // The second entry scores 1 against the sample, but it does not make up for the 0.69 of the
  // first.
  EXPECT_FALSE(face::consistent({along(0.69f), sample}, sample));
}

}  // namespace
