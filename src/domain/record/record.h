// Reading and writing records (or any kind of kinds.h) as a whole.
//
//   Result<ReplayParams> p = record::from_value(params, replay_params_table());
//   Result<ReplayParams> q = record::from_text(text, replay_params_table());
//   std::string text = record::to_text(*p, replay_params_table());  // declaration order
//   json::Value value = record::to_value(*p, replay_params_table());  // sorted keys
//
// From text: empty text fails with "EOF while parsing a value", only
// whitespace may follow the value ("trailing characters"), nesting is
// limited to 128, and messages end in " at line L column C". From a value:
// the same rules and messages without positions. from_text_tracked (and
// from_value_tracked) also give the path of the failing value
// ("plans[0].title", "." for the whole), as the local HTTP API names a
// refused body's value and the configuration files name a TOML value.
//
// From TOML (a table read by base/toml/read.h into a value): the rules of a
// value, and a failure names the keys down to the failing value as the TOML
// readers do: "invalid type: ..., expected f32 for key `openai.profiles.zh.speed`".
#ifndef TOVU_DOMAIN_RECORD_RECORD_H_
#define TOVU_DOMAIN_RECORD_RECORD_H_

#include <string>
#include <string_view>
#include <utility>

#include "base/error.h"
#include "base/json/value.h"
#include "base/json/write.h"
#include "domain/record/kinds.h"
#include "domain/record/source.h"
#include "domain/record/table.h"
#include "domain/record/tagged.h"

namespace tovu::domain::record {

template <KindOf K>
Result<typename K::value_type> read_from(Source& source, const K& kind) {
  typename K::value_type out{};
  if (auto read = kind.read(source, out); !read) return fail(std::move(read.error()));
  return out;
}

template <KindOf K>
Result<typename K::value_type> from_text(std::string_view text, const K& kind) {
  TextSource source(text);
  auto out = read_from(source, kind);
  if (!out) return out;
  if (auto rest = source.finish(); !rest) return fail(std::move(rest.error()));
  return out;
}

template <KindOf K>
Result<typename K::value_type> from_text_tracked(std::string_view text, const K& kind,
                                                 std::string& failing_path) {
  Path path;
  TextSource source(text, &path);
  auto out = read_from(source, kind);
  if (out) {
    if (auto rest = source.finish(); !rest) out = fail(std::move(rest.error()));
  }
  if (!out) failing_path = path.text();
  return out;
}

template <KindOf K>
Result<typename K::value_type> from_value(const json::Value& value, const K& kind) {
  ValueSource source(value);
  return read_from(source, kind);
}

template <KindOf K>
Result<typename K::value_type> from_value_tracked(const json::Value& value, const K& kind,
                                                  std::string& failing_path) {
  Path path;
  ValueSource source(value, &path);
  auto out = read_from(source, kind);
  if (!out) failing_path = path.text();
  return out;
}

template <KindOf K>
Result<typename K::value_type> from_toml(const json::Value& value, const K& kind) {
  std::string failing_path;
  auto out = from_value_tracked(value, kind, failing_path);
  if (!out && failing_path != ".") {
    return fail(out.error().message + " for key `" + failing_path + "`");
  }
  return out;
}

template <KindOf K>
void append_text(std::string& out, const typename K::value_type& record, const K& kind) {
  kind.write_text(record, out);
}

template <KindOf K>
std::string to_text(const typename K::value_type& record, const K& kind) {
  std::string out;
  kind.write_text(record, out);
  return out;
}

// The text form laid out in the pretty layout (keys in declaration order).
template <KindOf K>
std::string to_pretty_text(const typename K::value_type& record, const K& kind) {
  return json::reformat_pretty(to_text(record, kind));
}

template <KindOf K>
json::Value to_value(const typename K::value_type& record, const K& kind) {
  return kind.to_value(record);
}

}  // namespace tovu::domain::record

#endif  // TOVU_DOMAIN_RECORD_RECORD_H_
