/*
 * Prepares a client's JSON change before it is stored: one function folds the mute switches, the
 * other drops or refuses fields held by an environment variable. Both take the change by value and
 * return the edited copy.
 */
#include "storage/config/patch.h"

#include <fmt/format.h>

#include <string>
#include <utility>

#include "storage/env_file/store.h"

namespace tovu::storage::config {

json::Value normalize_mute_patch(json::Value change) {
  json::Object* object = change.as_object();
  if (object == nullptr) return change;
  // An explicit `muted` wins: {"muted": false, "paused": true} stays unmuted, and `paused` is
  // still reset below.
  if (!object->contains("muted") && (object->contains("paused") || object->contains("quiet"))) {
    const auto is_true = [object](std::string_view key) {
      auto found = object->find(key);
      return found != object->end() && found->second.as_bool() == true;
    };
    (*object)["muted"] = json::Value(is_true("paused") || is_true("quiet"));
  }
  (*object)["paused"] = json::Value(false);
  (*object)["quiet"] = json::Value(false);
  return change;
}

Result<json::Value> filter_settings_patch(json::Value change, const Lookup& lookup) {
  domain::model::settings::Settings defaults;
  apply_overrides(defaults, lookup);
  // Going through Settings gives the overriding values the JSON kinds that a client sees, which
  // the raw variable text would not have.
  const json::Value reference = defaults.to_json_value();
  for (const Override& row : kOverrides) {
    if (!is_present(lookup(row.variable))) continue;
    json::Value* section = change.find(row.section);
    if (section == nullptr) continue;
    json::Object* fields = section->as_object();
    if (fields == nullptr) continue;
    auto given = fields->find(row.field);
    if (given == fields->end()) continue;
    const json::Value* section_reference = reference.find(row.section);
    const json::Value* overriding =
        section_reference == nullptr ? nullptr : section_reference->find(row.field);
    // With TOVU_API_PORT=8080, a port of 8080 passes and is dropped, leaving {"server": {}}, while
    // 9090 fails. One refused field fails the whole change, including its unlocked fields.
    if (overriding == nullptr || !(given->second == *overriding)) {
      return fail(fmt::format("{} 由环境变量 {} 覆盖；未写入 config.toml。请调整对应环境变量", row.path,
                              row.variable));
    }
    fields->erase(given);
  }
  return change;
}

Result<json::Value> filter_settings_patch(json::Value change) {
  auto store = env_file::global();
  if (!store) return change;
  const env_file::EnvStore& env = **store;
  return filter_settings_patch(std::move(change), [&env](std::string_view name) { return env.get(name); });
}

}  // namespace tovu::storage::config
