// SHA-256, HMAC-SHA-256 and lower-case hex.
//
// A digest over a secret that must not be guessable from the digest alone
// is an HMAC keyed with the data directory's revision key (hmac_sha256_hex);
// plain SHA-256 stays for digests that are compared with stored values.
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

// SHA-256 over bytes given in pieces (a file read in chunks).
class Sha256Stream {
 public:
  Sha256Stream();
  ~Sha256Stream();
  Sha256Stream(const Sha256Stream&) = delete;
  Sha256Stream& operator=(const Sha256Stream&) = delete;

  void update(std::string_view bytes);
  // The digest of everything given so far; the stream is then spent.
  Sha256 finish();

 private:
  void* context_;
};

// HMAC-SHA-256 (RFC 2104) of `bytes` under `key`, as 64 lower-case hex digits.
Sha256 hmac_sha256(std::string_view key, std::string_view bytes);
std::string hmac_sha256_hex(std::string_view key, std::string_view bytes);

}  // namespace tovu::digest

#endif  // TOVU_BASE_DIGEST_H_
