/*
 * Reads JSON text from left to right, either building a Value or checking and passing over one.
 * The methods share `index_`, the next byte to read, and `depth_`, the number of open containers.
 * A container is read by enter, then next_element or next_entry until it answers false, then
 * end_array or end_object; parse_value and skip_value recurse through this sequence. Strings go
 * through one scanner, whose sink decides whether the decoded bytes are kept. Errors carry the
 * line and column.
 */
#include "base/json/cursor.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <system_error>
#include <utility>

#include "base/text/number.h"
#include "base/text/utf8.h"

namespace tovu::json {
namespace {

bool is_digit(int c) { return c >= '0' && c <= '9'; }

int hex_value(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// True when one of the eight bytes is a quote, a backslash, a control
// character or not ASCII: the bytes that end a plain run of a string.
bool has_special_byte(std::uint64_t w) {
  // The XOR turns a byte equal to the sought character into zero, and subtracting one then sets
  // its top bit: 0x22 ^ 0x22 is 0, and 0 - 1 gives 0xFF. A borrow can also mark the byte above,
  // but only when a true match lies below it, so the yes-or-no answer is exact although a position
  // read from it would not be.
  constexpr std::uint64_t ones = 0x0101010101010101ULL;
  constexpr std::uint64_t highs = 0x8080808080808080ULL;
  const std::uint64_t quote = w ^ (ones * '"');
  const std::uint64_t backslash = w ^ (ones * '\\');
  const std::uint64_t zero_in_quote = (quote - ones) & ~quote;
  const std::uint64_t zero_in_backslash = (backslash - ones) & ~backslash;
  // 0x0A - 0x20 wraps to 0xEA, with the top bit set, while a space gives 0. `~w` drops bytes that
  // had the top bit already; `w & highs` catches those.
  const std::uint64_t below_space = (w - ones * 0x20) & ~w;
  return ((zero_in_quote | zero_in_backslash | below_space) & highs) != 0 || (w & highs) != 0;
}

// Length of the well-formed UTF-8 sequence at `p` (2 to 4), or 0.
std::size_t utf8_sequence(const unsigned char* p, std::size_t available) {
  const unsigned char c = p[0];
  // Tests `k` against `available` first, so a sequence cut off by the end of the text answers 0
  // without a read past it.
  auto cont = [&](std::size_t k, unsigned char lo, unsigned char hi) {
    return k < available && p[k] >= lo && p[k] <= hi;
  };
  // 0x80 to 0xBF cannot begin a sequence, and 0xC0 and 0xC1 could only begin an overlong form of
  // an ASCII character.
  if (c < 0xC2) return 0;
  if (c < 0xE0) return cont(1, 0x80, 0xBF) ? 2 : 0;
  if (c < 0xF0) {
    // After 0xE0 a lower second byte would be overlong; after 0xED a higher one would encode a
    // surrogate, as ED A0 80 would be U+D800.
    const unsigned char lo = c == 0xE0 ? 0xA0 : 0x80;
    const unsigned char hi = c == 0xED ? 0x9F : 0xBF;
    return cont(1, lo, hi) && cont(2, 0x80, 0xBF) ? 3 : 0;
  }
  if (c < 0xF5) {
    // These bounds keep the result between U+10000 and U+10FFFF.
    const unsigned char lo = c == 0xF0 ? 0x90 : 0x80;
    const unsigned char hi = c == 0xF4 ? 0x8F : 0xBF;
    return cont(1, lo, hi) && cont(2, 0x80, 0xBF) && cont(3, 0x80, 0xBF) ? 4 : 0;
  }
  return 0;
}

struct DecodeSink {
  std::string& out;
  void run(const char* begin, std::size_t size) { out.append(begin, size); }
  void byte(char c) { out.push_back(c); }
  void code_point(std::uint32_t cp) { text::append_utf8(out, static_cast<char32_t>(cp)); }
};

struct SkipSink {
  void run(const char*, std::size_t) {}
  void byte(char) {}
  void code_point(std::uint32_t) {}
};

}  // namespace

// Leaves the cursor on the byte it answers. The cast keeps a byte such as 0xFF apart from -1,
// which means the end of the text.
int Cursor::peek_past_whitespace() noexcept {
  const std::size_t n = text_.size();
  while (index_ < n) {
    const char c = text_[index_];
    if (c != ' ' && c != '\n' && c != '\t' && c != '\r') {
      return static_cast<unsigned char>(c);
    }
    ++index_;
  }
  return -1;
}

// The column counts bytes, not characters: in "ab\ncde" index 5 lies on the line that starts at 3,
// so the column is 2.
Position Cursor::position_of(std::size_t index) const noexcept {
  const std::string_view before = text_.substr(0, index);
  const std::size_t last_newline = before.rfind('\n');
  const std::size_t start_of_line = last_newline == std::string_view::npos ? 0 : last_newline + 1;
  Position p;
  for (std::size_t i = 0; i < start_of_line; ++i) {
    if (text_[i] == '\n') ++p.line;
  }
  p.column = index - start_of_line;
  return p;
}

Position Cursor::position() const noexcept { return position_of(std::min(index_, text_.size())); }

// Counts the peeked byte as read, so that peek_error before consuming a bad byte and error after
// consuming it name the same column.
Position Cursor::peek_position() const noexcept {
  return position_of(std::min(text_.size(), index_ + 1));
}

Error Cursor::error_at(std::string_view message, Position p) const {
  std::string text(message);
  text += " at line ";
  text += std::to_string(p.line);
  text += " column ";
  text += std::to_string(p.column);
  return Error(std::move(text));
}

Error Cursor::error(std::string_view message) const { return error_at(message, position()); }

Error Cursor::peek_error(std::string_view message) const {
  return error_at(message, peek_position());
}

// Expects the cursor on `[` or `{`. The limit is tested before the write, so `closing_` is not
// indexed at or past `max_depth_`; it also bounds the recursion of parse_value and skip_value.
Result<void> Cursor::enter() noexcept {
  if (depth_ >= max_depth_) return fail(peek_error("recursion limit exceeded"));
  closing_[depth_++] = text_[index_] == '[' ? ']' : '}';
  ++index_;
  return {};
}

// Leaves the closing bracket for end_array. `first` must start true for each array. In `[1,]` the
// second call takes the comma, sees `]` and reports it; in `[,1]` the first call answers true and
// the value parser refuses the comma.
Result<bool> Cursor::next_element(bool& first) {
  int c = peek_past_whitespace();
  if (c == ']') return false;
  if (c == ',' && !first) {
    advance();
    c = peek_past_whitespace();
  } else if (c < 0) {
    return fail(peek_error("EOF while parsing a list"));
  } else if (!first) {
    return fail(peek_error("expected `,` or `]`"));
  }
  first = false;
  if (c == ']') return fail(peek_error("trailing comma"));
  if (c < 0) return fail(peek_error("EOF while parsing a value"));
  return true;
}

// Once next_element has answered false the bracket is there; the other branches answer a caller
// that closes the array while elements remain.
Result<void> Cursor::end_array() {
  const int c = peek_past_whitespace();
  if (c == ']') {
    advance();
    --depth_;
    return {};
  }
  if (c == ',') {
    advance();
    if (peek_past_whitespace() == ']') return fail(peek_error("trailing comma"));
    return fail(peek_error("trailing characters"));
  }
  if (c < 0) return fail(peek_error("EOF while parsing a list"));
  return fail(peek_error("trailing characters"));
}

// Answers true only with the cursor on a quote, where the string readers must start. A comma
// before the first entry therefore fails here, unlike in next_element.
Result<bool> Cursor::next_entry(bool& first) {
  int c = peek_past_whitespace();
  if (c == '}') return false;
  if (c == ',' && !first) {
    advance();
    c = peek_past_whitespace();
  } else if (c < 0) {
    return fail(peek_error("EOF while parsing an object"));
  } else if (!first) {
    return fail(peek_error("expected `,` or `}`"));
  }
  first = false;
  if (c == '"') return true;
  if (c == '}') return fail(peek_error("trailing comma"));
  if (c < 0) return fail(peek_error("EOF while parsing a value"));
  return fail(peek_error("key must be a string"));
}

Result<void> Cursor::colon() {
  const int c = peek_past_whitespace();
  if (c == ':') {
    advance();
    return {};
  }
  if (c < 0) return fail(peek_error("EOF while parsing an object"));
  return fail(peek_error("expected `:`"));
}

Result<void> Cursor::end_object() {
  const int c = peek_past_whitespace();
  if (c == '}') {
    advance();
    --depth_;
    return {};
  }
  if (c == ',') return fail(peek_error("trailing comma"));
  if (c < 0) return fail(peek_error("EOF while parsing an object"));
  return fail(peek_error("trailing characters"));
}

// Reading a value stops right after it, so in `1 2` the second number is noticed here.
Result<void> Cursor::finish() {
  if (peek_past_whitespace() >= 0) return fail(peek_error("trailing characters"));
  return {};
}

// Does not look past the word: `nullx` reads as null and leaves the `x` for the next call, such as
// end_array or finish, to refuse.
Result<void> Cursor::parse_literal(std::string_view word) {
  advance();  // the first letter, already seen by the caller
  for (std::size_t k = 1; k < word.size(); ++k) {
    if (at_end()) return fail(error("EOF while parsing a value"));
    const char c = text_[index_++];
    if (c != word[k]) return fail(error("expected ident"));
  }
  return {};
}

// Checks the grammar and collects the integer part in one pass. With `convert` false the range is
// not checked, so a skipped `1e999` passes where parse_number fails.
Result<Number> Cursor::scan_number(bool convert) {
  const std::size_t start = index_;
  const bool negative = peek() == '-';
  if (negative) advance();
  if (at_end()) return fail(error("EOF while parsing a value"));
  const char first = text_[index_++];
  std::uint64_t significand = 0;
  bool is_float = false;
  if (first == '0') {
    if (is_digit(peek())) return fail(peek_error("invalid number"));
  } else if (first >= '1' && first <= '9') {
    significand = static_cast<std::uint64_t>(first - '0');
    constexpr std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
    while (is_digit(peek())) {
      const auto digit = static_cast<std::uint64_t>(text_[index_] - '0');
      // Tests for overflow before multiplying. After 1844674407370955161 a 5 still fits, but for a
      // 6 the bound drops to 1844674407370955160 and the number becomes a double; later digits are
      // read but no longer added.
      if (!is_float && (significand > (max - digit) / 10)) is_float = true;
      if (!is_float) significand = significand * 10 + digit;
      advance();
    }
  } else {
    return fail(error("invalid number"));
  }
  // An integral number that has `is_float` set is one that overflowed 64 bits, which the check on
  // wide integers relies on.
  const bool integral = peek() != '.' && peek() != 'e' && peek() != 'E';
  if (peek() == '.') {
    advance();
    if (!is_digit(peek())) {
      if (at_end()) return fail(peek_error("EOF while parsing a value"));
      return fail(peek_error("invalid number"));
    }
    while (is_digit(peek())) advance();
    is_float = true;
  }
  if (peek() == 'e' || peek() == 'E') {
    advance();
    if (peek() == '+' || peek() == '-') advance();
    if (at_end()) return fail(error("EOF while parsing a value"));
    if (!is_digit(text_[index_++])) return fail(error("invalid number"));
    while (is_digit(peek())) advance();
    is_float = true;
  }
  Number number;
  if (!convert) return number;
  if (refuse_wide_integers_ && integral) {
    // Negative integers reach down to -2^63: -9223372036854775808 passes and -9223372036854775809
    // is refused, where without this setting it would become a double.
    constexpr std::uint64_t lowest = std::uint64_t{1} << 63;
    if (is_float || (negative && significand > lowest)) return fail(error("number out of range"));
  }
  if (!is_float) {
    if (!negative) {
      number.kind = Number::Kind::u64;
      number.u = significand;
      return number;
    }
    constexpr std::uint64_t limit = std::uint64_t{1} << 63;
    // `-0` goes on to the double path, because an integer cannot keep its sign.
    if (significand != 0 && significand <= limit) {
      number.kind = Number::Kind::i64;
      // Unsigned subtraction wraps instead of overflowing, so 2^63 becomes the smallest int64.
      number.i = static_cast<std::int64_t>(std::uint64_t{0} - significand);
      return number;
    }
  }
  // Converts from the original text, sign included, because `significand` holds no fraction or
  // exponent and stops growing at an overflow.
  const std::string_view digits = text_.substr(start, index_ - start);
  double value = 0;
  const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec == std::errc::result_out_of_range) {
    // Too small reads as a zero of its sign; too large for a double fails.
    const auto rounded = text::parse_f64(digits);
    if (!rounded || std::isinf(*rounded)) return fail(error("number out of range"));
    value = *rounded;
  } else if (ec != std::errc() || !std::isfinite(value)) {
    return fail(error("number out of range"));
  }
  number.kind = Number::Kind::f64;
  number.f = value;
  return number;
}

Result<Number> Cursor::parse_number() { return scan_number(true); }

Result<void> Cursor::skip_number() {
  auto scanned = scan_number(false);
  if (!scanned) return fail(std::move(scanned.error()));
  return {};
}

// `00e9` gives 0, 0, 14, then 14 * 16 + 9 = 233. With fewer than four bytes left the cursor moves
// to the end, so that the error points there.
Result<std::uint32_t> Cursor::parse_hex4() {
  if (index_ + 4 > text_.size()) {
    index_ = text_.size();
    return fail(error("EOF while parsing a string"));
  }
  std::uint32_t value = 0;
  for (int k = 0; k < 4; ++k) {
    const int digit = hex_value(static_cast<unsigned char>(text_[index_]));
    ++index_;
    if (digit < 0) return fail(error("invalid escape"));
    value = value * 16 + static_cast<std::uint32_t>(digit);
  }
  return value;
}

// Starts just after the backslash and, on success, leaves `index_` after the whole escape, where
// scan_string resumes.
template <class Sink>
Result<void> Cursor::parse_escape(Sink& sink) {
  if (at_end()) return fail(error("EOF while parsing a string"));
  const char c = text_[index_++];
  switch (c) {
    case '"':
    case '\\':
    case '/':
      sink.byte(c);
      return {};
    case 'b':
      sink.byte('\b');
      return {};
    case 'f':
      sink.byte('\f');
      return {};
    case 'n':
      sink.byte('\n');
      return {};
    case 'r':
      sink.byte('\r');
      return {};
    case 't':
      sink.byte('\t');
      return {};
    case 'u':
      break;
    default:
      return fail(error("invalid escape"));
  }
  auto first = parse_hex4();
  if (!first) return fail(std::move(first.error()));
  std::uint32_t cp = *first;
  if (cp >= 0xDC00 && cp <= 0xDFFF) return fail(error("invalid unicode code point"));
  if (cp >= 0xD800 && cp <= 0xDBFF) {
    for (const char expected : {'\\', 'u'}) {
      if (at_end()) return fail(error("EOF while parsing a string"));
      if (text_[index_++] != expected) return fail(error("unexpected end of hex escape"));
    }
    auto second = parse_hex4();
    if (!second) return fail(std::move(second.error()));
    if (*second < 0xDC00 || *second > 0xDFFF) {
      return fail(error("lone leading surrogate in hex escape"));
    }
    // Each half carries ten bits: D83D and DE00 give 0x3D << 10 | 0x200 = 0xF600, and adding
    // 0x10000 makes U+1F600.
    cp = (((cp - 0xD800) << 10) | (*second - 0xDC00)) + 0x10000;
  }
  sink.code_point(cp);
  return {};
}

// Reads the string at the cursor (on its opening quote) through `sink`: plain
// runs in bulk, escapes one by one. Control characters, bad escapes and the
// end of the text fail at once; malformed UTF-8 fails once the string is
// closed. Answers whether the string held an escape.
template <class Sink>
Result<bool> Cursor::scan_string(Sink& sink) {
  const char* const data = text_.data();
  const auto* const bytes = reinterpret_cast<const unsigned char*>(data);
  const std::size_t n = text_.size();
  std::size_t i = index_ + 1;
  // The first byte not yet given to the sink; what lies between it and `i` needs no decoding.
  std::size_t run = i;
  bool escapes = false;
  bool malformed = false;
  for (;;) {
    // The bound keeps the eight-byte read inside the text; a shorter tail goes byte by byte.
    // Leaving the loop on a special byte says only that it is somewhere in the word, so the code
    // below may first step over up to seven plain bytes.
    while (i + 8 <= n) {
      std::uint64_t word;
      std::memcpy(&word, data + i, 8);
      if (has_special_byte(word)) break;
      i += 8;
    }
    if (i >= n) {
      index_ = n;
      return fail(error("EOF while parsing a string"));
    }
    const unsigned char c = bytes[i];
    if (c == '"') {
      sink.run(data + run, i - run);
      index_ = i + 1;
      if (malformed) return fail(error("invalid unicode code point"));
      return escapes;
    }
    if (c == '\\') {
      sink.run(data + run, i - run);
      escapes = true;
      // parse_escape works on `index_` while this loop counts in `i`, so the position is handed
      // over here and taken back afterwards.
      index_ = i + 1;
      if (auto escaped = parse_escape(sink); !escaped) return fail(std::move(escaped.error()));
      i = index_;
      run = i;
      continue;
    }
    if (c < 0x20) {
      index_ = i + 1;
      return fail(error("control character (\\u0000-\\u001F) found while parsing a string"));
    }
    if (c < 0x80) {
      ++i;
      continue;
    }
    const std::size_t length = utf8_sequence(bytes + i, n - i);
    if (length == 0) {
      // Steps a single byte, so that a closing quote right after the bad byte is still found.
      malformed = true;
      ++i;
    } else {
      i += length;
    }
  }
}

// Appends to `out` without clearing it, and after a failure `out` may hold part of the string.
Result<void> Cursor::parse_string(std::string& out) {
  DecodeSink sink{out};
  auto scanned = scan_string(sink);
  if (!scanned) return fail(std::move(scanned.error()));
  return {};
}

// The view points into the text when the string has no escape and into `scratch` otherwise, so it
// is good only while that storage stays unchanged.
Result<std::string_view> Cursor::parse_string_view(std::string& scratch) {
  const std::size_t start = index_;
  SkipSink skip;
  auto scanned = scan_string(skip);
  if (!scanned) return fail(std::move(scanned.error()));
  // Takes off both quotes: `"ab"` at 0 leaves `index_` at 4, which gives two bytes from 1.
  if (!*scanned) return text_.substr(start + 1, index_ - start - 2);
  const std::size_t end = index_;
  // Reads the same string again, this time storing it. The first pass accepted it, so the second
  // result needs no check.
  index_ = start;
  scratch.clear();
  DecodeSink sink{scratch};
  (void)scan_string(sink);
  index_ = end;
  return std::string_view(scratch);
}

Result<void> Cursor::skip_string() {
  SkipSink sink;
  auto scanned = scan_string(sink);
  if (!scanned) return fail(std::move(scanned.error()));
  return {};
}

// Applies the grammar and depth limit of parse_value, but lets repeated keys and out-of-range
// numbers pass.
Result<void> Cursor::skip_value() {
  const int c = peek_past_whitespace();
  switch (c) {
    case -1:
      return fail(peek_error("EOF while parsing a value"));
    case 'n':
      return parse_literal("null");
    case 't':
      return parse_literal("true");
    case 'f':
      return parse_literal("false");
    case '"':
      return skip_string();
    case '[': {
      if (auto entered = enter(); !entered) return entered;
      bool first = true;
      for (;;) {
        auto more = next_element(first);
        if (!more) return fail(std::move(more.error()));
        if (!*more) break;
        if (auto skipped = skip_value(); !skipped) return skipped;
      }
      return end_array();
    }
    case '{': {
      if (auto entered = enter(); !entered) return entered;
      bool first = true;
      for (;;) {
        auto more = next_entry(first);
        if (!more) return fail(std::move(more.error()));
        if (!*more) break;
        if (auto key = skip_string(); !key) return key;
        if (auto sep = colon(); !sep) return sep;
        if (auto skipped = skip_value(); !skipped) return skipped;
      }
      return end_object();
    }
    default:
      if (c == '-' || is_digit(c)) return skip_number();
      return fail(peek_error("expected value"));
  }
}

Result<Value> Cursor::parse_value() {
  const int c = peek_past_whitespace();
  switch (c) {
    case -1:
      return fail(peek_error("EOF while parsing a value"));
    case 'n':
      if (auto read = parse_literal("null"); !read) return fail(std::move(read.error()));
      return Value();
    case 't':
      if (auto read = parse_literal("true"); !read) return fail(std::move(read.error()));
      return Value(true);
    case 'f':
      if (auto read = parse_literal("false"); !read) return fail(std::move(read.error()));
      return Value(false);
    case '"': {
      std::string text;
      if (auto read = parse_string(text); !read) return fail(std::move(read.error()));
      return Value(std::move(text));
    }
    case '[': {
      if (auto entered = enter(); !entered) return fail(std::move(entered.error()));
      Array items;
      bool first = true;
      for (;;) {
        auto more = next_element(first);
        if (!more) return fail(std::move(more.error()));
        if (!*more) break;
        auto item = parse_value();
        if (!item) return item;
        items.push_back(std::move(*item));
      }
      if (auto closed = end_array(); !closed) return fail(std::move(closed.error()));
      return Value(std::move(items));
    }
    case '{': {
      if (auto entered = enter(); !entered) return fail(std::move(entered.error()));
      Object entries;
      bool first = true;
      std::string key;
      for (;;) {
        auto more = next_entry(first);
        if (!more) return fail(std::move(more.error()));
        if (!*more) break;
        // parse_string appends, so the key must be empty before each entry.
        key.clear();
        if (auto read = parse_string(key); !read) return fail(std::move(read.error()));
        if (auto sep = colon(); !sep) return fail(std::move(sep.error()));
        auto item = parse_value();
        if (!item) return item;
        // A key given twice keeps its last value, unless the reader refuses it.
        if (depth_ <= duplicate_key_depth_ && entries.contains(key)) {
          // `depth_` already counts this object, so a `duplicate_key_depth_` of 1 refuses repeats
          // in the outermost object alone. The value has been read by now, so the reported
          // position lies after it.
          return fail(error("duplicate key"));
        }
        entries.insert_or_assign(entries.end(), std::move(key), std::move(*item));
        // A moved-from string has unspecified content, so the next entry gets a fresh one.
        key = std::string();
      }
      if (auto closed = end_object(); !closed) return fail(std::move(closed.error()));
      return Value(std::move(entries));
    }
    default:
      if (c == '-' || is_digit(c)) {
        auto number = parse_number();
        if (!number) return fail(std::move(number.error()));
        return Value(*number);
      }
      return fail(peek_error("expected value"));
  }
}

}  // namespace tovu::json
