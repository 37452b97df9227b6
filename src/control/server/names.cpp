#include "control/server/names.h"

#include <algorithm>

#include "control/dispatch/table.h"

namespace tovu::control::server {

const std::array<std::string_view, 67> kActions = dispatch::kActionNames;

const std::array<std::string_view, 29> kListedMethods = {
    "agent.receive", "agent.permissions", "agent.dismiss", "agent.focus", "mail.drafts.list",
    "preview.start", "preview.frame", "service.status", "service.stop", "service.open_gui",
    "settings.get", "history.status", "sources.list", "automations.list", "secrets.status",
    "messages.list", "messages.get", "events.subscribe", "events.next", "operations.get",
    "operations.list", "operations.cancel", "diagnostics.get", "gui.heartbeat", "workspace.get",
    "messages.detail", "messages.events", "messages.text", "automations.run"};

namespace {

template <std::size_t N>
bool among(const std::array<std::string_view, N>& names, std::string_view method) {
  return std::find(names.begin(), names.end(), method) != names.end();
}

constexpr std::array<std::string_view, 9> kPublic = {
    "set_muted",       "get_snapshot",    "lock_history",    "player_action",      "unlock_history",
    "get_permissions", "check_and_speak", "presence_action", "unlock_history_face"};

constexpr std::array<std::string_view, 6> kSessionBound = {
    "lock_history",        "unlock_history",      "get_camera_frame",
    "unlock_history_face", "stop_camera_preview", "start_camera_preview"};

}  // namespace

bool is_action(std::string_view method) { return among(kActions, method); }

bool public_action(std::string_view method) { return among(kPublic, method); }

bool read(std::string_view method) {
  return (method.size() > 3 && method.starts_with("get_")) ||
         method == "preview_reminders_from_text" || method == "preview_reminder_batch";
}

bool keyed(std::string_view method) {
  return is_action(method) && !read(method) && !requests::session_bound(method);
}

json::Value actions_list() {
  json::Array names;
  names.reserve(kActions.size() + kListedMethods.size());
  for (std::string_view name : kActions) names.emplace_back(name);
  for (std::string_view name : kListedMethods) names.emplace_back(name);
  return json::Value(std::move(names));
}

namespace requests {
bool session_bound(std::string_view method) { return among(kSessionBound, method); }
}  // namespace requests

}  // namespace tovu::control::server
