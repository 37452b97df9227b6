/*
 * Converts face samples between their file bytes and unit-length vectors. Decoding settles the
 * version and exact length first, then sends each sample through normalized_mean as a list of one;
 * encoding divides by the norm itself. Both rely on usable_norm to refuse vectors that have no
 * usable direction.
 */
#include "storage/face/profile.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace tovu::storage::face {
namespace {

constexpr std::string_view kIncompatible = "身份档案格式不兼容，请移除后重新录入";
constexpr std::string_view kCorrupt = "身份档案数据异常，请重新录入";
constexpr std::string_view kInvalidFeatures = "人脸特征无效，请重新录入";
constexpr std::size_t kSampleBytes = kEmbeddingSize * 4;
// 8 magic bytes and the version byte make 9; with one sample of 128 * 4 = 512 bytes that is 521.
constexpr std::size_t kVersion1Size = 9 + kSampleBytes;
constexpr std::size_t kVersion2Header = 13;

// The caller must ensure that four bytes exist from at. Going through unsigned char stops a byte
// such as 0xFF from being sign-extended over the higher bits.
std::uint32_t read_u32_le(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  }
  return value;
}

void append_u32_le(std::string& out, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

Embedding read_sample(std::string_view bytes) {
  Embedding sample{};
  for (std::size_t i = 0; i < kEmbeddingSize; ++i) {
    sample[i] = std::bit_cast<float>(read_u32_le(bytes, 4 * i));
  }
  return sample;
}

// The norm of `sample`, refused when not finite or not above 2^-23.
Result<float> usable_norm(const Embedding& sample) {
  float squares = 0;
  for (const float value : sample) squares += value * value;
  const float norm = std::sqrt(squares);
  // Squares that overflow give an infinite norm and are refused too, even when every element is
  // finite.
  if (!std::isfinite(norm) || !(norm > std::numeric_limits<float>::epsilon())) {
    return fail(std::string(kInvalidFeatures));
  }
  return norm;
}

}  // namespace

// The sum is not divided by the count, since scaling to norm 1 cancels that factor. Embeddings
// that cancel out, such as v and -v, leave a zero sum and fail.
Result<Embedding> normalized_mean(const std::vector<Embedding>& embeddings) {
  if (embeddings.empty()) return fail("未获取到人脸特征，请检查摄像头画面");
  Embedding sum{};
  for (const Embedding& embedding : embeddings) {
    for (std::size_t i = 0; i < kEmbeddingSize; ++i) sum[i] += embedding[i];
  }
  auto norm = usable_norm(sum);
  if (!norm) return fail(std::move(norm.error()));
  for (float& value : sum) value /= *norm;
  return sum;
}

Result<std::vector<Embedding>> decode_profile(std::string_view bytes) {
  if (bytes.size() < 9) return fail(std::string(kIncompatible));
  const bool magic = bytes.substr(0, kProfileMagic.size()) == kProfileMagic;
  const auto version = static_cast<unsigned char>(bytes[8]);
  std::string_view samples;
  if (magic && version == 1) {
    if (bytes.size() != kVersion1Size) return fail(std::string(kCorrupt));
    samples = bytes.substr(9);
  } else {
    if (bytes.size() < kVersion2Header || !magic || version != 2) return fail(std::string(kIncompatible));
    const std::uint32_t count = read_u32_le(bytes, 9);
    // The count is bounded before it sizes anything. With 2 samples the text must be exactly 13 +
    // 2 * 512 = 1037 bytes, so the loop below always cuts whole samples.
    if (count < 1 || count > kMaxSamples || bytes.size() != kVersion2Header + kSampleBytes * count) {
      return fail(std::string(kCorrupt));
    }
    samples = bytes.substr(kVersion2Header);
  }
  std::vector<Embedding> profile;
  for (std::size_t at = 0; at < samples.size(); at += kSampleBytes) {
    auto sample = normalized_mean({read_sample(samples.substr(at, kSampleBytes))});
    if (!sample) return fail(std::move(sample.error()));
    profile.push_back(*sample);
  }
  return profile;
}

Result<std::string> encode_profile(const std::vector<Embedding>& samples) {
  if (samples.empty() || samples.size() > kMaxSamples) return fail("身份角度样本数量无效");
  std::string out(kProfileMagic);
  out.push_back(2);
  append_u32_le(out, static_cast<std::uint32_t>(samples.size()));
  // One unusable sample fails the whole profile; no partial bytes are returned.
  for (const Embedding& sample : samples) {
    auto norm = usable_norm(sample);
    if (!norm) return fail(std::move(norm.error()));
    for (const float value : sample) append_u32_le(out, std::bit_cast<std::uint32_t>(value / *norm));
  }
  return out;
}

std::filesystem::path profile_path(const std::filesystem::path& data_dir) {
  return data_dir / "identity" / "owner.bin";
}

}  // namespace tovu::storage::face
