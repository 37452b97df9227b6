// UUIDs: random version-4 identifiers and their text forms.
//
// New UUIDs take 16 bytes from the kernel's entropy source (getrandom) and
// carry the version 4 and RFC 4122 variant bits. They are written in the
// 36-character hyphenated form or the 32-digit simple form, lower case.
// Parsing accepts the usual text forms in either case.
#ifndef TOVU_BASE_UUID_H_
#define TOVU_BASE_UUID_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.h"

namespace tovu::uuid {

struct Uuid {
  std::array<std::uint8_t, 16> bytes{};

  int version() const { return bytes[6] >> 4; }
  // The two top bits of byte 8 are 10.
  bool is_rfc4122_variant() const { return (bytes[8] & 0xC0) == 0x80; }

  auto operator<=>(const Uuid&) const = default;
};

// A new random version-4 UUID; fails only when the entropy source does.
Result<Uuid> generate_v4();
// A new one in the hyphenated form: the text of a new record's id.
Result<std::string> generate_v4_hyphenated();

// "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx", lower-case hexadecimal.
std::string hyphenated(const Uuid& uuid);
// 32 lower-case hexadecimal digits.
std::string simple(const Uuid& uuid);
// A new random one in the hyphenated form with upper-case digits (the
// native bridge's tokens and record ids).
Result<std::string> generate_v4_upper();

// Exactly the 36-character hyphenated form, hexadecimal digits in either case.
Result<Uuid> parse_hyphenated(std::string_view text);
// Any usual form: 32 digits, hyphenated, hyphenated in braces "{...}", or
// hyphenated after "urn:uuid:". Version and variant are not checked.
Result<Uuid> parse(std::string_view text);

}  // namespace tovu::uuid

#endif  // TOVU_BASE_UUID_H_
