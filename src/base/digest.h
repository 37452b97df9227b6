// SHA-256 and lower-case hex.
#ifndef TOVU_BASE_DIGEST_H_
#define TOVU_BASE_DIGEST_H_

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tovu::digest {

using Sha256 = std::array<std::uint8_t, 32>;

Sha256 sha256(std::string_view bytes);
// The digest as 64 lower-case hex digits, most significant byte first.
std::string sha256_hex(std::string_view bytes);
std::string hex_lower(std::span<const std::uint8_t> bytes);

}  // namespace tovu::digest

#endif  // TOVU_BASE_DIGEST_H_
