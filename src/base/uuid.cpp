/*
 * Draws random version-4 UUIDs and converts between their bytes and their text. The generators
 * build on one another: the raw bytes are filled and stamped first, then spelled out with hyphens,
 * then raised to upper case, and a failure of the entropy source passes up unchanged in kind. Both
 * parsers settle the length before they hand over to the shared digit reader, which relies on it.
 */
#include "base/uuid.h"

#include <sys/random.h>

#include <cerrno>
#include <cstddef>
#include <string>
#include <utility>

#include "base/digest.h"

namespace tovu::uuid {

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads 32 hexadecimal digits; when `hyphens` is set, a "-" must stand after
// the 8th, 12th, 16th and 20th digit.
Result<Uuid> parse_digits(std::string_view text, bool hyphens) {
  Uuid uuid;
  // Counts characters, while `digit` counts hexadecimal digits only, so the two drift apart by one
  // at each hyphen. No bound is checked here: the caller must pass exactly 32 characters, or 36
  // with hyphens.
  std::size_t pos = 0;
  for (std::size_t digit = 0; digit < 32; ++digit) {
    if (hyphens && (digit == 8 || digit == 12 || digit == 16 || digit == 20)) {
      if (text[pos] != '-') return fail("invalid UUID");
      ++pos;
    }
    const int value = hex_value(text[pos++]);
    if (value < 0) return fail("invalid UUID");
    // Two digits make one byte, high half first: "a7" stores 0xA0, then ORs in 0x07.
    uuid.bytes[digit / 2] = static_cast<std::uint8_t>(uuid.bytes[digit / 2] | (digit % 2 == 0 ? value << 4 : value));
  }
  return uuid;
}

}  // namespace

Result<Uuid> generate_v4() {
  Uuid uuid;
  std::size_t filled = 0;
  while (filled < uuid.bytes.size()) {
    // A call may return fewer bytes than asked or be interrupted by a signal, so the loop asks
    // again for just the remainder.
    const ssize_t got = getrandom(uuid.bytes.data() + filled, uuid.bytes.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return fail("cannot read the system entropy source", errno);
    }
    filled += static_cast<std::size_t>(got);
  }
  // Only the version and variant bits are overwritten, leaving 122 random ones: 0xFF becomes 0x4F
  // here and 0xBF in byte 8.
  uuid.bytes[6] = static_cast<std::uint8_t>((uuid.bytes[6] & 0x0F) | 0x40);
  uuid.bytes[8] = static_cast<std::uint8_t>((uuid.bytes[8] & 0x3F) | 0x80);
  return uuid;
}

Result<std::string> generate_v4_hyphenated() {
  auto uuid = generate_v4();
  if (!uuid) return fail(std::move(uuid.error()));
  return hyphenated(*uuid);
}

std::string simple(const Uuid& uuid) { return digest::hex_lower(uuid.bytes); }

std::string hyphenated(const Uuid& uuid) {
  std::string out = simple(uuid);
  out.reserve(36);
  // From the back, so that each insertion leaves the earlier positions alone.
  for (const std::size_t at : {20, 16, 12, 8}) out.insert(at, 1, '-');
  return out;
}

Result<std::string> generate_v4_upper() {
  auto text = generate_v4_hyphenated();
  if (!text) return text;
  for (char& c : *text) {
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

Result<Uuid> parse_hyphenated(std::string_view text) {
  if (text.size() != 36) return fail("invalid UUID");
  return parse_digits(text, true);
}

Result<Uuid> parse(std::string_view text) {
  constexpr std::string_view kUrnPrefix = "urn:uuid:";
  switch (text.size()) {
    case 32:
      return parse_digits(text, false);
    case 36:
      return parse_digits(text, true);
    case 38:
      if (text.front() != '{' || text.back() != '}') return fail("invalid UUID");
      // Dropping the braces leaves the 36 characters that the hyphenated reading needs.
      return parse_digits(text.substr(1, 36), true);
    case 45:
      if (!text.starts_with(kUrnPrefix)) return fail("invalid UUID");
      return parse_digits(text.substr(kUrnPrefix.size()), true);
    default:
      return fail("invalid UUID");
  }
}

}  // namespace tovu::uuid
