// Reading a JSON array element by element, keeping the elements that read
// and counting those that do not.
//
// For lists handed over by other programs (the native bridge's banners and
// calendar events), where one malformed element must not cost the others.
// The text must still be JSON and the value an array ("invalid type: ...,
// expected a sequence"); each element is then read from the parsed value
// with the element's own reader, so an element is judged by the value rules
// (no positions, a key given twice keeps its last value).
#ifndef TOVU_DOMAIN_RECORD_ELEMENTS_H_
#define TOVU_DOMAIN_RECORD_ELEMENTS_H_

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/json/parse.h"
#include "base/json/value.h"
#include "domain/record/message.h"
#include "domain/record/record.h"

namespace tovu::domain::record {

template <class T>
struct Elements {
  std::vector<T> values;   // the elements that read, in array order
  std::size_t failed = 0;  // the elements that did not
};

template <KindOf K>
Result<Elements<typename K::value_type>> elements_from_value(const json::Value& value,
                                                             const K& kind) {
  const json::Array* items = value.as_array();
  if (items == nullptr) return fail(invalid_type(describe(value), "a sequence"));
  Elements<typename K::value_type> out;
  out.values.reserve(items->size());
  for (const json::Value& item : *items) {
    auto element = from_value(item, kind);
    if (element) {
      out.values.push_back(std::move(*element));
    } else {
      ++out.failed;
    }
  }
  return out;
}

template <KindOf K>
Result<Elements<typename K::value_type>> elements_from_text(std::string_view text, const K& kind) {
  auto value = json::parse(text);
  if (!value) return fail(std::move(value.error()));
  return elements_from_value(*value, kind);
}

}  // namespace tovu::domain::record

#endif  // TOVU_DOMAIN_RECORD_ELEMENTS_H_
