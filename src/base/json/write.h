// Value to JSON text, and the number layout every writer of the system uses.
//
// Compact text has no whitespace. Strings escape `"` and `\` with a
// backslash, U+0008, U+0009, U+000A, U+000C and U+000D as \b \t \n \f \r and
// every other byte below U+0020 as \u00xx (lower-case hex); everything else,
// the slash, U+007F and all non-ASCII text included, is written as itself.
// Object keys come in map order (ascending bytes). Integers are plain
// decimal; floats are the shortest text that reads back to the same value,
// always with a point or an exponent (format_f64). The pretty layout indents
// by two spaces, writes `"key": value`, one element per line, `[]` and `{}`
// for empty containers, and ends without a line feed.
#ifndef TOVU_BASE_JSON_WRITE_H_
#define TOVU_BASE_JSON_WRITE_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "base/json/value.h"

namespace tovu::json {

std::string write_compact(const Value& value);
void append_compact(std::string& out, const Value& value);
std::string write_pretty(const Value& value);
void append_pretty(std::string& out, const Value& value);

// Lays out JSON text (as the compact writers make it) in the pretty layout,
// keeping the order of keys as it stands in the text.
std::string reformat_pretty(std::string_view text);

// `text` as a quoted, escaped JSON string.
void append_string(std::string& out, std::string_view text);

// Shortest round-trip text of a float: for value = 0.d x 10^kk with digits d,
// an integer below 10^16 as "1000.0", a point inside for 0 < kk <= 16
// ("12.34"), "0.001234" for -5 < kk <= 0, else scientific ("1e21",
// "1.5e-7": no "+", no leading zeros in the exponent). Zero is "0.0", minus
// zero "-0.0". format_f32 uses 13 and -6 in place of 16 and -5. Not finite:
// "NaN", "inf" or "-inf".
std::string format_f64(double value);
std::string format_f32(float value);
void append_f64(std::string& out, double value);
void append_f32(std::string& out, float value);

// JSON numbers: a float that is not finite is written `null`.
void append_json_f64(std::string& out, double value);
void append_json_f32(std::string& out, float value);
void append_u64(std::string& out, std::uint64_t value);
void append_i64(std::string& out, std::int64_t value);

}  // namespace tovu::json

#endif  // TOVU_BASE_JSON_WRITE_H_
