// The local integration context of the agent tool setup: where the
// installed command-line tool is, which home and Codex home the coding-agent
// clients use, and where their programs are looked for; and what the setup's
// parts share: the clients, the status values, the MCP server entry and the
// careful reader of the clients' files.
//
//   auto local = mcp_setup::Local::installed(client.data_dir());  // or a message
//   mcp_setup::Status status = local->status(mcp_setup::Client::cursor);
//
// A context is built afresh for every call and never kept. Tests build one
// with `from_binding` (a binding of their own) or field by field.
#ifndef TOVU_DESKTOP_MCP_SETUP_LOCAL_H_
#define TOVU_DESKTOP_MCP_SETUP_LOCAL_H_

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/json/value.h"
#include "domain/record/kinds.h"
#include "domain/record/table.h"
#include "platform/deployment/binding.h"

namespace tovu::desktop::mcp_setup {

// The coding-agent clients; the wire name is also the program's name.
enum class Client { codex, claude, cursor };
inline constexpr std::array<Client, 3> kClients{Client::codex, Client::claude, Client::cursor};
std::string_view wire_name(Client client);
// In JSON: the wire name, or an object whose single key is the wire name.
const domain::record::Enum<Client>& client_names();

// The state of one integration: an MCP registration or a hook file.
enum class Status { available, installed, missing, custom, manual, invalid };
std::string_view status_text(Status status);

// One change: add (install) or remove the tool with one client. Read from
// {"client", "install"} (both required, other members ignored) or from the
// pair [client, install].
struct Change {
  Client client = Client::codex;
  bool install = false;
};
const domain::record::Table<Change>& change_table();

// The name under which every client holds the MCP registration.
inline constexpr std::string_view kServerName = "tovu";
// The largest agent file read.
inline constexpr std::size_t kConfigLimit = 8 * 1024 * 1024;

inline constexpr std::string_view kNoInstalledPackage = "No installed TOVU package";
inline constexpr std::string_view kCliMissing = "TOVU CLI missing";
inline constexpr std::string_view kInvalidCliPath = "Invalid CLI path";

// The GUI process's own variables that shape a context.
struct Variables {
  std::optional<std::string> path{};        // "PATH"
  std::optional<std::string> codex_home{};  // "CODEX_HOME"
  static Variables current();
};

struct Local {
  std::filesystem::path home;
  std::filesystem::path codex_home;
  std::string cli;  // the installed tool, valid UTF-8
  std::vector<std::filesystem::path> search_path;

  // From the data directory's installation binding: only a ready production
  // binding names an installed package (kNoInstalledPackage), then
  // from_binding with this process's variables.
  static Result<Local> installed(const std::filesystem::path& data_dir);
  // The context of a binding taken as installed: the tool `app` +
  // "Contents/MacOS/tovu" must be a regular file that is not itself a
  // symbolic link (kCliMissing) and have a UTF-8 path (kInvalidCliPath).
  static Result<Local> from_binding(const platform::deployment::Binding& binding, const Variables& variables);

  // The first regular file (through links) named after the client's
  // program in the search path.
  std::optional<std::filesystem::path> program(Client client) const;
  bool present(Client client) const;  // the client is found on this machine
  // The words after the tool's path in an MCP server command: "mcp".
  static std::vector<std::string> mcp_args();
  // The MCP server entry the GUI writes for Cursor and expects of every client.
  json::Value server_entry(Client client) const;

  // The client's MCP registration status (status.cpp); never fails.
  Status status(Client client) const;
  // Adds or removes the Cursor server entry (cursor.cpp).
  Result<void> write_cursor(bool install) const;
  // Installs or removes the client's hook entries, and the hook options of
  // the report (hooks/hooks.cpp).
  Result<void> change_hooks(bool install, Client client) const;
  Result<json::Value> hook_options() const;
};

// An agent file: its bytes, or none when absent. Fails (the caller gives the
// message) when the folder holding it is a symbolic link, when it is not a
// regular file (a symbolic link is not) or is larger than kConfigLimit, or
// when it cannot be read.
Result<std::optional<std::string>> read_config(const std::filesystem::path& path);

// The JSON files the GUI rewrites (hook files, the Cursor server file) are
// read refusing a repeated key and an integer outside the 64-bit ranges, so
// that a rewrite never drops a member or rounds a number.
Result<json::Value> parse_rewritable(std::string_view bytes);

}  // namespace tovu::desktop::mcp_setup

#endif  // TOVU_DESKTOP_MCP_SETUP_LOCAL_H_
