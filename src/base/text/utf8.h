// UTF-8 decoding, counting and cutting by Unicode scalar values.
//
// A "character" of the system is a Unicode scalar value. Texts that arrive
// from outside may hold ill-formed UTF-8; every decoder here reads such bytes
// as U+FFFD, one replacement for each maximal ill-formed subpart (the way
// WHATWG and ICU decode), so counting and cutting never fail and never split
// a well-formed character.
#ifndef TOVU_BASE_TEXT_UTF8_H_
#define TOVU_BASE_TEXT_UTF8_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace tovu::text {

inline constexpr char32_t kReplacementCharacter = U'\uFFFD';

// One decoded character: its value and the bytes it occupies.
struct Scalar {
  char32_t value = 0;
  std::size_t offset = 0;  // first byte in the text
  std::size_t length = 0;  // bytes, 1 to 4
  bool valid = true;       // false: ill-formed bytes read as U+FFFD
};

// The character that begins at byte `offset` (offset < text.size()).
Scalar decode_at(std::string_view text, std::size_t offset);
// The character that ends at byte `end` (0 < end <= text.size()).
Scalar decode_before(std::string_view text, std::size_t end);

bool is_valid_utf8(std::string_view text);
// The text with each maximal ill-formed subpart replaced by U+FFFD (the text
// itself, moved, when it is well-formed).
std::string to_valid_utf8(std::string text);
// Appends the UTF-8 form of `scalar`; surrogates and values above U+10FFFF
// are written as U+FFFD.
void append_utf8(std::string& out, char32_t scalar);

// Number of characters.
std::size_t scalar_count(std::string_view text);
// Byte offset at which character number `index` begins; text.size() when the
// text has `index` characters or fewer.
std::size_t byte_offset_of_scalar(std::string_view text, std::size_t index);
// The first `count` characters (the whole text when it has fewer).
std::string_view truncate_scalars(std::string_view text, std::size_t count);
// The last `count` characters (the whole text when it has fewer).
std::string_view last_scalars(std::string_view text, std::size_t count);

// Forward iteration over the characters of a text:
//   for (Scalar s : scalars(text)) ...
class ScalarIterator {
 public:
  ScalarIterator(std::string_view text, std::size_t offset) : text_(text), offset_(offset) {}
  Scalar operator*() const { return decode_at(text_, offset_); }
  ScalarIterator& operator++() {
    offset_ += decode_at(text_, offset_).length;
    return *this;
  }
  bool operator==(const ScalarIterator& other) const { return offset_ == other.offset_; }

 private:
  std::string_view text_;
  std::size_t offset_;
};

struct ScalarRange {
  std::string_view text;
  ScalarIterator begin() const { return {text, 0}; }
  ScalarIterator end() const { return {text, text.size()}; }
};

inline ScalarRange scalars(std::string_view text) { return ScalarRange{text}; }

}  // namespace tovu::text

#endif  // TOVU_BASE_TEXT_UTF8_H_
