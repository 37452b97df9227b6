// The value lists of coding-agent records: what happened (`Kind`), how a
// project's signals are handled (`Route`) and which agent sent them
// (`Client`), with their names in stored and transmitted forms.
//
// Names are matched exactly, case included. `Client` is written as
// "open_code" for OpenCode and also read from "opencode". The readers and
// writers of the three lists are in format.h.
#ifndef TOVU_DOMAIN_AGENT_ENUMS_H_
#define TOVU_DOMAIN_AGENT_ENUMS_H_

#include <optional>
#include <string_view>

namespace tovu::domain::agent {

enum class Kind {
  started,
  permission,
  answered,
  input,
  finished,
  cancelled,
  failed,
  ended,
  report,
  test,
};

enum class Route { normal, captions, quiet, permissions };

enum class Client { claude, codex, cursor, mcp, open_code, gemini, copilot, tovu };

std::string_view name_of(Kind kind);
std::string_view name_of(Route route);
std::string_view name_of(Client client);
// The capitalised name of a kind ("Started", "Permission", ...), as event
// identities of hook signals spell it.
std::string_view title_of(Kind kind);

// The value a name stands for; nothing for any other text.
std::optional<Kind> kind_from_name(std::string_view name);
std::optional<Route> route_from_name(std::string_view name);
std::optional<Client> client_from_name(std::string_view name);  // "opencode" too

// "Claude Code", "Codex", "Cursor", "MCP", "OpenCode", "Gemini CLI",
// "Copilot CLI", "TOVU".
std::string_view client_label(Client client);

}  // namespace tovu::domain::agent

#endif  // TOVU_DOMAIN_AGENT_ENUMS_H_
