/*
 * Pins the SHA-256 helpers to known vectors, then checks them against each other: the stream
 * against the one-shot call, the raw digest against its hex form, and the keyed digest against the
 * plain one.
 */
#include "base/digest.h"

#include <gtest/gtest.h>

#include <string>

namespace tovu::digest {
namespace {

TEST(Digest, Sha256HexMatchesTheKnownVectors) {
  EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  const Sha256 raw = sha256("abc");
  EXPECT_EQ(raw[0], 0xba);
  EXPECT_EQ(raw[31], 0xad);
}

TEST(Digest, AStreamInPiecesDigestsLikeOneCall) {
  const std::string text(200'000, 'x');
  struct Case {
    const char* name;
    std::size_t piece;
  };
  // 7 does not divide SHA-256's 64-byte block, so partial blocks must be carried from one update
  // to the next; 200000 = 7 * 28571 + 3 also leaves a short last piece. 65536 is a whole number of
  // blocks.
  const Case cases[] = {{"one piece", text.size()}, {"odd pieces", 7}, {"64 KiB pieces", 65536}};
  for (const Case& c : cases) {
    Sha256Stream stream;
    // substr() cuts the final piece to what is left, so the loop needs no length check.
    for (std::size_t at = 0; at < text.size(); at += c.piece) stream.update(std::string_view(text).substr(at, c.piece));
    EXPECT_EQ(hex_lower(stream.finish()), sha256_hex(text)) << c.name;
  }
  Sha256Stream empty;
  EXPECT_EQ(hex_lower(empty.finish()), sha256_hex(""));
}

TEST(Digest, HexIsLowerCaseMostSignificantFirst) {
  const std::uint8_t bytes[] = {0x00, 0x0f, 0xa0, 0xff};
  EXPECT_EQ(hex_lower(bytes), "000fa0ff");
  EXPECT_EQ(hex_lower({}), "");
}

// RFC 4231 test cases 1, 2, 4 and 6 (a key longer than the block size).
TEST(Digest, HmacSha256MatchesTheRfc4231Vectors) {
  struct Case {
    std::string key;
    std::string data;
    std::string_view hex;
  };
  // Holds the bytes 0x01 to 0x19, built in a loop because they are control characters.
  const std::string key4 = [] {
    std::string key;
    for (int b = 1; b <= 25; ++b) key.push_back(static_cast<char>(b));
    return key;
  }();
  const Case cases[] = {
      {std::string(20, '\x0b'), "Hi There",
       "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
      {"Jefe", "what do ya want for nothing?",
       "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
      {key4, std::string(50, '\xcd'),
       "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
      {std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
       "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
  };
  for (const Case& c : cases) EXPECT_EQ(hmac_sha256_hex(c.key, c.data), c.hex);
  // Another key gives another digest of the same bytes.
  EXPECT_NE(hmac_sha256_hex("a", "secret"), hmac_sha256_hex("b", "secret"));
  // The key has to enter the digest, so the result differs from the plain hash of the same data.
  EXPECT_NE(hmac_sha256_hex("a", "secret"), sha256_hex("secret"));
}

}  // namespace
}  // namespace tovu::digest
