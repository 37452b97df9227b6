/*
 * Builds stored face profiles byte by byte and checks what decode_profile, encode_profile and
 * normalized_mean make of them, refusals included. The helpers write the format on their own,
 * without encode_profile, so a format change made to both the reader and the writer still fails
 * here. The first test maps bytes to an outcome text; the second follows a sample through reading
 * and writing.
 */
#include "storage/face/profile.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

namespace tovu::storage::face {
namespace {

// Low byte first, whatever the byte order of the host: 5 becomes 05 00 00 00.
void append_u32(std::string& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// One stored sample: every value `fill`, the first one `first`.
std::string sample_bytes(float fill, float first) {
  std::string out;
  for (std::size_t i = 0; i < kEmbeddingSize; ++i) append_u32(out, std::bit_cast<std::uint32_t>(i == 0 ? first : fill));
  return out;
}

// `count` goes into the 13-byte header (8 magic, 1 version, 4 count) while `samples` sets how many
// really follow, so a case can make the two disagree.
std::string version2(std::uint32_t count, std::size_t samples) {
  std::string out = "TOVUFACE";
  out.push_back(2);
  append_u32(out, count);
  for (std::size_t i = 0; i < samples; ++i) out += sample_bytes(0, 2.0f);
  return out;
}

std::string outcome(const Result<std::vector<Embedding>>& result) {
  if (!result) return result.error().message;
  return std::to_string(result->size()) + " samples";
}

float norm(const Embedding& sample) {
  float squares = 0;
  for (float value : sample) squares += value * value;
  return std::sqrt(squares);
}

TEST(FaceProfile, DecodingTable) {
  const std::string incompatible = "身份档案格式不兼容，请移除后重新录入";
  const std::string corrupt = "身份档案数据异常，请重新录入";
  // Version 1 has no count: its single sample follows the version byte directly.
  const std::string version1 = std::string("TOVUFACE\x01", 9) + sample_bytes(0.5f, 0.5f);
  struct Case {
    const char* what;
    std::string bytes;
    std::string outcome;
  };
  // Twelve bytes are one short of a version 2 header and count as a foreign format; a whole header
  // with a wrong count or length counts as damage.
  const Case cases[] = {
      {"version 1", version1, "1 samples"},
      {"version 1, one byte more", version1 + "x", corrupt},
      {"version 2, one sample", version2(1, 1), "1 samples"},
      {"version 2, five samples", version2(5, 5), "5 samples"},
      {"version 2, count 0", version2(0, 0), corrupt},
      {"version 2, count 6", version2(6, 6), corrupt},
      {"version 2, count and length disagree", version2(2, 1), corrupt},
      {"8 bytes", "TOVUFACE", incompatible},
      {"version 2 header of 12 bytes", version2(1, 0).substr(0, 12), incompatible},
      {"another magic", "TOVUFACX" + version2(1, 1).substr(8), incompatible},
      {"version 3", std::string("TOVUFACE\x03", 9) + version2(1, 1).substr(9), incompatible},
      {"a sample of zeros", std::string("TOVUFACE\x01", 9) + sample_bytes(0, 0), "人脸特征无效，请重新录入"},
      {"a sample that is not finite", std::string("TOVUFACE\x01", 9) + sample_bytes(0, INFINITY),
       "人脸特征无效，请重新录入"},
  };
  for (const Case& c : cases) EXPECT_EQ(outcome(decode_profile(c.bytes)), c.outcome) << c.what;
}

TEST(FaceProfile, SamplesAreNormalisedWhenReadAndWritten) {
  auto profile = decode_profile(version2(1, 1));  // stored with norm 2
  ASSERT_TRUE(profile);
  EXPECT_FLOAT_EQ(norm((*profile)[0]), 1.0f);
  EXPECT_FLOAT_EQ((*profile)[0][0], 1.0f);

  Embedding doubled{};
  doubled[3] = 2.0f;
  auto bytes = encode_profile({doubled});
  ASSERT_TRUE(bytes);
  // 13 header bytes plus 128 floats of 4 bytes.
  ASSERT_EQ(bytes->size(), 525u);
  EXPECT_EQ(bytes->substr(0, 13), std::string("TOVUFACE\x02\x01\x00\x00\x00", 13));
  auto again = decode_profile(*bytes);
  ASSERT_TRUE(again);
  EXPECT_FLOAT_EQ((*again)[0][3], 1.0f);

  // One to five samples are accepted. A zero vector has no length to divide by, so it is refused
  // as well.
  EXPECT_EQ(encode_profile({}).error().message, "身份角度样本数量无效");
  EXPECT_EQ(encode_profile(std::vector<Embedding>(6, doubled)).error().message, "身份角度样本数量无效");
  EXPECT_EQ(encode_profile({Embedding{}}).error().message, "人脸特征无效，请重新录入");
  EXPECT_EQ(normalized_mean({}).error().message, "未获取到人脸特征，请检查摄像头画面");
}

}  // namespace
}  // namespace tovu::storage::face
