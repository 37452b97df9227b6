// The kinds of value a record field can hold, each with its reader, its text
// writer and its value writer, and the expected text its messages name:
//
//   std::string "a string"       bool "a boolean"
//   u16 u32 u64 "u16" "u32" "u64"; usize "usize" (a size field, marked with
//   record::usize because size_t and uint64_t are one type)
//   i32 i64 "i32" "i64"          float double "f32" "f64" (integers accepted)
//   std::optional<X>: null reads as none, else as X
//   std::vector<X> "a sequence"  std::map<std::string, X> "a map" (a key
//   given twice keeps its last value)
//   json::Value: any value, kept as it is, null included
//   std::pair<A, B> "a tuple of size 2"
//   Enum<E>: a variant name, or an object with that single key and null
//   under it; "string or map"
// list_of, optional_of, map_of and pair_of build the composite kinds over
// a given kind (a table of records, an enumeration, record::usize).
//
// A kind is any type with `value_type`, `read(Source&, value_type&)`,
// `write_text(const value_type&, std::string&)` and
// `to_value(const value_type&)`; records (table.h) and tagged records
// (tagged.h) are kinds too, and so is any hand-written reader with these
// three functions. Reading replaces the value read into.
#ifndef TOVU_DOMAIN_RECORD_KINDS_H_
#define TOVU_DOMAIN_RECORD_KINDS_H_

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/json/value.h"
#include "base/json/write.h"
#include "domain/record/source.h"

