// The owner's face identity profile in its file form (identity/owner.bin):
// one to five angle samples, each a face embedding of 128 floats with norm 1.
//
// Version 2, written and read: "TOVUFACE", the byte 2, the sample count N
// (u32 little-endian, 1 to 5), then N samples of 128 little-endian f32
// (13 + 512 N bytes). Version 1, read only: "TOVUFACE", the byte 1 and one
// sample (521 bytes). Every sample is normalised again when it is read and
// when it is written.
//
// The face module that builds on it (the camera, the profile cache, the
// identity lock and the identity operations) is src/platform/face/.
#ifndef TOVU_STORAGE_FACE_PROFILE_H_
#define TOVU_STORAGE_FACE_PROFILE_H_

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace tovu::storage::face {

inline constexpr std::size_t kEmbeddingSize = 128;
inline constexpr std::size_t kMaxSamples = 5;
inline constexpr std::string_view kProfileMagic = "TOVUFACE";

using Embedding = std::array<float, kEmbeddingSize>;

// The samples, oldest first. Refuses a text that is too short or of another
// magic or version ("身份档案格式不兼容，请移除后重新录入"), one of the wrong
// length or count ("身份档案数据异常，请重新录入") and one with a sample of
// norm 0 or not finite ("人脸特征无效，请重新录入").
Result<std::vector<Embedding>> decode_profile(std::string_view bytes);

// The version-2 bytes of 1 to 5 samples ("身份角度样本数量无效" otherwise).
Result<std::string> encode_profile(const std::vector<Embedding>& samples);

// The direction of the element-wise sum of the embeddings, with norm 1.
Result<Embedding> normalized_mean(const std::vector<Embedding>& embeddings);

// The stored profile of the data directory, identity/owner.bin.
std::filesystem::path profile_path(const std::filesystem::path& data_dir);
inline constexpr std::size_t kProfileFileLimit = 8192;

}  // namespace tovu::storage::face

#endif  // TOVU_STORAGE_FACE_PROFILE_H_
