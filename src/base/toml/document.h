// An ordered TOML document tree for writing configuration files.
//
// A Table keeps its keys in the order they were first set (TOML readers
// sort them; our files list keys in declaration order). Values are strings,
// 64-bit integers, floats (marked when they were 32-bit so they print in the
// 32-bit shortest form), booleans, inline arrays, tables and arrays of
// tables. Strings must be UTF-8, as every TOML file is.
#ifndef TOVU_BASE_TOML_DOCUMENT_H_
#define TOVU_BASE_TOML_DOCUMENT_H_

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace tovu::toml {

struct Value;
struct Entry;

// TOML integers are signed 64-bit: an unsigned value above this one cannot
// be written.
inline constexpr std::uint64_t kLargestInteger = 9223372036854775807u;

// A floating-point value; `is_f32` when it holds the value of a 32-bit float,
// which then prints in the 32-bit shortest form (1.1f as "1.1").
struct Float {
  double value = 0.0;
  bool is_f32 = false;

  bool operator==(const Float&) const = default;
};

// An inline array: `[1, 2, 3]`.
struct Array {
  std::vector<Value> values;

  bool operator==(const Array&) const;
};

// A table whose keys are unique and keep their insertion order.
struct Table {
  std::vector<Entry> entries;

  // Sets `key` to `value`. A key already present keeps its place and takes
  // the new value. Returns the stored value.
  Value& set(std::string key, Value value);
  // Sets `key` to a new empty table and returns it.
  Table& set_table(std::string key);
  const Value* find(std::string_view key) const;
  Value* find(std::string_view key);
  bool empty() const { return entries.empty(); }

  bool operator==(const Table&) const;
};

// An array of tables: `[[key]]` sections.
struct TableArray {
  std::vector<Table> tables;

  bool operator==(const TableArray&) const;
};

struct Value {
  std::variant<std::string, std::int64_t, Float, bool, Array, Table, TableArray> data;

  Value(std::string text) : data(std::move(text)) {}
  Value(std::string_view text) : data(std::string(text)) {}
  Value(const char* text) : data(std::string(text)) {}
  // Every signed integer, and unsigned ones narrower than 64 bits; a 64-bit
  // unsigned value must be range-checked and converted by the caller.
  template <std::integral I>
    requires(!std::same_as<I, bool> && (std::is_signed_v<I> || sizeof(I) < 8))
  Value(I number) : data(static_cast<std::int64_t>(number)) {}
  Value(double number) : data(Float{number, false}) {}
  Value(float number) : data(Float{static_cast<double>(number), true}) {}
  Value(Float number) : data(number) {}
  Value(bool flag) : data(flag) {}
  Value(Array array) : data(std::move(array)) {}
  Value(Table table) : data(std::move(table)) {}
  Value(TableArray tables) : data(std::move(tables)) {}

  bool operator==(const Value&) const = default;
};

struct Entry {
  std::string key;
  Value value;

  bool operator==(const Entry&) const = default;
};

inline bool Array::operator==(const Array& other) const { return values == other.values; }
inline bool Table::operator==(const Table& other) const { return entries == other.entries; }
inline bool TableArray::operator==(const TableArray& other) const { return tables == other.tables; }

inline Value& Table::set(std::string key, Value value) {
  if (Value* existing = find(key)) {
    *existing = std::move(value);
    return *existing;
  }
  entries.push_back(Entry{std::move(key), std::move(value)});
  return entries.back().value;
}

inline Table& Table::set_table(std::string key) {
  return std::get<Table>(set(std::move(key), Table{}).data);
}

inline const Value* Table::find(std::string_view key) const {
  for (const Entry& entry : entries) {
    if (entry.key == key) return &entry.value;
  }
  return nullptr;
}

inline Value* Table::find(std::string_view key) {
  for (Entry& entry : entries) {
    if (entry.key == key) return &entry.value;
  }
  return nullptr;
}

}  // namespace tovu::toml

#endif  // TOVU_BASE_TOML_DOCUMENT_H_
