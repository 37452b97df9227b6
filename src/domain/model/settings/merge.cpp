#include "domain/model/settings/merge.h"

#include <utility>

namespace tovu::domain::model::settings {

void deep_merge(json::Value& base, json::Value patch) {
  json::Object* into = base.as_object();
  json::Object* changes = patch.as_object();
  if (into == nullptr || changes == nullptr) {
    base = std::move(patch);
    return;
  }
  // The JSON reader bounds nesting, so the recursion is bounded too.
  for (auto& [key, value] : *changes) {
    json::Value& entry = into->try_emplace(key).first->second;  // null when new
    deep_merge(entry, std::move(value));
  }
}

}  // namespace tovu::domain::model::settings
