// `manage_mcp`, the GUI command behind the page's agent setup: it makes at
// most one change (an MCP registration or a client's hooks) and answers the
// integration report (status.h), or one message.
//
//   auto answer = co_await mcp_setup::manage_mcp(client, change, hook);   // null: not given
//
// Every call holds one process-wide lock for its whole run, so changes,
// their checks and the reports never interleave. Codex and Claude Code are
// changed by running their own programs (cleaned environment, HOME, PATH
// from the search path, working directory `home`, standard streams on the
// null device, killed with their process group at the deadline); Cursor's
// file is written here.
#ifndef TOVU_DESKTOP_MCP_SETUP_MANAGE_MCP_H_
#define TOVU_DESKTOP_MCP_SETUP_MANAGE_MCP_H_

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/gui_client/gui_client.h"
#include "base/error.h"
#include "base/json/value.h"
#include "base/process/process.h"
#include "desktop/mcp_setup/local.h"

namespace tovu::desktop::mcp_setup {

inline constexpr std::string_view kChooseOne = "Choose one integration change";
inline constexpr std::string_view kConfigurationChanged = "MCP configuration changed";
inline constexpr std::string_view kNotVerified = "MCP update could not be verified";
inline constexpr std::string_view kClientMissing = "Client CLI missing";
inline constexpr std::string_view kInvalidClientPath = "Invalid client path";
inline constexpr std::string_view kClientTimedOut = "Client CLI timed out";
inline constexpr std::string_view kClientFailed = "Client CLI failed";
inline constexpr std::string_view kUpdateFailed = "MCP update failed";
inline constexpr std::string_view kCannotReadCursor = "Cannot read Cursor config";
inline constexpr std::string_view kInvalidCursorConfig = "Invalid Cursor config";
inline constexpr std::string_view kInvalidMcpServers = "Invalid MCP servers";
inline constexpr std::string_view kCursorChanged = "Cursor configuration changed";
inline constexpr std::string_view kCannotCreateCursorFolder = "Cannot create Cursor folder";

inline constexpr std::chrono::seconds kClientDeadline{15};

struct Options {
  // How the context is built from the GUI client's data directory.
  std::function<Result<Local>(const std::filesystem::path& data_dir)> local = Local::installed;
  std::chrono::milliseconds client_deadline = kClientDeadline;
};

// `change` and `hook` as the page gave them (null: not given); a malformed
// one fails with the command's invalid-argument text before anything else.
boost::asio::awaitable<Result<json::Value>> manage_mcp(std::shared_ptr<app::gui_client::GuiClient> client,
                                                       json::Value change, json::Value hook,
                                                       Options options = {});

// manage_mcp with the default options: what the shell puts into the page
// commands' context (app::commands::Context::manage_mcp).
boost::asio::awaitable<Result<json::Value>> page_command(std::shared_ptr<app::gui_client::GuiClient> client,
                                                         json::Value change, json::Value hook);

// The client program's command for one change of Codex or Claude Code, or
// kInvalidClientPath when a search-path folder holds ":".
Result<process::Command> client_command(const Local& local, Client client, const std::filesystem::path& program,
                                        bool install);

}  // namespace tovu::desktop::mcp_setup

#endif  // TOVU_DESKTOP_MCP_SETUP_MANAGE_MCP_H_
