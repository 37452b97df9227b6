/*
 * Builds the wording of read failures as plain strings, without positions. The describe functions
 * render the value that was met, and callers pass that text with an expected text to invalid_type
 * or invalid_value. The unknown-name messages end in the list made by name_list. Nothing here
 * reads a source or can refuse its input.
 */
#include "domain/record/message.h"

#include "base/json/write.h"

namespace tovu::domain::record {
namespace {

// Digits come out lowest first and are then pushed in reverse: 0x1f is stored as f, 1 and written
// as 1f. The loop runs once even for zero, giving "0", and eight places hold a 32-bit value.
void append_hex(std::string& out, unsigned value) {
  static constexpr char kHex[] = "0123456789abcdef";
  char digits[8];
  int n = 0;
  do {
    digits[n++] = kHex[value & 0xF];
    value >>= 4;
  } while (value != 0);
  while (n > 0) out.push_back(digits[--n]);
}

}  // namespace

// Quotes the text with control characters, quotes and backslashes escaped, so that a message stays
// on one line and shows where the string ends.
std::string describe_string(std::string_view text) {
  std::string out = "string \"";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '"':
        out += "\\\"";
        continue;
      case '\\':
        out += "\\\\";
        continue;
      case '\n':
        out += "\\n";
        continue;
      case '\r':
        out += "\\r";
        continue;
      case '\t':
        out += "\\t";
        continue;
      case '\0':
        out += "\\0";
        continue;
      default:
        break;
    }
    if (c < 0x20 || c == 0x7F) {
      out += "\\u{";
      append_hex(out, c);
      out.push_back('}');
    } else if (c == 0xC2 && i + 1 < text.size() &&
               static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      // The C1 control characters U+0080 to U+009F.
      out += "\\u{";
      append_hex(out, static_cast<unsigned char>(text[i + 1]));
      out.push_back('}');
      // Steps over the second byte, which would otherwise be copied as a stray half of the
      // character.
      ++i;
    } else {
      // Other bytes are copied unchanged, so longer UTF-8 sequences pass through byte by byte.
      out.push_back(static_cast<char>(c));
    }
  }
  out.push_back('"');
  return out;
}

std::string describe(const json::Number& number) {
  std::string out;
  switch (number.kind) {
    case json::Number::Kind::u64:
      out = "integer `";
      json::append_u64(out, number.u);
      break;
    case json::Number::Kind::i64:
      out = "integer `";
      json::append_i64(out, number.i);
      break;
    case json::Number::Kind::f64:
      out = "floating point `";
      json::append_f64(out, number.f);
      break;
  }
  out.push_back('`');
  return out;
}

// Arrays and objects are named by shape alone, which keeps the message short however large the
// value is. The dereferences rely on the kind just switched on.
std::string describe(const json::Value& value) {
  switch (value.kind()) {
    case json::Kind::null:
      return "null";
    case json::Kind::boolean:
      return *value.as_bool() ? "boolean `true`" : "boolean `false`";
    case json::Kind::u64:
    case json::Kind::i64:
    case json::Kind::f64:
      return describe(*value.as_number());
    case json::Kind::string:
      return describe_string(*value.as_string());
    case json::Kind::array:
      return "sequence";
    case json::Kind::object:
      return "map";
  }
  return "null";
}

// Wording depends on the count: nothing for none, `a` for one, `a` or `b` for two, and one of `a`,
// `b`, `c` from three on.
std::string name_list(std::span<const std::string_view> names) {
  std::string out;
  if (names.size() > 2) out.append("one of ");
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out.append(names.size() == 2 ? " or " : ", ");
    out.push_back('`');
    out.append(names[i]);
    out.push_back('`');
  }
  return out;
}

// Only a count of exactly 1 takes the singular; 0 gives "with 0 elements".
std::string with_elements(std::string_view expected, std::size_t count) {
  std::string out(expected);
  out += " with ";
  out += std::to_string(count);
  out += count == 1 ? " element" : " elements";
  return out;
}

// For a value of the wrong type; invalid_value is for one whose type fits but whose content does
// not, such as a number out of range.
std::string invalid_type(std::string_view met, std::string_view expected) {
  std::string out = "invalid type: ";
  out += met;
  out += ", expected ";
  out += expected;
  return out;
}

std::string invalid_value(std::string_view met, std::string_view expected) {
  std::string out = "invalid value: ";
  out += met;
  out += ", expected ";
  out += expected;
  return out;
}

std::string invalid_length(std::size_t length, std::string_view expected) {
  std::string out = "invalid length ";
  out += std::to_string(length);
  out += ", expected ";
  out += expected;
  return out;
}

std::string missing_field(std::string_view key) {
  std::string out = "missing field `";
  out += key;
  out.push_back('`');
  return out;
}

std::string duplicate_field(std::string_view key) {
  std::string out = "duplicate field `";
  out += key;
  out.push_back('`');
  return out;
}

// The key is inserted as it stands, without the escaping of describe_string.
std::string unknown_field(std::string_view key, std::span<const std::string_view> names) {
  std::string out = "unknown field `";
  out += key;
  // With no names the sentence ends here, since name_list then adds nothing.
  out += names.empty() ? "`, there are no fields" : "`, expected ";
  out += name_list(names);
  return out;
}

std::string unknown_variant(std::string_view name, std::span<const std::string_view> names) {
  std::string out = "unknown variant `";
  out += name;
  out += names.empty() ? "`, there are no variants" : "`, expected ";
  out += name_list(names);
  return out;
}

}  // namespace tovu::domain::record
