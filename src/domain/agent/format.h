// The field tables and the enumeration forms of the coding-agent records.
//
// Agent records are closed: an unknown key fails the read ("unknown field
// `x`, expected one of ..."), a key given twice fails, null is refused
// except for the optional texts of Signal and Delivery. An enumeration is
// written as the string of its name and read from the name or from the
// one-key object {"name": null}; names match exactly, and "opencode" reads
// as open_code. An over-long positional array of a signal or a delivery
// fails with "trailing characters" from text; the preferences, a section of
// the settings document, fail with the array's length. `Preferences` reads
// missing flags as false (the defaults of a new settings document apply
// only when `agents` itself is absent) and checks nothing:
// Preferences::validate does that.
//
// Elsewhere named `Route::from_toml` and `Route::from_json_value`, these are
// route_from_toml and route_from_json_value here (an enumeration has no
// members); `Kind` and `Client` have the same set of functions.
#ifndef TOVU_DOMAIN_AGENT_FORMAT_H_
#define TOVU_DOMAIN_AGENT_FORMAT_H_

#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json/value.h"
#include "base/toml/document.h"
#include "domain/agent/enums.h"
#include "domain/agent/preferences.h"
#include "domain/agent/signal.h"
#include "domain/record/kinds.h"
#include "domain/record/table.h"

namespace tovu::domain::agent {

const record::Enum<Kind>& kind_names();
const record::Enum<Route>& route_names();
const record::Enum<Client>& client_names();

const record::Table<ProjectRule>& project_rule_table();
const record::Table<Preferences>& preferences_table();
const record::Table<Signal>& signal_table();
const record::Table<Delivery>& delivery_table();

json::Value to_json_value(Kind kind);
json::Value to_json_value(Route route);
json::Value to_json_value(Client client);
void to_json_text(Kind kind, std::string& out);
void to_json_text(Client client, std::string& out);
toml::Value to_toml_value(Route route);

Result<Kind> kind_from_json_text(std::string_view text);
Result<Kind> kind_from_json_value(const json::Value& value);
Result<Client> client_from_json_text(std::string_view text);
Result<Client> client_from_json_value(const json::Value& value);
Result<Route> route_from_json_text(std::string_view text);
Result<Route> route_from_json_value(const json::Value& value);
// `value` as base/toml/read.h gives it.
Result<Route> route_from_toml(const json::Value& value);

}  // namespace tovu::domain::agent

#endif  // TOVU_DOMAIN_AGENT_FORMAT_H_
