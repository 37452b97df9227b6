// Standard base64 (RFC 4648 alphabet): encoding with padding and no line
// breaks, and decoding in its strict, canonical form: the length is a multiple of four, "=" padding appears only at the
// end and only as needed, and the bits that padding leaves over are zero.
// Nothing else is accepted (no white space, no URL-safe letters).
#ifndef TOVU_BASE_BASE64_H_
#define TOVU_BASE_BASE64_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tovu::base64 {

// Appends the decoded bytes of `text` to `out`; false (and `out` as it was)
// when `text` is not canonical base64. The empty text decodes to nothing.
bool decode_append(std::string_view text, std::vector<std::uint8_t>& out);

// Whether `text` is canonical base64, without decoding it.
bool is_canonical(std::string_view text);

// The decoded length of canonical base64 `text` (0 when the length is not a
// multiple of four); used to check a size before decoding.
std::size_t decoded_length(std::string_view text);

// The padded base64 text of `bytes`, without line breaks.
std::string encode(std::span<const std::uint8_t> bytes);

}  // namespace tovu::base64

#endif  // TOVU_BASE_BASE64_H_
