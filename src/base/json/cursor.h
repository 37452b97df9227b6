// The one lexer of JSON text: a position over the text with the steps that
// parse() and the record readers share, so that both read the same grammar
// and fail with the same messages at the same positions.
//
// Messages end in " at line L column C". L counts lines from 1. C is the
// column of the next, unread byte (counted from 1) for a fault found by
// looking ahead, and the number of bytes consumed on the line for a fault in
// what was just consumed. Containers nest at most 128 deep unless a smaller
// limit is given; a reader may also refuse an object key given twice.
#ifndef TOVU_BASE_JSON_CURSOR_H_
#define TOVU_BASE_JSON_CURSOR_H_

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json/value.h"

namespace tovu::json {

inline constexpr int kMaxDepth = 128;

struct Position {
  std::size_t line = 1;
  std::size_t column = 0;
};

class Cursor {
 public:
  explicit Cursor(std::string_view text) noexcept : text_(text) {}
  // `max_depth` open containers at most (1 to kMaxDepth); parse_value fails
  // on a key given twice in an object at most `duplicate_key_depth` deep (1:
  // the outermost object only; 0: never, a key given twice keeps its last
  // value); with `refuse_wide_integers` parse_number fails on an integer
  // outside the u64 and i64 ranges.
  Cursor(std::string_view text, int max_depth, int duplicate_key_depth,
         bool refuse_wide_integers = false) noexcept
      : text_(text),
        max_depth_(max_depth < 1 ? 1 : (max_depth > kMaxDepth ? kMaxDepth : max_depth)),
        duplicate_key_depth_(duplicate_key_depth),
        refuse_wide_integers_(refuse_wide_integers) {}

  std::string_view text() const noexcept { return text_; }
  std::size_t index() const noexcept { return index_; }
  void rewind(std::size_t index) noexcept { index_ = index; }
  bool at_end() const noexcept { return index_ >= text_.size(); }
  // The next byte, or -1 at the end.
  int peek() const noexcept {
    return at_end() ? -1 : static_cast<unsigned char>(text_[index_]);
  }
  // Skips space, tab, line feed and carriage return, then peeks.
  int peek_past_whitespace() noexcept;
  void advance() noexcept { ++index_; }

  Position position() const noexcept;       // after the consumed bytes
  Position peek_position() const noexcept;  // at the next byte
  Error error(std::string_view message) const;       // positioned after the consumed bytes
  Error peek_error(std::string_view message) const;  // positioned at the next byte

  // Nesting. enter() stands on `[` or `{`, refuses the open container past the limit
  // and consumes the bracket; the closing steps below pop it again.
  Result<void> enter() noexcept;
  int depth() const noexcept { return depth_; }
  // The closing bracket of the innermost open container, 0 when none.
  char closing() const noexcept { return depth_ == 0 ? '\0' : closing_[depth_ - 1]; }

  // Arrays. next_element: true when an element follows (the cursor then
  // stands before it), false at `]` (not consumed). `first` starts true.
  Result<bool> next_element(bool& first);
  Result<void> end_array();  // consumes `]`; anything else is refused
  // Objects. next_entry: true when a key follows (the cursor on its quote),
  // false at `}` (not consumed); after the key, colon() consumes the `:`.
  Result<bool> next_entry(bool& first);
  Result<void> colon();
  Result<void> end_object();
  // Only whitespace may follow the top-level value.
  Result<void> finish();

  // Scalars; the cursor stands on the value's first byte.
  Result<void> parse_literal(std::string_view word);  // "null", "true" or "false"
  Result<Number> parse_number();
  Result<void> skip_number();
  // Appends the decoded text of the string to `out`.
  Result<void> parse_string(std::string& out);
  // The decoded text: a view into the text when the string has no escapes,
  // else into `scratch`. Valid until the text or `scratch` changes.
  Result<std::string_view> parse_string_view(std::string& scratch);
  Result<void> skip_string();

  // Any value; the cursor may stand before whitespace.
  Result<void> skip_value();
  Result<Value> parse_value();

 private:
  template <class Sink>
  Result<bool> scan_string(Sink& sink);
  template <class Sink>
  Result<void> parse_escape(Sink& sink);
  Result<std::uint32_t> parse_hex4();
  Result<Number> scan_number(bool convert);
  Position position_of(std::size_t index) const noexcept;
  Error error_at(std::string_view message, Position position) const;

  std::string_view text_;
  std::size_t index_ = 0;
  int depth_ = 0;
  int max_depth_ = kMaxDepth;
  int duplicate_key_depth_ = 0;
  bool refuse_wide_integers_ = false;
  std::array<char, kMaxDepth> closing_{};
};

}  // namespace tovu::json

#endif  // TOVU_BASE_JSON_CURSOR_H_
