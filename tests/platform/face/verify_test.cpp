// The verification unit's answers before any camera work, over the stored
// profile and the package's model files.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/face/verify.h"
#include "storage/face/profile.h"

namespace {

namespace fs = std::filesystem;
namespace face = tovu::platform::face;

struct Dir {
  fs::path path;
  Dir() {
    std::string pattern = (fs::temp_directory_path() / "tovu-face-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
  }
  ~Dir() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
};

void write(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// A stored profile of `samples` angle samples.
void enrol(const fs::path& data, std::size_t samples) {
  tovu::storage::face::Embedding sample{};
  sample[0] = 1.0f;
  auto bytes = tovu::storage::face::encode_profile(std::vector(samples, sample));
  ASSERT_TRUE(bytes);
  write(tovu::storage::face::profile_path(data), *bytes);
}

TEST(VerificationUnit, AnswersWhatIsDecidedBeforeTheCamera) {
  struct Case {
    const char* action;
    std::size_t samples;  // 0: no profile
    bool models;
    std::string answer;   // the error text, or "outcome:<value>"
  };
  const std::vector<Case> cases = {
      {"dance", 1, true, "未知的身份操作"},
      {"verify", 0, false, "outcome:unenrolled"},
      {"enroll_add", 0, true, "请先录入本人身份，再补充角度"},
      {"enroll", 1, true, "已存在身份档案，请先移除后再重新录入"},
      {"enroll_add", 5, true, "已保存 5 组角度样本，暂不再添加；如需重建档案，请移除后重新录入"},
      {"verify", 1, false, "缺少人脸模型文件：face_detection_yunet_2023mar.onnx"},
      {"enroll", 0, false, "缺少人脸模型文件：face_detection_yunet_2023mar.onnx"},
      {"verify", 2, true, "outcome:unavailable"},
  };
  for (const Case& c : cases) {
    Dir data;
    Dir resources;
    if (c.samples > 0) enrol(data.path, c.samples);
    if (c.models) {
      write(resources.path / "models" / std::string(face::kDetectorModel), "x");
      write(resources.path / "models" / std::string(face::kRecognizerModel), "x");
    }
    auto flag = std::make_shared<std::atomic<bool>>(true);
    auto answer = face::verification_unit(c.action, resources.path, data.path, "default", flag);
    const std::string got = answer ? "outcome:" + answer->outcome : answer.error().message;
    EXPECT_EQ(got, c.answer) << c.action << " with " << c.samples;
    if (answer) {
      EXPECT_EQ(answer->profile_count, c.samples);
      EXPECT_EQ(answer->enrolled, c.samples > 0);
      EXPECT_FALSE(answer->confirmed());
    }
  }
}

TEST(VerificationUnit, ACancelledRunAnswersWithoutLookingFurther) {
  Dir data;
  auto flag = std::make_shared<std::atomic<bool>>(false);
  auto answer = face::verification_unit("dance", data.path, data.path, "default", flag);
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error().message, face::kCancelled);
}

TEST(VerificationUnit, TheOutcomeHasItsNineKeys) {
  face::Outcome outcome;
  outcome.outcome = "owner";
  outcome.enrolled = true;
  outcome.profile_count = 3;
  const auto value = face::to_value(outcome);
  ASSERT_TRUE(value.as_object());
  EXPECT_EQ(value.as_object()->size(), 9u);
  EXPECT_TRUE(value.find("detail")->is_null());
  EXPECT_TRUE(outcome.confirmed());
}

}  // namespace
