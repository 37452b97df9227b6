// The user's coding-agent preferences (the `agents` section of the settings
// document) with their per-project rules.
//
// `Preferences{}` is the record of a new settings document: finished turns
// announced, projects named by the start of their identifier, no MCP tools,
// no rules. `validate` is the check run before settings are saved; reading
// never checks. The field tables of the serialized forms are in format.h.
#ifndef TOVU_DOMAIN_AGENT_PREFERENCES_H_
#define TOVU_DOMAIN_AGENT_PREFERENCES_H_

#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/json/value.h"
#include "base/toml/document.h"
#include "domain/agent/enums.h"

namespace tovu::domain::agent {

struct ProjectRule {
  std::string project_id;  // 64 hexadecimal digits
  std::string alias;       // announced name; empty for none
  Route route = Route::normal;

  // Serialized forms (format.cpp); TOML values as base/toml/read.h gives them.
  void to_toml(toml::Table& table) const;
  // The rule as an inline table, for places that take a value.
  toml::Value to_toml_value() const;
  json::Value to_json_value() const;
  static Result<ProjectRule> from_toml(const json::Value& value);
  static Result<ProjectRule> from_json_value(const json::Value& value);
  static Result<ProjectRule> from_json_text(std::string_view text);

  bool operator==(const ProjectRule&) const = default;
};

struct Preferences {
  bool announce_completion = true;
  bool include_project = false;  // announce the project by its own name
  bool mcp_reminders = false;
  bool mcp_playback = false;
  bool mcp_presence = false;
  std::vector<ProjectRule> rules;  // at most 100

  // "Invalid agent project preferences" unless there are at most 100 rules,
  // each with a 64-hex-digit identifier not used by an earlier rule (exact
  // text) and an empty or valid-label alias.
  Result<void> validate() const;

  // Writes the six keys into `table` (settings.agents): the rules as an
  // array of tables, or `rules = []` when there are none.
  void to_toml(toml::Table& table) const;
  json::Value to_json_value() const;
  static Result<Preferences> from_toml(const json::Value& value);
  static Result<Preferences> from_json_value(const json::Value& value);
  static Result<Preferences> from_json_text(std::string_view text);

  bool operator==(const Preferences&) const = default;
};

}  // namespace tovu::domain::agent

#endif  // TOVU_DOMAIN_AGENT_PREFERENCES_H_
