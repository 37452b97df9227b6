/*
 * Translates the three enumerations to and from their names and gives their display texts. One
 * table per enumeration, built on the first call and kept for the life of the process, serves both
 * directions here and the record tables in format.cpp. Titles and labels come instead from arrays
 * indexed by the enumerator's numeric value.
 */
#include "domain/agent/enums.h"

#include <array>
#include <utility>

#include "domain/agent/format.h"

namespace tovu::domain::agent {

// The one list of names of each enumeration: the first name of a value is
// the one written.

const record::Enum<Kind>& kind_names() {
  static const record::Enum<Kind> names{
      {"started", Kind::started}, {"permission", Kind::permission}, {"answered", Kind::answered},
      {"input", Kind::input},     {"finished", Kind::finished},     {"cancelled", Kind::cancelled},
      {"failed", Kind::failed},   {"ended", Kind::ended},           {"report", Kind::report},
      {"test", Kind::test}};
  return names;
}

const record::Enum<Route>& route_names() {
  static const record::Enum<Route> names{{"normal", Route::normal},
                                         {"captions", Route::captions},
                                         {"quiet", Route::quiet},
                                         {"permissions", Route::permissions}};
  return names;
}

// Two names share open_code. The earlier one is written, so swapping them would change the stored
// form, while both are read.
const record::Enum<Client>& client_names() {
  static const record::Enum<Client> names{
      {"claude", Client::claude}, {"codex", Client::codex},         {"cursor", Client::cursor},
      {"mcp", Client::mcp},       {"open_code", Client::open_code}, {"opencode", Client::open_code},
      {"gemini", Client::gemini}, {"copilot", Client::copilot},     {"tovu", Client::tovu}};
  return names;
}

std::string_view name_of(Kind kind) { return kind_names().name_of(kind); }
std::string_view name_of(Route route) { return route_names().name_of(route); }
std::string_view name_of(Client client) { return client_names().name_of(client); }

std::optional<Kind> kind_from_name(std::string_view name) { return kind_names().find(name); }
std::optional<Route> route_from_name(std::string_view name) { return route_names().find(name); }
std::optional<Client> client_from_name(std::string_view name) { return client_names().find(name); }

// Enumerators number from 0 in declaration order, and the titles must follow it: Kind::permission
// is 1 and gives "Permission". A kind appended without a title would index past the end.
std::string_view title_of(Kind kind) {
  static constexpr std::array<std::string_view, 10> kTitles = {
      "Started", "Permission", "Answered", "Input", "Finished", "Cancelled", "Failed", "Ended", "Report", "Test"};
  return kTitles[std::to_underlying(kind)];
}

std::string_view client_label(Client client) {
  static constexpr std::array<std::string_view, 8> kLabels = {
      "Claude Code", "Codex", "Cursor", "MCP", "OpenCode", "Gemini CLI", "Copilot CLI", "TOVU"};
  // Eight labels serve nine names, since both spellings of open_code are value 4, "OpenCode".
  return kLabels[std::to_underlying(client)];
}

}  // namespace tovu::domain::agent
