/*
 * Renders values by appending to a caller's string. append_value walks a Value recursively for
 * both layouts, with strings going through append_string and floats through append_float, which
 * turns the shortest digits from to_chars into the system's own number layout. reformat_pretty
 * reaches the pretty layout by another path: it works on the bytes of existing JSON text without
 * building a Value, so key order and number spelling stay as they were.
 */
#include "base/json/write.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

namespace tovu::json {
namespace {

// 0: written as itself; 'u': \u00xx; else the letter after the backslash.
constexpr char escape_of(unsigned char c) {
  switch (c) {
    case '"':
      return '"';
    case '\\':
      return '\\';
    case '\b':
      return 'b';
    case '\f':
      return 'f';
    case '\n':
      return 'n';
    case '\r':
      return 'r';
    case '\t':
      return 't';
    default:
      return c < 0x20 ? 'u' : 0;
  }
}

// Filled at compile time with one entry for each byte value, so append_string decides on a byte
// with a single lookup and no branches per character.
struct EscapeTable {
  char code[256];
  constexpr EscapeTable() : code() {
    for (int c = 0; c < 256; ++c) code[c] = escape_of(static_cast<unsigned char>(c));
  }
};
constexpr EscapeTable kEscapes;

// Lays out the shortest digits of `value` (from to_chars in scientific form)
// as the pretty float layout with the given limits.
template <class F>
void append_float(std::string& out, F value, int max_kk, int min_kk) {
  if (std::isnan(value)) {
    out += "NaN";
    return;
  }
  if (std::isinf(value)) {
    out += value < 0 ? "-inf" : "inf";
    return;
  }
  if (value == 0) {
    // Minus zero compares equal to 0, so only the sign bit tells the two apart.
    out += std::signbit(value) ? "-0.0" : "0.0";
    return;
  }
  char buffer[64];
  // With no precision given, to_chars picks the fewest digits that read back to the same F. The
  // template keeps float as float for this reason: 0.1f gives 1e-01, where its widened double
  // would need many more digits.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                    std::chars_format::scientific);
  const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
  std::size_t i = 0;
  if (text[i] == '-') {
    out.push_back('-');
    ++i;
  }
  char digits[32];
  int n = 0;
  // Collects the digits without the point: 12.34 arrives as "1.234e+01" and leaves "1234" with n =
  // 4, and i on the 'e'.
  for (; i < text.size() && text[i] != 'e'; ++i) {
    if (text[i] != '.') digits[n++] = text[i];
  }
  int exponent = 0;
  // from_chars accepts a minus but no leading plus, so a '+' after the 'e' is stepped over.
  std::from_chars(text.data() + i + (text[i + 1] == '+' ? 2 : 1), text.data() + text.size(),
                  exponent);
  // For 12.34 the exponent is 1, so kk = 2 and k = -2: two digits stand before the point and two
  // after it.
  const int kk = exponent + 1;  // value = 0.digits x 10^kk
  const int k = kk - n;         // value = digits x 10^k
  const std::string_view d(digits, static_cast<std::size_t>(n));
  // An integer: 1000 has the digit "1", kk = 4 and k = 3, so three zeros are added before ".0".
  // With max_kk 16, 1e16 has kk = 17 and falls through to the scientific form.
  if (0 <= k && kk <= max_kk) {
    out += d;
    out.append(static_cast<std::size_t>(k), '0');
    out += ".0";
  } else if (0 < kk && kk <= max_kk) {
    out += d.substr(0, static_cast<std::size_t>(kk));
    out.push_back('.');
    out += d.substr(static_cast<std::size_t>(kk));
  } else if (min_kk < kk && kk <= 0) {
    // For 0.001234 kk is -2, which puts two zeros between the point and the digits. With min_kk
    // -5, 0.00001 (kk = -4) is still written this way, but 0.000001 (kk = -5) becomes "1e-6".
    out += "0.";
    out.append(static_cast<std::size_t>(-kk), '0');
    out += d;
  } else {
    // One digit goes before the point, so the exponent is kk - 1; a single digit gets no point, as
    // in "1e21".
    out.push_back(d[0]);
    if (n > 1) {
      out.push_back('.');
      out += d.substr(1);
    }
    out.push_back('e');
    char exp_text[16];
    const auto end = std::to_chars(exp_text, exp_text + sizeof exp_text, kk - 1).ptr;
    out.append(exp_text, end);
  }
}

void append_indent(std::string& out, int level) {
  out.append(static_cast<std::size_t>(level) * 2, ' ');
}

// A negative `pretty_level` selects the compact layout and is handed down as -1. Otherwise it is
// the indent level of the line the value starts on; the caller has already written that indent.
void append_value(std::string& out, const Value& value, int pretty_level) {
  switch (value.kind()) {
    case Kind::null:
      out += "null";
      return;
    case Kind::boolean:
      out += *value.as_bool() ? "true" : "false";
      return;
    case Kind::u64:
      append_u64(out, *value.as_u64());
      return;
    case Kind::i64:
      append_i64(out, *value.as_i64());
      return;
    case Kind::f64:
      append_json_f64(out, *value.as_f64());
      return;
    case Kind::string:
      append_string(out, *value.as_string());
      return;
    case Kind::array: {
      const Array& items = *value.as_array();
      out.push_back('[');
      if (pretty_level < 0) {
        bool first = true;
        for (const Value& item : items) {
          if (!first) out.push_back(',');
          first = false;
          append_value(out, item, -1);
        }
      } else if (!items.empty()) {
        bool first = true;
        for (const Value& item : items) {
          out += first ? "\n" : ",\n";
          first = false;
          append_indent(out, pretty_level + 1);
          append_value(out, item, pretty_level + 1);
        }
        // The closing bracket goes on its own line at the container's level, so [1] at level 0
        // becomes "[", "  1" and "]" on three lines. Empty containers skip this and stay "[]".
        out.push_back('\n');
        append_indent(out, pretty_level);
      }
      out.push_back(']');
      return;
    }
    case Kind::object: {
      const Object& entries = *value.as_object();
      out.push_back('{');
      if (pretty_level < 0) {
        bool first = true;
        for (const auto& [key, item] : entries) {
          if (!first) out.push_back(',');
          first = false;
          append_string(out, key);
          out.push_back(':');
          append_value(out, item, -1);
        }
      } else if (!entries.empty()) {
        bool first = true;
        for (const auto& [key, item] : entries) {
          out += first ? "\n" : ",\n";
          first = false;
          append_indent(out, pretty_level + 1);
          append_string(out, key);
          out += ": ";
          append_value(out, item, pretty_level + 1);
        }
        out.push_back('\n');
        append_indent(out, pretty_level);
      }
      out.push_back('}');
      return;
    }
  }
}

}  // namespace

void append_string(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  // Room for the text and its two quotes; escapes may still make the string grow.
  out.reserve(out.size() + text.size() + 2);
  out.push_back('"');
  const char* const data = text.data();
  // `run` marks the first byte not yet copied, so plain stretches are appended in one piece. For
  // a"b the quote at index 1 flushes "a", moves `run` to 2 and writes \", and the append after the
  // loop adds "b".
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(data[i]);
    const char code = kEscapes.code[c];
    if (code == 0) continue;
    out.append(data + run, i - run);
    run = i + 1;
    out.push_back('\\');
    if (code == 'u') {
      out += "u00";
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0xF]);
    } else {
      out.push_back(code);
    }
  }
  out.append(data + run, text.size() - run);
  out.push_back('"');
}