namespace tovu::domain::record {

template <class K>
concept KindOf = requires { typename K::value_type; } &&
                 requires(const K& kind, Source& source, typename K::value_type& value,
                          const typename K::value_type& written, std::string& out) {
                   { kind.read(source, value) } -> std::same_as<Result<void>>;
                   kind.write_text(written, out);
                   { kind.to_value(written) } -> std::same_as<json::Value>;
                 };

// Kinds too large to copy into every field that uses them (records, tagged
// records, enumerations) say so with `using by_reference = void;`; fields and
// composite kinds then keep a pointer to them (they live in static tables).
template <class K>
concept ByReference = requires { typename K::by_reference; };

template <KindOf K>
struct Ref {
  using value_type = typename K::value_type;
  const K* kind;
  Result<void> read(Source& source, value_type& out) const { return kind->read(source, out); }
  void write_text(const value_type& value, std::string& out) const {
    kind->write_text(value, out);
  }
  json::Value to_value(const value_type& value) const { return kind->to_value(value); }
};

// The kind as a field or a composite kind keeps it.
template <KindOf K>
constexpr auto keep(const K& kind) {
  if constexpr (ByReference<K>) {
    return Ref<K>{&kind};
  } else {
    return kind;
  }
}

// Shared readers of the scalar kinds.
Result<void> read_text(Source& source, std::string& out);
Result<bool> read_bool(Source& source);
Result<std::uint64_t> read_unsigned(Source& source, std::uint64_t max, std::string_view name);
Result<std::int64_t> read_signed(Source& source, std::int64_t min, std::int64_t max,
                                 std::string_view name);
Result<double> read_float(Source& source, std::string_view name);
float narrow_to_f32(double value);  // as Rust's `as f32`: overflow gives infinity
// Reads a variant name (a string, or an object with one key and null under
// it) and answers its position in `names`.
Result<std::size_t> read_variant(Source& source, std::span<const std::string_view> names);
// Pair and positional helpers: the failure for an array that ended early.
Error too_short(Source& source, std::size_t length, std::string_view expected);

struct Text {
  using value_type = std::string;
  Result<void> read(Source& source, std::string& out) const { return read_text(source, out); }
  void write_text(const std::string& value, std::string& out) const {
    json::append_string(out, value);
  }
  json::Value to_value(const std::string& value) const { return json::Value(value); }
};

struct Boolean {
  using value_type = bool;
  Result<void> read(Source& source, bool& out) const {
    auto value = read_bool(source);
    if (!value) return fail(std::move(value.error()));
    out = *value;
    return {};
  }
  void write_text(bool value, std::string& out) const { out += value ? "true" : "false"; }
  json::Value to_value(bool value) const { return json::Value(value); }
};

template <std::unsigned_integral T>
struct Unsigned {
  using value_type = T;
  std::string_view name;
  Result<void> read(Source& source, T& out) const {
    auto value = read_unsigned(source, std::numeric_limits<T>::max(), name);
    if (!value) return fail(std::move(value.error()));
    out = static_cast<T>(*value);
    return {};
  }
  void write_text(T value, std::string& out) const { json::append_u64(out, value); }
  json::Value to_value(T value) const { return json::Value(value); }
};

template <std::signed_integral T>
struct Signed {
  using value_type = T;
  std::string_view name;
  Result<void> read(Source& source, T& out) const {
    auto value = read_signed(source, std::numeric_limits<T>::min(),
                             std::numeric_limits<T>::max(), name);
    if (!value) return fail(std::move(value.error()));
    out = static_cast<T>(*value);
    return {};
  }
  void write_text(T value, std::string& out) const { json::append_i64(out, value); }
  json::Value to_value(T value) const { return json::Value(value); }
};

template <std::floating_point T>
struct Float {
  using value_type = T;
  std::string_view name;
  Result<void> read(Source& source, T& out) const {
    auto value = read_float(source, name);
    if (!value) return fail(std::move(value.error()));
    if constexpr (std::same_as<T, float>) {
      out = narrow_to_f32(*value);
    } else {
      out = static_cast<T>(*value);
    }
    return {};
  }
  void write_text(T value, std::string& out) const {
    if constexpr (std::same_as<T, float>) {
      json::append_json_f32(out, value);
    } else {
      json::append_json_f64(out, static_cast<double>(value));
    }
  }
  // A float becomes the double of exactly its value (f32 1.1 is
  // 1.100000023841858); not finite: null.
  json::Value to_value(T value) const { return json::Value(static_cast<double>(value)); }
};

struct Any {
  using value_type = json::Value;
  Result<void> read(Source& source, json::Value& out) const {
    auto value = source.take_value();
    if (!value) return fail(std::move(value.error()));
    out = std::move(*value);
    return {};
  }
  void write_text(const json::Value& value, std::string& out) const {
    json::append_compact(out, value);
  }
  json::Value to_value(const json::Value& value) const { return value; }
};

inline constexpr Text text{};
inline constexpr Boolean boolean{};
inline constexpr Unsigned<std::uint16_t> u16{"u16"};
inline constexpr Unsigned<std::uint32_t> u32{"u32"};
inline constexpr Unsigned<std::uint64_t> u64{"u64"};
inline constexpr Unsigned<std::uint64_t> usize{"usize"};
inline constexpr Signed<std::int32_t> i32{"i32"};
inline constexpr Signed<std::int64_t> i64{"i64"};
inline constexpr Float<float> f32{"f32"};
inline constexpr Float<double> f64{"f64"};
inline constexpr Any any{};

template <KindOf K>
struct Optional {
  using value_type = std::optional<typename K::value_type>;
  K inner;
  Result<void> read(Source& source, value_type& out) const {
    auto shape = source.peek();
    if (!shape) return fail(std::move(shape.error()));
    if (*shape == Shape::null) {
      out.reset();
      return source.take_null();
    }
    out.emplace();
    return inner.read(source, *out);
  }
  void write_text(const value_type& value, std::string& out) const {
    if (value) {
      inner.write_text(*value, out);
    } else {
      out += "null";
    }
  }
  json::Value to_value(const value_type& value) const {
    return value ? inner.to_value(*value) : json::Value();
  }
};

template <KindOf K>
struct List {
  using value_type = std::vector<typename K::value_type>;
  K element;
  Result<void> read(Source& source, value_type& out) const {
    if (auto entered = source.enter_array(); !entered) return entered;
    out.clear();
    for (std::size_t index = 0;; ++index) {
      auto more = source.next_element();
      if (!more) return fail(std::move(more.error()));
      if (!*more) break;
      source.push_index(index);
      out.emplace_back();
      if (auto read = element.read(source, out.back()); !read) return read;
      source.pop();
    }
    return source.leave_array();
  }
  void write_text(const value_type& value, std::string& out) const {
    out.push_back('[');
    bool first = true;
    for (const auto& item : value) {
      if (!first) out.push_back(',');
      first = false;
      element.write_text(item, out);
    }
    out.push_back(']');
  }
  json::Value to_value(const value_type& value) const {
    json::Array items;
    items.reserve(value.size());
    for (const auto& item : value) items.push_back(element.to_value(item));
    return json::Value(std::move(items));
  }
};

template <KindOf K>
struct MapOf {
  using value_type = std::map<std::string, typename K::value_type>;
  K entry;
  Result<void> read(Source& source, value_type& out) const {
    if (auto entered = source.enter_object(); !entered) return entered;
    out.clear();
    for (;;) {
      auto key = source.next_key();
      if (!key) return fail(std::move(key.error()));
      if (!*key) break;
      std::string name(**key);
      source.push_key(name);
      typename K::value_type item{};
      if (auto read = entry.read(source, item); !read) return read;
      source.pop();
      out.insert_or_assign(std::move(name), std::move(item));
    }
    return source.leave_object();
  }
  void write_text(const value_type& value, std::string& out) const {
    out.push_back('{');
    bool first = true;
    for (const auto& [key, item] : value) {
      if (!first) out.push_back(',');
      first = false;
      json::append_string(out, key);
      out.push_back(':');
      entry.write_text(item, out);
    }
    out.push_back('}');
  }
  json::Value to_value(const value_type& value) const {
    json::Object entries;
    for (const auto& [key, item] : value) entries.emplace(key, entry.to_value(item));
    return json::Value(std::move(entries));
  }
};

template <KindOf A, KindOf B>
struct Pair {
  using value_type = std::pair<typename A::value_type, typename B::value_type>;
  A first;
  B second;
  Result<void> read(Source& source, value_type& out) const {
    static constexpr std::string_view kExpected = "a tuple of size 2";
    auto shape = source.peek();
    if (!shape) return fail(std::move(shape.error()));
    if (*shape != Shape::array) return fail(source.invalid_type(kExpected));
    if (auto entered = source.enter_array(); !entered) return entered;
    for (std::size_t index = 0; index < 2; ++index) {
      auto more = source.next_element();
      if (!more) return fail(std::move(more.error()));
      if (!*more) return fail(too_short(source, index, kExpected));
      source.push_index(index);
      auto read = index == 0 ? first.read(source, out.first) : second.read(source, out.second);
      if (!read) return read;
      source.pop();
    }
    return source.leave_array();
  }
  void write_text(const value_type& value, std::string& out) const {
    out.push_back('[');
    first.write_text(value.first, out);
    out.push_back(',');
    second.write_text(value.second, out);
    out.push_back(']');
  }
  json::Value to_value(const value_type& value) const {
    return json::Value::array({first.to_value(value.first), second.to_value(value.second)});
  }
};

// An enumeration read by name. Several names may read as one value; the
// first name given for a value is the one written.
template <class E>
class Enum {
 public:
  using value_type = E;
  using by_reference = void;
  Enum(std::initializer_list<std::pair<std::string_view, E>> names) : names_(names) {
    for (const auto& [name, value] : names_) list_.push_back(name);
  }
  Result<void> read(Source& source, E& out) const {
    auto index = read_variant(source, list_);
    if (!index) return fail(std::move(index.error()));
    out = names_[*index].second;
    return {};
  }
  // The value a name reads as, or nothing.
  std::optional<E> find(std::string_view name) const {
    for (const auto& [candidate, value] : names_) {
      if (candidate == name) return value;
    }
    return std::nullopt;
  }
  std::string_view name_of(E value) const {
    for (const auto& [name, candidate] : names_) {
      if (candidate == value) return name;
    }
    return {};
  }
  void write_text(E value, std::string& out) const { json::append_string(out, name_of(value)); }
  json::Value to_value(E value) const { return json::Value(name_of(value)); }

