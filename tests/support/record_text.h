// Record texts for tests: a record as a list of keys with raw JSON values,
// changed one key at a time, so that a table of cases can name only what it
// changes.
#ifndef TOVU_TESTS_SUPPORT_RECORD_TEXT_H_
#define TOVU_TESTS_SUPPORT_RECORD_TEXT_H_

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "base/error.h"

namespace tovu::testing {

// Keys in order, each with its value as raw JSON text.
using Fields = std::vector<std::pair<std::string, std::string>>;

// {"key":value,...} in the order given (a key may occur twice).
inline std::string object_text(const Fields& fields) {
  std::string out = "{";
  for (const auto& [key, value] : fields) {
    if (out.size() > 1) out += ',';
    out += '"' + key + "\":" + value;
  }
  return out + "}";
}

// [value,...] in the order given.
inline std::string array_text(const Fields& fields) {
  std::string out = "[";
  for (const auto& [key, value] : fields) {
    if (out.size() > 1) out += ',';
    out += value;
  }
  return out + "]";
}

inline Fields without(Fields fields, const std::string& key) {
  std::erase_if(fields, [&](const auto& field) { return field.first == key; });
  return fields;
}

// The value of `key` replaced, or the key added at the end.
inline Fields with(Fields fields, const std::string& key, const std::string& value) {
  auto found = std::find_if(fields.begin(), fields.end(),
                            [&](const auto& field) { return field.first == key; });
  if (found != fields.end()) {
    found->second = value;
  } else {
    fields.emplace_back(key, value);
  }
  return fields;
}

// The key given a second time, at the end.
inline Fields repeated(Fields fields, const std::string& key) {
  auto found = std::find_if(fields.begin(), fields.end(),
                            [&](const auto& field) { return field.first == key; });
  if (found != fields.end()) fields.emplace_back(*found);
  return fields;
}

// The message of a failed result, or "ok".
template <class T>
std::string outcome(const Result<T>& result) {
  return result ? "ok" : result.error().message;
}

}  // namespace tovu::testing

#endif  // TOVU_TESTS_SUPPORT_RECORD_TEXT_H_
