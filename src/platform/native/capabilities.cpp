/*
 * Answers what the platform can do, opens settings panels and reads the system calendar.
 * Notification and calendar answers that are missing or malformed become plain defaults. Settings
 * names go through a fixed table before a program is started, and a detached thread collects the
 * ended child. Calendar texts come from the native bridge and are freed here or by take_json, and
 * today_calendar asks for the permission before it asks for events.
 */
#include "platform/native/capabilities.h"

#include <sys/wait.h>

#include <array>
#include <optional>
#include <thread>

#include "TovuNative/bridge.h"
#include "TovuNative/calendar.h"
#include "base/json/parse.h"
#include "platform/native/bridge_json.h"
#include "base/process/process.h"
#include "platform/face/verify.h"
#include "platform/notifications/access.h"

namespace tovu::platform::native {

namespace {

struct Pane {
  std::string_view name;
  std::string_view panel;  // empty: the program without a panel
};

// "notification" and "notifications" lead to the same panel; "input_monitoring" is accepted but
// has none, so the program starts without an argument.
constexpr std::array<Pane, 7> kPanes = {{{"camera", "camera"},
                                         {"microphone", "microphone"},
                                         {"accessibility", "universal-access"},
                                         {"notifications", "notifications"},
                                         {"notification", "notifications"},
                                         {"calendar", "online-accounts"},
                                         {"input_monitoring", ""}}};
constexpr Pane kFullDisk = {"full_disk_access", ""};

std::optional<Pane> find_pane(std::string_view name) {
  if (name == kFullDisk.name) return kFullDisk;
  for (const Pane& pane : kPanes) {
    if (pane.name == name) return pane;
  }
  return std::nullopt;
}

}  // namespace

json::Value capabilities(const std::filesystem::path& resources) {
  const json::Value access = notifications::access_status(15);
  // Both face entries below hang on this one check, so they are equal.
  const bool faces = face::models_present(resources);
  json::Object caps;
  caps["platform"] = "linux";
  caps["camera_assist"] = faces;
  const json::Value* available = access.find("available");
  // A missing or mistyped field reads as false here, and as "unknown" for the status below.
  caps["notifications"] = available && available->is_bool() ? *available->as_bool() : false;
  const json::Value* status = access.find("status");
  caps["notification_status"] = status && status->is_string() ? *status->as_string() : std::string("unknown");
  caps["input_activity"] = true;
  caps["history_face_unlock"] = faces;
  return json::Value(std::move(caps));
}

Result<void> open_settings(std::string_view pane, const std::filesystem::path& program) {
  const auto found = find_pane(pane);
  if (!found) return fail(std::string(kUnknownPane));
  // The display and session bus variables let the program show its window on the user's desktop.
  process::Command command{
      .program = program,
      .environment = process::copy_environment({"HOME", "USER", "LANG", "LANGUAGE", "LC_ALL", "LC_MESSAGES", "DISPLAY",
                                                "WAYLAND_DISPLAY", "XAUTHORITY", "XDG_RUNTIME_DIR",
                                                "XDG_CURRENT_DESKTOP", "XDG_SESSION_TYPE",
                                                "DBUS_SESSION_BUS_ADDRESS"})};
  if (!found->panel.empty()) command.arguments.emplace_back(found->panel);
  auto child = process::spawn(command);
  if (!child) return fail(std::move(child.error()));
  // The pid is taken before `release`, and the thread holds it by value, so it can outlive this
  // call. Without the waitpid there, the ended program would stay a zombie.
  const pid_t pid = child->pid();
  child->release();
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return {};
}

std::string calendar_permission_from(const Result<json::Value>& answer) {
  // An answer that could not be read counts as a refusal, so today_calendar then asks for no
  // events.
  if (!answer) return "denied";
  const json::Value* status = answer->find("status");
  if (status && status->is_string()) return *status->as_string();
  return "denied";
}

std::string calendar_permission() {
  Result<json::Value> answer = take_json(tovu_calendar_permission());
  return calendar_permission_from(answer);
}

std::vector<domain::model::calendar::CalendarEvent> calendar_today_events() {
  char* text = tovu_calendar_today_events();
  if (text == nullptr) return {};
  // Copied so that the bridge's text is released before the events are parsed.
  std::string events(text);
  tovu_native_free(text);
  return domain::model::calendar::calendar_events_from_text(events);
}

CalendarRead calendar_today_events_each() {
  char* text = tovu_calendar_today_events();
  // No text counts as a day without events, with nothing unreadable.
  if (text == nullptr) return {};
  std::string events(text);
  tovu_native_free(text);
  auto read = domain::model::calendar::calendar_events_from_text_each(events);
  // When the text as a whole does not read, the number of lost events is unknown and it counts as
  // one failure. Otherwise three events of which one does not read give two events and a count of
  // 1.
  if (!read) return {{}, 1};
  return {std::move(read->values), read->failed};
}

std::pair<std::string, std::vector<domain::model::calendar::CalendarEvent>> today_calendar() {
  std::string status = calendar_permission();
  std::vector<domain::model::calendar::CalendarEvent> events;
  // Any status other than this exact text leaves the list empty without asking the bridge for
  // events.
  if (status == "authorized") events = calendar_today_events();
  return {std::move(status), std::move(events)};
}

}  // namespace tovu::platform::native
