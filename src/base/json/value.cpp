/*
 * Keeps the number kinds of a Value apart on the way in and converts between them on the way out,
 * with nullopt or nullptr for a value of another kind. Readers never change the value, while
 * operator[] and push_back turn it into the container they need.
 */
#include "base/json/value.h"

#include <cmath>
#include <limits>
#include <type_traits>

namespace tovu::json {

// Arrays of values move their elements when they grow.
static_assert(std::is_nothrow_move_constructible_v<Value>);

// Without the assignment data_ keeps its default, the null alternative.
Value::Value(double d) noexcept {
  if (std::isfinite(d)) data_ = d;
}

Value::Value(Number n) noexcept {
  // The signed and float cases go through the other constructors, so a non-negative n.i still ends
  // as u64 and a float that is not finite as null.
  switch (n.kind) {
    case Number::Kind::u64:
      data_ = n.u;
      break;
    case Number::Kind::i64:
      *this = Value(n.i);
      break;
    case Number::Kind::f64:
      *this = Value(n.f);
      break;
  }
}

Value Value::array(std::initializer_list<Value> items) { return Value(Array(items)); }

std::optional<bool> Value::as_bool() const noexcept {
  if (const bool* b = std::get_if<bool>(&data_)) return *b;
  return std::nullopt;
}

std::optional<std::uint64_t> Value::as_u64() const noexcept {
  if (const std::uint64_t* u = std::get_if<std::uint64_t>(&data_)) return *u;
  return std::nullopt;
}

std::optional<std::int64_t> Value::as_i64() const noexcept {
  if (const std::int64_t* i = std::get_if<std::int64_t>(&data_)) return *i;
  if (const std::uint64_t* u = std::get_if<std::uint64_t>(&data_)) {
    // 9223372036854775807 still converts; 9223372036854775808 gives nullopt instead of wrapping to
    // a negative number.
    if (*u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return static_cast<std::int64_t>(*u);
    }
  }
  return std::nullopt;
}

std::optional<double> Value::as_f64() const noexcept {
  switch (kind()) {
    case Kind::u64:
      // Integers above 2^53 may round: 9007199254740993 comes back as 9007199254740992.
      return static_cast<double>(std::get<std::uint64_t>(data_));
    case Kind::i64:
      return static_cast<double>(std::get<std::int64_t>(data_));
    case Kind::f64:
      return std::get<double>(data_);
    default:
      return std::nullopt;
  }
}

std::optional<Number> Value::as_number() const noexcept {
  Number n;
  switch (kind()) {
    case Kind::u64:
      n.kind = Number::Kind::u64;
      n.u = std::get<std::uint64_t>(data_);
      return n;
    case Kind::i64:
      n.kind = Number::Kind::i64;
      n.i = std::get<std::int64_t>(data_);
      return n;
    case Kind::f64:
      n.kind = Number::Kind::f64;
      n.f = std::get<double>(data_);
      return n;
    default:
      return std::nullopt;
  }
}

const Value* Value::find(std::string_view key) const {
  const Object* object = as_object();
  if (object == nullptr) return nullptr;
  auto it = object->find(key);
  return it == object->end() ? nullptr : &it->second;
}

Value* Value::find(std::string_view key) {
  Object* object = as_object();
  if (object == nullptr) return nullptr;
  auto it = object->find(key);
  return it == object->end() ? nullptr : &it->second;
}

Value& Value::operator[](std::string_view key) {
  // Whatever the value held before is dropped here, null included.
  if (!is_object()) data_ = Object{};
  Object& object = std::get<Object>(data_);
  auto it = object.find(key);
  if (it == object.end()) it = object.emplace(std::string(key), Value()).first;
  return it->second;
}

void Value::push_back(Value item) {
  if (!is_array()) data_ = Array{};
  // Growth may move the elements, so pointers from an earlier find() into them can dangle.
  std::get<Array>(data_).push_back(std::move(item));
}

// Kinds must match as well as contents: the integer 1 and the float 1.0 are unequal.
bool operator==(const Value& a, const Value& b) noexcept { return a.data_ == b.data_; }

}  // namespace tovu::json
