// The method names of the control server: the 67 actions in the order of
// "actions.list", and the fixed name tests of the action gate.
#ifndef TOVU_CONTROL_SERVER_NAMES_H_
#define TOVU_CONTROL_SERVER_NAMES_H_

#include <array>
#include <string_view>

#include "base/json/value.h"

namespace tovu::control::server {

extern const std::array<std::string_view, 67> kActions;
// The server, preview and agent names that follow the actions in
// "actions.list".
extern const std::array<std::string_view, 29> kListedMethods;

// One of the 67 actions.
bool is_action(std::string_view method);
// An action that may run while history is locked for the connection.
bool public_action(std::string_view method);
// An action that only reads ("get_..." and the two reminder previews).
bool read(std::string_view method);
// Whether a keyed action: needs a request key and runs as an operation.
bool keyed(std::string_view method);

// The names of "actions.list": the actions, then kListedMethods.
json::Value actions_list();

namespace requests {
// The actions bound to the requesting connection (never an operation).
bool session_bound(std::string_view method);
}  // namespace requests

}  // namespace tovu::control::server

#endif  // TOVU_CONTROL_SERVER_NAMES_H_
