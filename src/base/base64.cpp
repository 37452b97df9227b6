/*
 * Converts between bytes and padded Base64 and accepts only the canonical spelling when decoding.
 * One template does both checking and decoding, so `is_canonical` and `decode_append` agree on
 * what is valid. Both rule out empty text and lengths that are no multiple of four before calling
 * it, which it relies on.
 */
#include "base/base64.h"

#include <array>
#include <cstddef>

namespace tovu::base64 {
namespace {

// Valid values use only the low six bits. This marker has the top two set, so OR-ing a group and
// testing 0xC0 finds one bad character among four.
constexpr std::uint8_t kInvalid = 0xFF;
constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// '=' is not in the alphabet and stays invalid, which is why padding before the last group is
// refused.
constexpr std::array<std::uint8_t, 256> make_table() {
  std::array<std::uint8_t, 256> table{};
  table.fill(kInvalid);
  for (std::size_t i = 0; i < alphabet.size(); ++i) {
    table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::uint8_t>(i);
  }
  return table;
}

constexpr std::array<std::uint8_t, 256> kTable = make_table();

// The cast keeps characters above 127 from becoming negative indexes where `char` is signed.
std::uint8_t value_of(char c) { return kTable[static_cast<unsigned char>(c)]; }

// Checks `text` (a non-empty multiple of four) and, with kWrite, writes its
// decoded_length bytes to `out`.
template <bool kWrite>
bool decode_into(std::string_view text, std::uint8_t* out) {
  // The last group is left out for the padding code below. Empty text would wrap around here.
  const std::size_t full_groups = text.size() / 4 - 1;
  const char* read = text.data();
  for (std::size_t group = 0; group < full_groups; ++group, read += 4) {
    const std::uint8_t a = value_of(read[0]), b = value_of(read[1]), c = value_of(read[2]), d = value_of(read[3]);
    if ((a | b | c | d) & 0xC0) return false;
    if constexpr (kWrite) {
      // "TWFu" has the values 19, 22, 5 and 46, which join to 0x4D616E, the bytes "Man".
      const std::uint32_t bits = (std::uint32_t{a} << 18) | (std::uint32_t{b} << 12) | (std::uint32_t{c} << 6) | d;
      *out++ = static_cast<std::uint8_t>(bits >> 16);
      *out++ = static_cast<std::uint8_t>(bits >> 8);
      *out++ = static_cast<std::uint8_t>(bits);
    }
  }
  // The last group may carry padding: "xx==" gives one byte, "xxx=" two;
  // the bits the padding leaves over must be zero.
  const bool pad2 = read[2] == '=' && read[3] == '=';
  const bool pad1 = !pad2 && read[3] == '=';
  const std::uint8_t a = value_of(read[0]), b = value_of(read[1]);
  const std::uint8_t c = pad2 ? 0 : value_of(read[2]);
  const std::uint8_t d = pad1 || pad2 ? 0 : value_of(read[3]);
  if ((a | b | c | d) & 0xC0) return false;
  // "TQ==" passes because Q is 16 and its low four bits are zero; "TR==" would give the same byte
  // and is refused.
  if (pad2 ? (b & 0x0F) != 0 : pad1 && (c & 0x03) != 0) return false;
  if constexpr (kWrite) {
    const std::uint32_t bits = (std::uint32_t{a} << 18) | (std::uint32_t{b} << 12) | (std::uint32_t{c} << 6) | d;
    *out++ = static_cast<std::uint8_t>(bits >> 16);
    if (!pad2) *out++ = static_cast<std::uint8_t>(bits >> 8);
    if (!pad1 && !pad2) *out = static_cast<std::uint8_t>(bits);
  }
  return true;
}

}  // namespace

// Looks only at length and trailing '=', not at the other characters: "TQ==" gives 3 - 2 = 1.
std::size_t decoded_length(std::string_view text) {
  if (text.empty() || text.size() % 4 != 0) return 0;
  std::size_t padding = 0;
  if (text.back() == '=') ++padding;
  if (text[text.size() - 2] == '=') ++padding;
  return text.size() / 4 * 3 - padding;
}

bool is_canonical(std::string_view text) {
  if (text.size() % 4 != 0) return false;
  return text.empty() || decode_into<false>(text, nullptr);
}

bool decode_append(std::string_view text, std::vector<std::uint8_t>& out) {
  if (text.size() % 4 != 0) return false;
  if (text.empty()) return true;
  const std::size_t start = out.size();
  out.resize(start + decoded_length(text));
  // Groups before a bad one may already be written, so failure cuts `out` back to its old size.
  if (!decode_into<true>(text, out.data() + start)) {
    out.resize(start);
    return false;
  }
  return true;
}

namespace {
std::uint32_t byte(char c) { return static_cast<unsigned char>(c); }
}  // namespace

std::string encode(std::string_view bytes) {
  std::string text;
  // Rounds up to whole groups: 4 bytes need (4 + 2) / 3 * 4 = 8 characters.
  text.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t bits = (byte(bytes[i]) << 16) | (byte(bytes[i + 1]) << 8) | byte(bytes[i + 2]);
    text.push_back(alphabet[bits >> 18]);
    text.push_back(alphabet[(bits >> 12) & 0x3F]);
    text.push_back(alphabet[(bits >> 6) & 0x3F]);
    text.push_back(alphabet[bits & 0x3F]);
  }
  if (const std::size_t left = bytes.size() - i; left > 0) {
    // The missing bytes count as zero, which yields the zero leftover bits the decoder demands.
    std::uint32_t bits = byte(bytes[i]) << 16;
    if (left == 2) bits |= byte(bytes[i + 1]) << 8;
    text.push_back(alphabet[bits >> 18]);
    text.push_back(alphabet[(bits >> 12) & 0x3F]);
    text.push_back(left == 2 ? alphabet[(bits >> 6) & 0x3F] : '=');
    text.push_back('=');
  }
  return text;
}

}  // namespace tovu::base64
