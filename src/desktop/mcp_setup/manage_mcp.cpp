/*
 * Applies a change the page asks for to a coding-agent client, then answers the report. Both
 * arguments are decoded first; then come the lock, the service and a fresh context that every
 * later step shares. A hook change goes straight to Local::change_hooks, while a registration
 * change is framed by a status check before and after it. Any failure ends the call at once, with
 * its message in place of the report.
 */
#include "desktop/mcp_setup/manage_mcp.h"

#include <optional>
#include <utility>

#include "app/commands/commands.h"
#include "base/process/async.h"
#include "base/runtime/async_lock.h"
#include "base/runtime/runtime.h"
#include "desktop/mcp_setup/status.h"
#include "domain/record/record.h"
#include "platform/launch/launch.h"

namespace tovu::desktop::mcp_setup {

namespace asio = boost::asio;
namespace fs = std::filesystem;

namespace {

// LOCK: every call of the command, one at a time, in the order they came.
const runtime::AsyncMutex& command_lock() {
  // Built on the first call and shared by all later ones, which is what makes callers queue on the
  // same mutex.
  static const runtime::AsyncMutex lock;
  return lock;
}

// Three outcomes: null succeeds with an empty optional, a well-formed value succeeds with a
// Change, anything else fails. `key` only tells the error text which argument was wrong.
Result<std::optional<Change>> read_change(std::string_view key, const json::Value& value) {
  if (value.is_null()) return std::optional<Change>();
  auto change = domain::record::from_value(value, change_table());
  if (!change) return fail(app::commands::invalid_argument("manage_mcp", key, change.error().message));
  return std::optional<Change>(*change);
}

void set_variable(process::Environment& environment, std::string name, std::string value) {
  // Erasing first keeps the name unique; an inherited PATH would otherwise stay in the list beside
  // the new one.
  std::erase_if(environment, [&](const auto& variable) { return variable.first == name; });
  environment.emplace_back(std::move(name), std::move(value));
}

// Runs the client's own program for the change; success goes on to the check.
asio::awaitable<Result<void>> run_client(const Local& local, Client client, bool install,
                                         std::chrono::milliseconds deadline) {
  auto program = local.program(client);
  if (!program) co_return fail(std::string(kClientMissing));
  auto command = client_command(local, client, *program, install);
  if (!command) co_return fail(std::move(command.error()));
  runtime::Runtime* runtime = runtime::Runtime::current();
  if (!runtime) co_return fail(std::string(kClientFailed));
  auto outcome = co_await process::async_run(*runtime, std::move(*command), deadline);
  if (!outcome) co_return fail(std::string(kClientFailed));
  // Tested before the general stop reason, so a run cut off at the deadline keeps its own message.
  // The exit status is looked at last, once the run is known to have ended by itself.
  if (outcome->timed_out()) co_return fail(std::string(kClientTimedOut));
  if (outcome->stopped != process::Stop::none) co_return fail(std::string(kClientFailed));
  if (!outcome->exit.success()) co_return fail(std::string(kUpdateFailed));
  co_return Result<void>{};
}

asio::awaitable<Result<void>> change_server(const Local& local, Change change, std::chrono::milliseconds deadline) {
  const Status before = local.status(change.client);
  // An add needs `available` and a remove needs `installed`. A registration that is `manual`,
  // `custom` or `invalid` is therefore never overwritten or removed, and adding twice is refused.
  if (before != (change.install ? Status::available : Status::installed)) {
    co_return fail(std::string(kConfigurationChanged));
  }
  if (change.client == Client::cursor) {
    if (auto written = local.write_cursor(change.install); !written) co_return fail(std::move(written.error()));
  } else {
    auto ran = co_await run_client(local, change.client, change.install, deadline);
    if (!ran) co_return fail(std::move(ran.error()));
  }
  // The file is read again because a successful exit of the client's program does not prove that
  // the entry changed. After a removal `missing` counts too: with no entry left, the status
  // depends only on whether the client is found.
  const Status after = local.status(change.client);
  const bool verified = change.install ? after == Status::installed
                                       : (after == Status::available || after == Status::missing);
  if (!verified) co_return fail(std::string(kNotVerified));
  co_return Result<void>{};
}

}  // namespace

Result<process::Command> client_command(const Local& local, Client client, const fs::path& program, bool install) {
  std::string path;
  for (const fs::path& directory : local.search_path) {
    // PATH has no escape for its separator: a folder "/opt/a:b" would be searched as "/opt/a" and
    // "b".
    if (directory.native().find(':') != std::string::npos) return fail(std::string(kInvalidClientPath));
    if (!path.empty()) path.push_back(':');
    path += directory.native();
  }
  process::Command command;
  command.program = program;
  command.environment = platform::launch::clean_environment();
  set_variable(command.environment, "HOME", local.home.native());
  set_variable(command.environment, "PATH", std::move(path));
  command.working_directory = local.home;
  // For Codex an add becomes `mcp add tovu -- <cli> mcp`; for Claude Code it is `mcp add --scope
  // user tovu -- <cli> mcp`. A remove ends after the server name.
  command.arguments = {"mcp", install ? "add" : "remove"};
  if (client == Client::codex) {
    set_variable(command.environment, "CODEX_HOME", local.codex_home.native());
  } else {
    command.arguments.insert(command.arguments.end(), {"--scope", "user"});
    set_variable(command.environment, "CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC", "1");
  }
  command.arguments.emplace_back(kServerName);
  if (install) {
    command.arguments.emplace_back("--");
    command.arguments.push_back(local.cli);
    for (std::string& word : Local::mcp_args()) command.arguments.push_back(std::move(word));
  }
  return command;
}

asio::awaitable<Result<json::Value>> manage_mcp(std::shared_ptr<app::gui_client::GuiClient> client,
                                                json::Value change, json::Value hook, Options options) {
  auto server_change = read_change("change", change);
  if (!server_change) co_return fail(std::move(server_change.error()));
  auto hook_change = read_change("hook", hook);
  if (!hook_change) co_return fail(std::move(hook_change.error()));

  // Named so that the lock lives in the coroutine frame until the report is built; an unnamed
  // result would be dropped at the end of this statement.
  auto held = co_await command_lock().lock();
  auto reachable = co_await client->ensure_service();
  if (!reachable) co_return fail(std::move(reachable.error()));
  auto local = options.local(client->data_dir());
  if (!local) co_return fail(std::move(local.error()));

  if (*server_change && *hook_change) co_return fail(std::string(kChooseOne));
  if (*hook_change) {
    auto changed = local->change_hooks((*hook_change)->install, (*hook_change)->client);
    if (!changed) co_return fail(std::move(changed.error()));
  } else if (*server_change) {
    auto changed = co_await change_server(*local, **server_change, options.client_deadline);
    if (!changed) co_return fail(std::move(changed.error()));
  }
  // With both arguments null, nothing is changed and the call only reports.
  co_return report(*local);
}

asio::awaitable<Result<json::Value>> page_command(std::shared_ptr<app::gui_client::GuiClient> client,
                                                  json::Value change, json::Value hook) {
  Options defaults;  // named: no braced temporary inside the co_await
  co_return co_await manage_mcp(std::move(client), std::move(change), std::move(hook), std::move(defaults));
}

}  // namespace tovu::desktop::mcp_setup
