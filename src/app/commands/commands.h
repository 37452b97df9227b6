// The page's named commands: one table of 81 rows (name, arguments and
// their kinds, the service method, where the arguments go) and one frame
// that reads the arguments, sends the method through the GUI's client and
// answers with its value or one text.
//
//   const app::commands::Command* command = app::commands::find("set_muted");
//   if (!command) ...;                                   // not ours: the shell's not-found
//   auto value = co_await app::commands::run(*command, context, args);
//
// Work the GUI does itself (folders, links, the script chooser, the paste,
// the Dock flag) goes through `Desktop`, which the window shell implements
// and tests fake. `report_operation_failure` is answered on the spot with
// `report_failure`, never through `run`.
#ifndef TOVU_APP_COMMANDS_COMMANDS_H_
#define TOVU_APP_COMMANDS_COMMANDS_H_

#include <boost/asio/awaitable.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "app/gui_client/gui_client.h"
#include "base/error.h"
#include "base/json/value.h"

namespace tovu::app::commands {

// The speech vendor's console pages: its API keys, and its account's usage.
inline constexpr std::string_view kMinimaxConsoleUrl =
    "https://platform.minimaxi.com/user-center/basic-information/interface-key";
inline constexpr std::string_view kMinimaxUsageUrl = "https://platform.minimaxi.com/user-center/payment/balance";

inline constexpr std::string_view kCannotOpenFolder = "Cannot open local folder";
inline constexpr std::string_view kPasteUnavailable = "Paste unavailable";
inline constexpr std::string_view kEditorUnavailable = "Editor unavailable";

// The desktop work of the local commands. Calls come from runtime workers.
class Desktop {
 public:
  virtual ~Desktop() = default;
  // Opens a folder with the system's file manager; kCannotOpenFolder.
  virtual Result<void> open_folder(const std::filesystem::path& path) = 0;
  // Opens a web or mail link with the system; the opener's own texts.
  virtual Result<void> open_link(std::string_view url) = 0;
  // The file chooser: {"path": text or null}.
  virtual boost::asio::awaitable<Result<json::Value>> choose_script() = 0;
  // Pastes the clipboard into the focused field of the calling window;
  // kPasteUnavailable or kEditorUnavailable.
  virtual boost::asio::awaitable<Result<void>> paste() = 0;
  // Records the user's Dock preference and applies it.
  virtual void set_dock_preference(bool show_in_dock) = 0;
};

inline constexpr std::string_view kFolderOpener = "/usr/bin/xdg-open";

// Starts `opener` detached with `path` as its only argument; whatever the
// program then does, only a failure to start it is kCannotOpenFolder.
Result<void> open_folder(const std::filesystem::path& path, const std::filesystem::path& opener = kFolderOpener);

// The GUI's agent session control behind `agent_control`, given the client
// and the page's `change`; the window program supplies it (without it the
// command is unavailable).
using AgentControl = std::function<boost::asio::awaitable<Result<json::Value>>(
    std::shared_ptr<gui_client::GuiClient> core, json::Value change)>;

// The GUI's agent tool setup behind `manage_mcp`, given the client, the
// page's "change" and "hook" (null when not given); the window program
// supplies it (without it the command is unavailable).
using ManageMcp = std::function<boost::asio::awaitable<Result<json::Value>>(
    std::shared_ptr<gui_client::GuiClient> core, json::Value change, json::Value hook)>;

// What a command reads besides its page arguments. Either may be missing
// (the commands that need one then fail with the state error).
struct Context {
  std::shared_ptr<gui_client::GuiClient> core;
  std::shared_ptr<Desktop> desktop;
  ManageMcp manage_mcp{};
  AgentControl agent_control{};
  // The GUI's own windows (the script chooser) follow the page's language:
  // called with `settings.output_language` of every snapshot the page reads.
  std::function<void(std::string_view language)> follow_language{};
};

// How a page argument is read. Optional kinds read an absent key and null
// as none (null in the parameters).
enum class Kind {
  text,
  optional_text,
  yes_no,
  optional_yes_no,
  revision,
  optional_revision,
  count,
  optional_count,
  offset,
  signed_integer,
  value,           // any JSON value, null included
  optional_value,  // absent reads as null
  texts,
  optional_run_cursor,  // [creation time, run id]
  source,               // a `Source` record, written back
  automation_rule,      // an `AutomationRule` record, written back
  optional_notification_options,
};

// Where a read argument goes.
enum class Use {
  param,            // into the parameters under its key
  param_if_given,   // into the parameters only when not none
  expected,         // the request's expected revision, never a parameter
  whole,            // the parameters themselves
  local,            // read for the local work only
};

struct Argument {
  std::string_view key;
  Kind kind;
  Use use = Use::param;
};

enum class Route {
  service,        // one control method through GuiClient::request
  connect_local,  // GuiClient::ensure_service, then local work
  local,          // local work only
  on_the_spot,    // report_operation_failure
};

struct Command {
  std::string_view name;
  std::span<const Argument> arguments;
  Route route = Route::service;
  std::string_view method;  // as GuiClient::request knows it
};

// All 81 commands, in the table's order.
std::span<const Command> table();
// The command of exactly this name, or nullptr.
const Command* find(std::string_view name);

// The shell's texts.
std::string not_found(std::string_view name);
std::string state_unavailable(std::string_view name, std::string_view key);
std::string invalid_argument(std::string_view name, std::string_view key, std::string_view reason);

// Runs one command (not report_operation_failure) with the page's argument
// object: its value (null for local work) or one failure text.
boost::asio::awaitable<Result<json::Value>> run(const Command& command, const Context& context,
                                                const json::Value& args);

// report_operation_failure: logs one warning with the sanitised operation
// and category, answers null.
Result<json::Value> report_failure(const json::Value& args);
std::string sanitised_operation(std::string_view operation);
std::string sanitised_category(std::string_view category);

}  // namespace tovu::app::commands

#endif  // TOVU_APP_COMMANDS_COMMANDS_H_
