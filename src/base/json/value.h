// A JSON value as the system holds it in memory.
//
// Objects are maps ordered by the bytes of their keys, so every value renders
// its keys in ascending byte order. Numbers keep three kinds apart: a
// non-negative integer (u64), a negative integer (i64) and a float (f64); a
// non-negative integer is always the u64 kind however it was made, and a
// float that is not finite is stored as null. Nothing here throws.
#ifndef TOVU_BASE_JSON_VALUE_H_
#define TOVU_BASE_JSON_VALUE_H_

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tovu::json {

class Value;
using Array = std::vector<Value>;
using Object = std::map<std::string, Value, std::less<>>;

enum class Kind : std::uint8_t { null, boolean, u64, i64, f64, string, array, object };

// A number as read from text, before it becomes a Value or a record field.
struct Number {
  enum class Kind : std::uint8_t { u64, i64, f64 };
  Kind kind = Kind::u64;
  std::uint64_t u = 0;  // kind u64
  std::int64_t i = 0;   // kind i64 (always negative)
  double f = 0;         // kind f64
};

template <class T>
concept Integer = std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char> &&
                  !std::same_as<T, char8_t> && !std::same_as<T, char16_t> &&
                  !std::same_as<T, char32_t> && !std::same_as<T, wchar_t>;

class Value {
 public:
  Value() noexcept = default;
  Value(std::nullptr_t) noexcept {}
  Value(bool b) noexcept : data_(b) {}
  template <Integer T>
  Value(T n) noexcept {
    if constexpr (std::signed_integral<T>) {
      if (n < 0) {
        data_ = static_cast<std::int64_t>(n);
        return;
      }
    }
    data_ = static_cast<std::uint64_t>(n);
  }
  Value(double d) noexcept;  // not finite: null
  Value(float f) noexcept : Value(static_cast<double>(f)) {}
  Value(Number n) noexcept;
  Value(const char* s) : data_(std::string(s)) {}
  Value(std::string s) noexcept : data_(std::move(s)) {}
  Value(std::string_view s) : data_(std::string(s)) {}
  Value(Array a) noexcept : data_(std::move(a)) {}
  Value(Object o) noexcept : data_(std::move(o)) {}

  static Value array(std::initializer_list<Value> items = {});
  static Value object() { return Value(Object{}); }

  Kind kind() const noexcept { return static_cast<Kind>(data_.index()); }
  bool is_null() const noexcept { return kind() == Kind::null; }
  bool is_bool() const noexcept { return kind() == Kind::boolean; }
  bool is_number() const noexcept {
    return kind() == Kind::u64 || kind() == Kind::i64 || kind() == Kind::f64;
  }
  bool is_integer() const noexcept { return kind() == Kind::u64 || kind() == Kind::i64; }
  bool is_u64() const noexcept { return kind() == Kind::u64; }
  bool is_i64() const noexcept { return kind() == Kind::i64; }
  bool is_f64() const noexcept { return kind() == Kind::f64; }
  bool is_string() const noexcept { return kind() == Kind::string; }
  bool is_array() const noexcept { return kind() == Kind::array; }
  bool is_object() const noexcept { return kind() == Kind::object; }

  std::optional<bool> as_bool() const noexcept;
  std::optional<std::uint64_t> as_u64() const noexcept;  // a non-negative integer
  std::optional<std::int64_t> as_i64() const noexcept;   // an integer within i64
  std::optional<double> as_f64() const noexcept;         // any number, as a double
  std::optional<Number> as_number() const noexcept;
  const std::string* as_string() const noexcept { return std::get_if<std::string>(&data_); }
  std::string* as_string() noexcept { return std::get_if<std::string>(&data_); }
  const Array* as_array() const noexcept { return std::get_if<Array>(&data_); }
  Array* as_array() noexcept { return std::get_if<Array>(&data_); }
  const Object* as_object() const noexcept { return std::get_if<Object>(&data_); }
  Object* as_object() noexcept { return std::get_if<Object>(&data_); }

  // The value under `key` of an object; nullptr when absent or not an object.
  const Value* find(std::string_view key) const;
  Value* find(std::string_view key);

  // Building: the entry under `key`, inserted as null when absent. A value
  // that is not an object becomes an empty object first.
  Value& operator[](std::string_view key);
  // Building: appends to an array; a value that is not an array becomes an
  // empty array first.
  void push_back(Value item);

  friend bool operator==(const Value& a, const Value& b) noexcept;

 private:
  std::variant<std::monostate, bool, std::uint64_t, std::int64_t, double, std::string, Array,
               Object>
      data_;
};

}  // namespace tovu::json

#endif  // TOVU_BASE_JSON_VALUE_H_
