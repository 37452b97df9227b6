// The written and read forms of the coding-agent records: TOML tables, JSON
// text and JSON values, in the key order of the records.
#include <string>

#include "base/toml/document.h"
#include "domain/agent/enums.h"
#include "domain/agent/preferences.h"

namespace tovu::domain::agent {

void ProjectRule::to_toml(toml::Table& table) const {
  table.set("project_id", project_id);
  table.set("alias", alias);
  table.set("route", name_of(route));
}

toml::Value ProjectRule::to_toml_value() const {
  toml::Table table;
  to_toml(table);
  return toml::Value(std::move(table));
}

void Preferences::to_toml(toml::Table& table) const {
  table.set("announce_completion", announce_completion);
  table.set("include_project", include_project);
  table.set("mcp_reminders", mcp_reminders);
  table.set("mcp_playback", mcp_playback);
  table.set("mcp_presence", mcp_presence);
  toml::TableArray tables;
  for (const ProjectRule& rule : rules) rule.to_toml(tables.tables.emplace_back());
  table.set("rules", std::move(tables));  // written `rules = []` when empty
}

}  // namespace tovu::domain::agent
