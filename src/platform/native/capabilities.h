// What the platform offers the clients, the system settings panes the
// service opens for them, and the system calendar.
//
//   json::Value caps = platform::native::capabilities(resources_dir);
//   auto opened = platform::native::open_settings("camera");   // GNOME Settings' Camera panel
//   auto [status, events] = platform::native::today_calendar();
//
// All of them block (files, the notification probe, starting a program):
// run them on the blocking pool.
#ifndef TOVU_PLATFORM_NATIVE_CAPABILITIES_H_
#define TOVU_PLATFORM_NATIVE_CAPABILITIES_H_

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/json/value.h"
#include "domain/model/calendar.h"

namespace tovu::platform::native {

// The settings program, fixed at build time.
inline constexpr std::string_view kSettingsProgram = "/usr/bin/gnome-control-center";
inline constexpr std::string_view kUnknownPane = "Unknown macOS settings pane";

// {"platform": "linux", "camera_assist", "notifications",
//  "notification_status", "input_activity", "history_face_unlock"}. The
// face features count only while both face models are in the package.
json::Value capabilities(const std::filesystem::path& resources);

// Starts the settings program on the pane's panel (an argument vector, no
// shell) and does not wait for it; the child is reaped when it ends.
// Unknown panes (names are case-sensitive) start nothing.
Result<void> open_settings(std::string_view pane,
                           const std::filesystem::path& program = std::filesystem::path(kSettingsProgram));

// The calendar permission ("denied" when the answer has no text status).
std::string calendar_permission();
// Today's events; none when any of them does not read.
std::vector<domain::model::calendar::CalendarEvent> calendar_today_events();
// Today's events one by one: those that read, and how many did not.
struct CalendarRead {
  std::vector<domain::model::calendar::CalendarEvent> events;
  std::size_t unreadable = 0;
};
CalendarRead calendar_today_events_each();
// The permission and, only when it is "authorized", today's events.
std::pair<std::string, std::vector<domain::model::calendar::CalendarEvent>> today_calendar();

// The same readers over a bridge answer (tests, and the bridge calls).
std::string calendar_permission_from(const Result<json::Value>& answer);

}  // namespace tovu::platform::native

#endif  // TOVU_PLATFORM_NATIVE_CAPABILITIES_H_
