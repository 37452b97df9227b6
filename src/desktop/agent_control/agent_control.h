// The page's `agent_control` command: acts on the agent activities the
// service lists. "test" sends a test signal of the client tovu through
// agent.receive, "dismiss" is agent.dismiss, and "focus" asks agent.focus
// for the activity's terminal session and brings that iTerm2 session to the
// front with the focus script.
//
//   auto answer = co_await desktop::agent_control(client, change);
//   // {"action": "focus", "id": ...} -> {"ok": true}, or one failure text
//
// The script runs in a program of its own (osascript's arguments: "-e", the
// script, the session's UUID) under a deadline; both are `FocusScript`'s,
// so that tests run stub programs. Here the program is `tovu-osascript`,
// which finds no session.
#ifndef TOVU_DESKTOP_AGENT_CONTROL_AGENT_CONTROL_H_
#define TOVU_DESKTOP_AGENT_CONTROL_AGENT_CONTROL_H_

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string_view>

#include "app/commands/commands.h"
#include "app/gui_client/gui_client.h"
#include "base/error.h"
#include "base/json/value.h"

namespace tovu::desktop {

inline constexpr std::string_view kNoTerminalIdentity = "No terminal identity";
inline constexpr std::string_view kInvalidSessionIdentity = "Invalid session identity";
inline constexpr std::string_view kSessionLookupTimedOut = "Session lookup timed out";
inline constexpr std::string_view kUnableToOpenIterm = "Unable to open iTerm2";
inline constexpr std::string_view kCheckItermSession = "Check iTerm2 session and Automation access";

// The AppleScript that selects the iTerm2 session whose unique id is its
// first argument ("Session closed" when iTerm2 is not running, "Session
// not found" when no session has that id).
std::string_view focus_script();

struct FocusScript {
  std::filesystem::path program = TOVU_LIBEXEC_DIR "/tovu-osascript";
  std::chrono::milliseconds deadline = std::chrono::seconds(20);
};

// One call of the command with the page's `change`: the service's answer
// ("test", "dismiss"), {"ok": true} ("focus"), or one text. A `change` that
// is no action fails as the shell's invalid argument before anything is
// sent; members besides "action" and "id" are ignored.
boost::asio::awaitable<Result<json::Value>> agent_control(std::shared_ptr<app::gui_client::GuiClient> core,
                                                          json::Value change, FocusScript script = {});

// The command's hook for `app::commands::Context`.
app::commands::AgentControl agent_control_command(FocusScript script = {});

}  // namespace tovu::desktop

#endif  // TOVU_DESKTOP_AGENT_CONTROL_AGENT_CONTROL_H_
