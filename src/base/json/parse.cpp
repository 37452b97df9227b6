/*
 * Runs one Cursor over the whole text: parse_value() takes the value, then finish() refuses
 * anything but whitespace after it.
 */
#include "base/json/parse.h"

#include "base/json/cursor.h"

namespace tovu::json {

Result<Value> parse(std::string_view text) { return parse(text, ParseOptions{}); }

Result<Value> parse(std::string_view text, ParseOptions options) {
  // When both options are set the wider one wins; kMaxDepth reaches every object, since containers
  // nest no deeper.
  const int duplicate_key_depth = options.refuse_duplicate_keys         ? kMaxDepth
                                  : options.refuse_duplicate_outer_keys ? 1
                                                                        : 0;
  Cursor cursor(text, options.max_depth, duplicate_key_depth, options.refuse_wide_integers);
  auto value = cursor.parse_value();
  if (!value) return value;
  if (auto rest = cursor.finish(); !rest) return fail(std::move(rest.error()));
  return value;
}

}  // namespace tovu::json
