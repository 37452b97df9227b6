// The written and read forms of the coding-agent records: TOML tables, JSON
// text and JSON values, in the key order of the records.
#include "domain/agent/format.h"

#include <string>

#include "base/toml/document.h"
#include "domain/record/record.h"

namespace tovu::domain::agent {

// The preferences are a section of the settings document: an over-long array
// fails with its length from JSON text too, as the settings sections do.
// Signals and deliveries keep the common "trailing characters".
constexpr record::Options kSettingsSection{record::Defaults::per_field, record::Overlong::fewer_elements};

// Drives the JSON forms and the TOML read of a rule. ProjectRule::to_toml sets the same keys by
// hand, so a new field has to be added in both places. The alias key is required even for a rule
// without one, which carries an empty text.
const record::Table<ProjectRule>& project_rule_table() {
  static const record::Table<ProjectRule> table{
      "ProjectRule",
      record::Unknown::refuse,
      {record::required("project_id", &ProjectRule::project_id),
       record::required("alias", &ProjectRule::alias),
       record::required("route", &ProjectRule::route, route_names())},
      kSettingsSection};
  return table;
}

const record::Table<Preferences>& preferences_table() {
  // Calling project_rule_table() inside this initializer completes that static first, so it is
  // also destroyed after this one and the rule table outlives the table built on it.
  static const record::Table<Preferences> table{
      "Preferences",
      record::Unknown::refuse,
      // Absent reads false, not the true of a new settings document.
      {record::defaulted("announce_completion", &Preferences::announce_completion).to(false),
       record::defaulted("include_project", &Preferences::include_project),
       record::defaulted("mcp_reminders", &Preferences::mcp_reminders),
       record::defaulted("mcp_playback", &Preferences::mcp_playback),
       record::defaulted("mcp_presence", &Preferences::mcp_presence),
       record::defaulted("rules", &Preferences::rules, record::list_of(project_rule_table()))},
      kSettingsSection};
  return table;
}

// The order of the fields is part of the format: in a positional array client is element 0 and
// terminal element 8, so a field inserted in the middle shifts those after it. No options are
// passed, which leaves an over-long array to the common handling.
const record::Table<Signal>& signal_table() {
  static const record::Table<Signal> table{
      "Signal",
      record::Unknown::refuse,
      {record::required("client", &Signal::client, client_names()),
       record::required("kind", &Signal::kind, kind_names()),
       record::required("project", &Signal::project),
       record::required("project_id", &Signal::project_id),
       record::required("session", &Signal::session), record::optional("turn", &Signal::turn),
       record::required("event_id", &Signal::event_id),
       record::required("occurred_at", &Signal::occurred_at),
       record::optional("terminal", &Signal::terminal)}};
  return table;
}

// The nested signal is read through its own table, so its closed key set holds inside a delivery
// too. Whether a text fits the signal's kind is not a matter of the table; Delivery::validate_text
// decides that.
const record::Table<Delivery>& delivery_table() {
  static const record::Table<Delivery> table{
      "Delivery",
      record::Unknown::refuse,
      {record::required("signal", &Delivery::signal, signal_table()),
       record::optional("text", &Delivery::text)}};
  return table;
}

// ------------------------------------------------------------ enumerations

json::Value to_json_value(Kind kind) { return kind_names().to_value(kind); }
json::Value to_json_value(Route route) { return route_names().to_value(route); }
json::Value to_json_value(Client client) { return client_names().to_value(client); }
void to_json_text(Kind kind, std::string& out) { kind_names().write_text(kind, out); }
void to_json_text(Client client, std::string& out) { client_names().write_text(client, out); }
// Route alone has a TOML writer because the rules are stored in the settings, while signals and
// deliveries have only JSON forms.
toml::Value to_toml_value(Route route) { return toml::Value(name_of(route)); }

Result<Kind> kind_from_json_text(std::string_view text) {
  return record::from_text(text, kind_names());
}
Result<Kind> kind_from_json_value(const json::Value& value) {
  return record::from_value(value, kind_names());
}
Result<Client> client_from_json_text(std::string_view text) {
  return record::from_text(text, client_names());
}
Result<Client> client_from_json_value(const json::Value& value) {
  return record::from_value(value, client_names());
}
Result<Route> route_from_json_text(std::string_view text) {
  return record::from_text(text, route_names());
}
Result<Route> route_from_json_value(const json::Value& value) {
  return record::from_value(value, route_names());
}
// TOML input arrives as a json::Value as well, so the compiler cannot tell this reader from
// route_from_json_value; the caller has to choose by where the value came from.
Result<Route> route_from_toml(const json::Value& value) {
  return record::from_toml(value, route_names());
}

// ------------------------------------------------------------ project rules

void ProjectRule::to_toml(toml::Table& table) const {
  table.set("project_id", project_id);
  table.set("alias", alias);
  // The qualification is needed: inside the class, the member to_toml_value, which takes no
  // argument, hides the namespace function of the same name.
  table.set("route", agent::to_toml_value(route));
}

// Built on to_toml, so the inline form and the array-of-tables form keep the same keys.
toml::Value ProjectRule::to_toml_value() const {
  toml::Table table;
  to_toml(table);
  return toml::Value(std::move(table));
}

json::Value ProjectRule::to_json_value() const {
  return record::to_value(*this, project_rule_table());
}
Result<ProjectRule> ProjectRule::from_toml(const json::Value& value) {
  return record::from_toml(value, project_rule_table());
}
// Only the shape and the route name are read here. A project_id of the wrong length comes through
// and is refused later by Preferences::validate.
Result<ProjectRule> ProjectRule::from_json_value(const json::Value& value) {
  return record::from_value(value, project_rule_table());
}
Result<ProjectRule> ProjectRule::from_json_text(std::string_view text) {
  return record::from_text(text, project_rule_table());
}

// ------------------------------------------------------------ preferences

void Preferences::to_toml(toml::Table& table) const {
  // Each flag is written even when it has its default value. If a true announce_completion were
  // left out, the next read would turn it into false.
  table.set("announce_completion", announce_completion);
  table.set("include_project", include_project);
  table.set("mcp_reminders", mcp_reminders);
  table.set("mcp_playback", mcp_playback);
  table.set("mcp_presence", mcp_presence);
  toml::TableArray tables;
  // emplace_back appends an empty table and hands it over to be filled in place. The reference is
  // used only within that call, so later growth of the list does not matter.
  for (const ProjectRule& rule : rules) rule.to_toml(tables.tables.emplace_back());
  table.set("rules", std::move(tables));  // written `rules = []` when empty
}

// Takes its keys from preferences_table, unlike to_toml: a field added to the table alone would
// show up in JSON but be lost from the saved TOML.
json::Value Preferences::to_json_value() const {
  return record::to_value(*this, preferences_table());
}
Result<Preferences> Preferences::from_toml(const json::Value& value) {
  return record::from_toml(value, preferences_table());
}
Result<Preferences> Preferences::from_json_value(const json::Value& value) {
  return record::from_value(value, preferences_table());
}
Result<Preferences> Preferences::from_json_text(std::string_view text) {
  return record::from_text(text, preferences_table());
}

// ------------------------------------------------------------ signals

void Signal::to_json_text(std::string& out) const {
  record::append_text(out, *this, signal_table());
}
json::Value Signal::to_json_value() const { return record::to_value(*this, signal_table()); }
// A stale occurred_at or a malformed identifier is still read; Signal::validate finds those, given
// the current time.
Result<Signal> Signal::from_json_text(std::string_view text) {
  return record::from_text(text, signal_table());
}
Result<Signal> Signal::from_json_value(const json::Value& value) {
  return record::from_value(value, signal_table());
}

json::Value Delivery::to_json_value() const { return record::to_value(*this, delivery_table()); }
// Reading checks neither part's content. The signal's own validate and validate_text are separate
// calls, and the second looks only at the kind and the text.
Result<Delivery> Delivery::from_json_text(std::string_view text) {
  return record::from_text(text, delivery_table());
}
Result<Delivery> Delivery::from_json_value(const json::Value& value) {
  return record::from_value(value, delivery_table());
}

}  // namespace tovu::domain::agent