 private:
  std::vector<std::pair<std::string_view, E>> names_;
  std::vector<std::string_view> list_;
};

// The kind of a member type when the field names none.
template <class T>
struct DefaultKind;
template <>
struct DefaultKind<std::string> {
  static constexpr Text make() { return {}; }
};
template <>
struct DefaultKind<bool> {
  static constexpr Boolean make() { return {}; }
};
template <>
struct DefaultKind<std::uint16_t> {
  static constexpr Unsigned<std::uint16_t> make() { return u16; }
};
template <>
struct DefaultKind<std::uint32_t> {
  static constexpr Unsigned<std::uint32_t> make() { return u32; }
};
template <>
struct DefaultKind<std::uint64_t> {
  static constexpr Unsigned<std::uint64_t> make() { return u64; }
};
template <>
struct DefaultKind<std::int32_t> {
  static constexpr Signed<std::int32_t> make() { return i32; }
};
template <>
struct DefaultKind<std::int64_t> {
  static constexpr Signed<std::int64_t> make() { return i64; }
};
template <>
struct DefaultKind<float> {
  static constexpr Float<float> make() { return f32; }
};
template <>
struct DefaultKind<double> {
  static constexpr Float<double> make() { return f64; }
};
template <>
struct DefaultKind<json::Value> {
  static constexpr Any make() { return {}; }
};
template <class T>
struct DefaultKind<std::optional<T>> {
  static constexpr auto make() {
    return Optional<decltype(DefaultKind<T>::make())>{DefaultKind<T>::make()};
  }
};
template <class T>
struct DefaultKind<std::vector<T>> {
  static constexpr auto make() {
    return List<decltype(DefaultKind<T>::make())>{DefaultKind<T>::make()};
  }
};
template <class T>
struct DefaultKind<std::map<std::string, T>> {
  static constexpr auto make() {
    return MapOf<decltype(DefaultKind<T>::make())>{DefaultKind<T>::make()};
  }
};
template <class A, class B>
struct DefaultKind<std::pair<A, B>> {
  static constexpr auto make() {
    return Pair<decltype(DefaultKind<A>::make()), decltype(DefaultKind<B>::make())>{
        DefaultKind<A>::make(), DefaultKind<B>::make()};
  }
};

template <class T>
concept HasDefaultKind = requires { DefaultKind<T>::make(); };

template <HasDefaultKind T>
constexpr auto default_kind() {
  return DefaultKind<T>::make();
}

// Composite kinds over a given kind.
template <KindOf K>
constexpr auto optional_of(const K& kind) {
  return Optional<decltype(keep(kind))>{keep(kind)};
}
template <KindOf K>
constexpr auto list_of(const K& kind) {
  return List<decltype(keep(kind))>{keep(kind)};
}
template <KindOf K>
constexpr auto map_of(const K& kind) {
  return MapOf<decltype(keep(kind))>{keep(kind)};
}
template <KindOf A, KindOf B>
constexpr auto pair_of(const A& first, const B& second) {
  return Pair<decltype(keep(first)), decltype(keep(second))>{keep(first), keep(second)};
}

// Absent for a writer's "left out when absent": an optional without value,
// an empty text, list or map.
template <class T>
bool is_absent(const T& value) {
  if constexpr (requires { value.has_value(); }) {
    return !value.has_value();
  } else if constexpr (requires { value.empty(); }) {
    return value.empty();
  } else {
    return false;
  }
}

}  // namespace tovu::domain::record

#endif  // TOVU_DOMAIN_RECORD_KINDS_H_
