#include "domain/model/jobs/source.h"

#include <utility>

#include "domain/record/record.h"

namespace tovu::domain::model::jobs {

namespace rec = domain::record;

namespace {

std::unexpected<Error> cannot_write(std::string_view what, const std::string& path) {
  return fail(
      std::string("Cannot write source as TOML: ").append(what).append(" at ").append(path));
}

Result<toml::Value> toml_of(const json::Value& value, std::string& path) {
  switch (value.kind()) {
    case json::Kind::null:
      return cannot_write("null", path);
    case json::Kind::boolean:
      return toml::Value(*value.as_bool());
    case json::Kind::u64: {
      const std::uint64_t number = *value.as_u64();
      if (number > toml::kLargestInteger) {
        return cannot_write("integer above 9223372036854775807", path);
      }
      return toml::Value(static_cast<std::int64_t>(number));
    }
    case json::Kind::i64:
      return toml::Value(*value.as_i64());
    case json::Kind::f64:
      return toml::Value(*value.as_f64());
    case json::Kind::string:
      return toml::Value(*value.as_string());
    case json::Kind::array: {
      toml::Array array;
      const json::Array& items = *value.as_array();
      array.values.reserve(items.size());
      for (std::size_t i = 0; i < items.size(); ++i) {
        const std::size_t mark = path.size();
        path.append("[").append(std::to_string(i)).append("]");
        auto item = toml_of(items[i], path);
        if (!item) return fail(std::move(item.error()));
        path.resize(mark);
        array.values.push_back(std::move(*item));
      }
      return toml::Value(std::move(array));
    }
    case json::Kind::object: {
      toml::Table table;
      for (const auto& [key, item] : *value.as_object()) {
        const std::size_t mark = path.size();
        path.append(".").append(key);
        auto converted = toml_of(item, path);
        if (!converted) return fail(std::move(converted.error()));
        path.resize(mark);
        table.entries.push_back(toml::Entry{key, std::move(*converted)});
      }
      return toml::Value(std::move(table));
    }
  }
  return cannot_write("value", path);
}

}  // namespace

const rec::Table<Source>& source_table() {
  static const rec::Table<Source> table{
      "Source",
      rec::Unknown::skip,
      {rec::defaulted("revision", &Source::revision), rec::required("id", &Source::id),
       rec::required("name", &Source::name), rec::required("kind", &Source::kind),
       rec::required("enabled", &Source::enabled),
       rec::required("sensitivity", &Source::sensitivity),
       rec::required("summary_enabled", &Source::summary_enabled),
       rec::optional("token_hint", &Source::token_hint), rec::required("config", &Source::config),
       rec::required("created_at", &Source::created_at)}};
  return table;
}

Result<Source> Source::from_text(std::string_view text) {
  return rec::from_text(text, source_table());
}
Result<Source> Source::from_value(const json::Value& value) {
  return rec::from_value(value, source_table());
}
std::string Source::to_text() const { return rec::to_text(*this, source_table()); }
json::Value Source::to_value() const { return rec::to_value(*this, source_table()); }

Result<toml::Table> Source::to_toml() const {
  if (revision > toml::kLargestInteger) {
    return cannot_write("integer above 9223372036854775807", "revision");
  }
  std::string path = "config";
  auto config_table = toml_of(config, path);
  if (!config_table) return fail(std::move(config_table.error()));
  toml::Table table;
  table.set("revision", static_cast<std::int64_t>(revision));
  table.set("id", id);
  table.set("name", name);
  table.set("kind", kind);
  table.set("enabled", enabled);
  table.set("sensitivity", sensitivity);
  table.set("summary_enabled", summary_enabled);
  if (token_hint) table.set("token_hint", *token_hint);
  table.set("config", std::move(*config_table));
  table.set("created_at", created_at);
  return table;
}

}  // namespace tovu::domain::model::jobs
