#include "domain/agent/enums.h"

#include <array>
#include <utility>

namespace tovu::domain::agent {

namespace {

constexpr std::array<std::string_view, 10> kKindNames = {
    "started", "permission", "answered", "input",  "finished",
    "cancelled", "failed",   "ended",    "report", "test"};
constexpr std::array<std::string_view, 4> kRouteNames = {"normal", "captions", "quiet",
                                                         "permissions"};
constexpr std::array<std::string_view, 8> kClientNames = {
    "claude", "codex", "cursor", "mcp", "open_code", "gemini", "copilot", "tovu"};
constexpr std::array<std::string_view, 8> kClientLabels = {
    "Claude Code", "Codex", "Cursor", "MCP", "OpenCode", "Gemini CLI", "Copilot CLI", "TOVU"};

template <class E, std::size_t N>
std::optional<E> find_name(const std::array<std::string_view, N>& names, std::string_view name) {
  for (std::size_t i = 0; i < N; ++i) {
    if (names[i] == name) return static_cast<E>(i);
  }
  return std::nullopt;
}

}  // namespace

std::string_view name_of(Kind kind) { return kKindNames[std::to_underlying(kind)]; }
std::string_view name_of(Route route) { return kRouteNames[std::to_underlying(route)]; }
std::string_view name_of(Client client) { return kClientNames[std::to_underlying(client)]; }

std::optional<Kind> kind_from_name(std::string_view name) {
  return find_name<Kind>(kKindNames, name);
}
std::optional<Route> route_from_name(std::string_view name) {
  return find_name<Route>(kRouteNames, name);
}
std::optional<Client> client_from_name(std::string_view name) {
  if (name == "opencode") return Client::open_code;
  return find_name<Client>(kClientNames, name);
}

std::string_view client_label(Client client) {
  return kClientLabels[std::to_underlying(client)];
}

}  // namespace tovu::domain::agent