void append_u64(std::string& out, std::uint64_t value) {
  // Enough for the longest results, 20 characters for both the largest u64 and the smallest i64
  // with its sign.
  char buffer[24];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  out.append(buffer, end);
}

void append_i64(std::string& out, std::int64_t value) {
  char buffer[24];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  out.append(buffer, end);
}

void append_f64(std::string& out, double value) { append_float(out, value, 16, -5); }
void append_f32(std::string& out, float value) { append_float(out, value, 13, -6); }

std::string format_f64(double value) {
  std::string out;
  append_f64(out, value);
  return out;
}

std::string format_f32(float value) {
  std::string out;
  append_f32(out, value);
  return out;
}

void append_json_f64(std::string& out, double value) {
  if (std::isfinite(value)) {
    append_f64(out, value);
  } else {
    out += "null";
  }
}

void append_json_f32(std::string& out, float value) {
  if (std::isfinite(value)) {
    // Stays in float, since widening first would write 0.1f as 0.10000000149011612.
    append_f32(out, value);
  } else {
    out += "null";
  }
}

void append_compact(std::string& out, const Value& value) { append_value(out, value, -1); }

std::string write_compact(const Value& value) {
  std::string out;
  append_compact(out, value);
  return out;
}

void append_pretty(std::string& out, const Value& value) { append_value(out, value, 0); }

std::string write_pretty(const Value& value) {
  std::string out;
  append_pretty(out, value);
  return out;
}

std::string reformat_pretty(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  int level = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    switch (c) {
      case '"': {
        const std::size_t start = i;
        // A string is copied whole, so brackets, commas and spaces inside it are not taken for
        // structure. The byte after a backslash is skipped, which keeps \" from ending the string
        // early.
        for (++i; i < text.size() && text[i] != '"'; ++i) {
          if (text[i] == '\\') ++i;
        }
        out.append(text.substr(start, i - start + 1));
        break;
      }
      case '[':
      case '{': {
        // Looks past whitespace for the matching bracket, so "[ ]" becomes "[]". Moving `i` onto
        // that bracket keeps the closing case from seeing it and lowering `level` without a
        // matching raise.
        std::size_t next = i + 1;
        while (next < text.size() &&
               (text[next] == ' ' || text[next] == '\n' || text[next] == '\t' ||
                text[next] == '\r')) {
          ++next;
        }
        const char close = c == '[' ? ']' : '}';
        if (next < text.size() && text[next] == close) {
          out.push_back(c);
          out.push_back(close);
          i = next;
          break;
        }
        out.push_back(c);
        out.push_back('\n');
        append_indent(out, ++level);
        break;
      }
      case ']':
      case '}':
        out.push_back('\n');
        // Lowers the level before indenting, so the bracket lines up with the line that opened it.
        append_indent(out, --level);
        out.push_back(c);
        break;
      case ',':
        out += ",\n";
        append_indent(out, level);
        break;
      case ':':
        out += ": ";
        break;
      case ' ':
      case '\n':
      case '\t':
      case '\r':
        // Whitespace between tokens is dropped, so text that is already pretty does not gain a
        // second set of line breaks.
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

}  // namespace tovu::json
