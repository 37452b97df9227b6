/*
 * Describes one active override as a JSON object, from what the process-wide store holds for the
 * variable. The value only decides whether there is an entry; it is not put into it.
 */
#include "storage/env_file/override_entry.h"

#include <string>

#include "base/text/unicode.h"
#include "storage/env_file/store.h"

namespace tovu::storage::env_file {

std::optional<json::Value> override_entry(std::string_view variable, std::span<const std::string_view> field) {
  auto store = global();
  if (!store) return std::nullopt;
  const std::optional<std::string> value = (*store)->get(variable);
  if (!value || text::trim(*value).empty()) return std::nullopt;
  std::string path;
  for (const std::string_view segment : field) {
    // Segments `a` and `b` give `a.b`; an empty `field` gives an empty path.
    if (!path.empty()) path += '.';
    path += segment;
  }
  json::Object entry;
  entry.emplace("field", std::move(path));
  entry.emplace("variable", std::string(variable));
  const std::optional<std::string_view> origin = (*store)->origin(variable);
  // The key stays present, as null, when the store names no origin.
  entry.emplace("origin", origin ? json::Value(*origin) : json::Value(nullptr));
  return json::Value(std::move(entry));
}

}  // namespace tovu::storage::env_file
