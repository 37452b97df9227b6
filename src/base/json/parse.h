// JSON text to Value.
//
// The whole text must be one JSON value with only whitespace (space, tab,
// line feed, carriage return) around it. A key given twice keeps its last
// value, unless the options refuse it (in every object, or in the outermost
// one only). Containers nest at most
// `max_depth` deep (128 by default; the control protocol reads with 127). Integers without fraction or exponent are u64 when non-negative and
// i64 when negative, while they fit; other numbers (and -0) are correctly
// rounded f64, and one too large for f64 fails. Strings must be valid UTF-8.
// Failures carry the reader's message and its position (see cursor.h).
#ifndef TOVU_BASE_JSON_PARSE_H_
#define TOVU_BASE_JSON_PARSE_H_

#include <string_view>

#include "base/error.h"
#include "base/json/value.h"

namespace tovu::json {

struct ParseOptions {
  int max_depth = 128;                 // open containers allowed, 1 to 128
  bool refuse_duplicate_keys = false;  // an object key given twice fails
  // A key given twice in the outermost object fails; inside it, the last
  // value is kept (a control request's members, around its params).
  bool refuse_duplicate_outer_keys = false;
  // An integer (no fraction, no exponent) outside the u64 and i64 ranges
  // fails with "number out of range" instead of becoming a rounded f64.
  bool refuse_wide_integers = false;
};

Result<Value> parse(std::string_view text);
Result<Value> parse(std::string_view text, ParseOptions options);

}  // namespace tovu::json

#endif  // TOVU_BASE_JSON_PARSE_H_
