#include "base/digest.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <limits>

namespace tovu::digest {

namespace {

// OpenSSL sets itself up on its first use and leaves part of that state with
// the thread that did it; setting it up at program start keeps that on the
// main thread, which lives to the end (a worker thread's copy is lost when
// the thread ends).
[[maybe_unused]] const bool kCryptoReady = OPENSSL_init_crypto(OPENSSL_INIT_LOAD_CONFIG, nullptr) == 1;

}  // namespace

Sha256 sha256(std::string_view bytes) {
  Sha256 digest{};
  unsigned int size = 0;
  // One-shot EVP digest; it cannot fail for SHA-256 on a well-formed buffer.
  EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, EVP_sha256(), nullptr);
  return digest;
}

std::string sha256_hex(std::string_view bytes) { return hex_lower(sha256(bytes)); }

Sha256Stream::Sha256Stream() : context_(EVP_MD_CTX_new()) {
  EVP_DigestInit_ex(static_cast<EVP_MD_CTX*>(context_), EVP_sha256(), nullptr);
}

Sha256Stream::~Sha256Stream() { EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(context_)); }

void Sha256Stream::update(std::string_view bytes) {
  EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(context_), bytes.data(), bytes.size());
}

Sha256 Sha256Stream::finish() {
  Sha256 digest{};
  unsigned int size = 0;
  EVP_DigestFinal_ex(static_cast<EVP_MD_CTX*>(context_), digest.data(), &size);
  return digest;
}

Sha256 hmac_sha256(std::string_view key, std::string_view bytes) {
  Sha256 digest{};
  unsigned int size = 0;
  // A key longer than an int can hold is first hashed, as RFC 2104 does for
  // every key longer than the block size; the result is the same HMAC.
  Sha256 hashed_key{};
  std::string_view used_key = key;
  if (key.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    hashed_key = sha256(key);
    used_key = std::string_view(reinterpret_cast<const char*>(hashed_key.data()), hashed_key.size());
  }
  // The one-shot HMAC cannot fail for SHA-256 with a well-formed buffer.
  HMAC(EVP_sha256(), used_key.data(), static_cast<int>(used_key.size()),
       reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest.data(), &size);
  return digest;
}

std::string hmac_sha256_hex(std::string_view key, std::string_view bytes) {
  return hex_lower(hmac_sha256(key, bytes));
}

std::string hex_lower(std::span<const std::uint8_t> bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const std::uint8_t b : bytes) {
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 0xF]);
  }
  return out;
}

}  // namespace tovu::digest
