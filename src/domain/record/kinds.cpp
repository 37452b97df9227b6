/*
 * Reads scalar values and variant names out of a Source, for the kinds in the header to wrap. The
 * numeric readers peek at the shape, take the number, then choose by how it is stored, so range
 * and type failures get different messages. Nothing is kept between calls: failures come back as
 * errors built by the source around text from message.cpp, and narrowing to a smaller type is left
 * to the caller, which passes its limit in.
 */
#include "domain/record/kinds.h"

#include <cmath>

#include "base/json/parse.h"
#include "domain/record/message.h"

namespace tovu::domain::record {

// A source refuses a value of another shape with the expected text of these
// two kinds itself ("a string", "a boolean"), so they take the value at once.
Result<void> read_text(Source& source, std::string& out) { return source.take_string(out); }

Result<bool> read_bool(Source& source) { return source.take_bool(); }

// With max 65535 and name "u16", 65535 is returned, 70000 and -1 are refused as invalid values,
// and 1.5 is refused as an invalid type.
Result<std::uint64_t> read_unsigned(Source& source, std::uint64_t max, std::string_view name) {
  auto shape = source.peek();
  if (!shape) return fail(std::move(shape.error()));
  // Refused here because take_number() is not given the name and so could not say which kind was
  // expected.
  if (*shape != Shape::number) return fail(source.invalid_type(name));
  auto number = source.take_number();
  if (!number) return fail(std::move(number.error()));
  switch (number->kind) {
    case json::Number::Kind::u64:
      if (number->u <= max) return number->u;
      return fail(source.value_error(invalid_value(describe(*number), name)));
    case json::Number::Kind::i64:
      return fail(source.value_error(invalid_value(describe(*number), name)));
    case json::Number::Kind::f64:
      break;
  }
  return fail(source.value_error(invalid_type(describe(*number), name)));
}

// Needs max to be zero or more, since it is cast to unsigned below; a negative one would turn into
// a huge limit.
Result<std::int64_t> read_signed(Source& source, std::int64_t min, std::int64_t max,
                                 std::string_view name) {
  auto shape = source.peek();
  if (!shape) return fail(std::move(shape.error()));
  if (*shape != Shape::number) return fail(source.invalid_type(name));
  auto number = source.take_number();
  if (!number) return fail(std::move(number.error()));
  switch (number->kind) {
    case json::Number::Kind::u64:
      // Compared as unsigned, before the cast: 2^63 converted first would become negative and pass
      // as below max.
      if (number->u <= static_cast<std::uint64_t>(max)) return static_cast<std::int64_t>(number->u);
      return fail(source.value_error(invalid_value(describe(*number), name)));
    case json::Number::Kind::i64:
      // Only the lower bound is tested, which relies on this storage form being used for negative
      // numbers.
      if (number->i >= min) return number->i;
      return fail(source.value_error(invalid_value(describe(*number), name)));
    case json::Number::Kind::f64:
      break;
  }
  return fail(source.value_error(invalid_type(describe(*number), name)));
}

Result<double> read_float(Source& source, std::string_view name) {
  auto shape = source.peek();
  if (!shape) return fail(std::move(shape.error()));
  if (*shape != Shape::number) return fail(source.invalid_type(name));
  auto number = source.take_number();
  if (!number) return fail(std::move(number.error()));
  switch (number->kind) {
    case json::Number::Kind::u64:
      // Integers above 2^53 may be rounded: 9007199254740993 becomes 9007199254740992.
      return static_cast<double>(number->u);
    case json::Number::Kind::i64:
      return static_cast<double>(number->i);
    case json::Number::Kind::f64:
      break;
  }
  return number->f;
}

// Overflow is settled before the cast, which must not meet a double out of float's range: 1e39
// gives infinity and -1e39 its negative. NaN fails both comparisons and passes through the cast.
float narrow_to_f32(double value) {
  // From the midpoint between the largest float and 2^128 on, the nearest
  // float is infinity (the midpoint itself rounds to the even infinity).
  constexpr double kLimit = 0x1.ffffffp127;
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  if (value >= kLimit) return kInfinity;
  if (value <= -kLimit) return -kInfinity;
  return static_cast<float>(value);
}

// The result is an index, so the caller can keep its values in a list parallel to names. If a name
// occurs twice, the first position is returned.
Result<std::size_t> read_variant(Source& source, std::span<const std::string_view> names) {
  auto find = [&](std::string_view name) -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (names[i] == name) return i;
    }
    return std::nullopt;
  };
  auto shape = source.peek();
  if (!shape) return fail(std::move(shape.error()));
  if (*shape == Shape::string) {
    auto name = source.take_string_view();
    if (!name) return fail(std::move(name.error()));
    if (auto index = find(*name)) return *index;
    return fail(source.value_error(unknown_variant(*name, names)));
  }
  if (*shape != Shape::object) return fail(source.invalid_type("string or map"));
  // The whole object is read first, so that the number of keys is judged
  // before the name and the name before the value under it.
  if (auto entered = source.enter_object(); !entered) return fail(std::move(entered.error()));
  // A copy, because the name is needed after further keys have been read.
  std::string name;
  Held value;
  std::size_t count = 0;
  // Only the first key's value is held; later ones are skipped but still counted. Both {} (0) and
  // an object with two keys (2) thus fail the single key test.
  for (;; ++count) {
    auto key = source.next_key();
    if (!key) return fail(std::move(key.error()));
    if (!*key) break;
    if (count == 0) {
      name = **key;
      auto held = source.hold();
      if (!held) return fail(std::move(held.error()));
      value = *held;
    } else if (auto skipped = source.skip(); !skipped) {
      return fail(std::move(skipped.error()));
    }
  }
  if (auto left = source.leave_object(); !left) return fail(std::move(left.error()));
  if (count != 1) return fail(source.value_error(invalid_value("map", "map with a single key")));
  auto index = find(name);
  if (!index) return fail(source.value_error(unknown_variant(name, names)));
  // A held value is either a parsed value or, when that pointer is null, raw JSON text. The text
  // is parsed only to describe it in the failure: 5 under a known name gives "integer `5`,
  // expected unit".
  if (value.value != nullptr ? !value.value->is_null() : value.text != "null") {
    std::string met;
    if (value.value != nullptr) {
      met = describe(*value.value);
    } else if (auto parsed = json::parse(value.text)) {
      met = describe(*parsed);
    }
    return fail(source.value_error(invalid_type(met, "unit")));
  }
  return *index;
}

// Here length is the number of elements found, so a pair read from [7] reports length 1.
Error too_short(Source& source, std::size_t length, std::string_view expected) {
  return source.record_error(invalid_length(length, expected));
}

}  // namespace tovu::domain::record
