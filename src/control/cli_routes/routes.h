// The command words of the command-line tool: which control method each
// FAMILY ACTION pair sends and the fixed parameters it adds, plus `call
// METHOD` and `actions`.
//
//   auto resolved = control::cli_routes::route(words, params);
//   // resolved->method == "set_muted", resolved->params == {"muted": true}
//
// `listing` is the command list of the usage text, one line per run of
// rows of one family, in table order.
#ifndef TOVU_CONTROL_CLI_ROUTES_ROUTES_H_
#define TOVU_CONTROL_CLI_ROUTES_ROUTES_H_

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json/value.h"

namespace tovu::control::cli_routes {

struct Route {
  std::string_view family;
  std::string_view action;
  std::string_view method;
  std::string_view preset;  // a JSON object, merged into the parameters
};

extern const std::array<Route, 95> ROUTES;

struct Resolved {
  std::string method;
  json::Value params;
};

// "Unknown command; use --help", "Command parameters must be an object" or
// "Input parameters conflict with the selected command".
Result<Resolved> route(std::span<const std::string> words, json::Value params);

// "family: action action ..." lines separated by line feeds, the last one
// without its own.
std::string listing();

}  // namespace tovu::control::cli_routes

#endif  // TOVU_CONTROL_CLI_ROUTES_ROUTES_H_
